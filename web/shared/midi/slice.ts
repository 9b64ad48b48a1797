// The desk store's MIDI fields and actions: connection state, the learn target, the mappings
// (in memory only) and applyMidiCC, which learns or applies one controller value.
import type { MidiTargetActions } from './targets';
import { midiTarget, type MidiMapping } from './targets';

export interface MidiState {
  midiSupported: boolean;
  midiConnected: boolean;
  midiDeviceName: string | null;
  /** The page was refused MIDI access (as opposed to waiting for a controller). */
  midiRefused: boolean;
  midiMappings: MidiMapping[];
  midiLearnTarget: string | null;
}

export interface MidiActions {
  setMidiSupported(b: boolean): void;
  setMidiConnected(connected: boolean, name?: string | null): void;
  setMidiRefused(b: boolean): void;
  addMidiMapping(m: MidiMapping): void;
  removeMidiMapping(index: number): void;
  setMidiLearnTarget(target: string | null): void;
  /** One controller value 0..127; `pad` marks a note-on, which acts on every press. */
  applyMidiCC(channel: number, cc: number, value: number, pad?: boolean): void;
}

export function initialMidiState(): MidiState {
  return {
    midiSupported: false,
    midiConnected: false,
    midiDeviceName: null,
    midiRefused: false,
    midiMappings: [],
    midiLearnTarget: null,
  };
}

type Set = (partial: Partial<MidiState>) => void;
type Get = () => MidiState & MidiActions & MidiTargetActions;

const sameControl = (m: MidiMapping, channel: number, cc: number) => m.channel === channel && m.cc === cc;

export function midiSlice(set: Set, get: Get): MidiState & MidiActions {
  // Whether each control (channel × number) last sat above the middle, so a knob swept upwards
  // fires a threshold target once per crossing instead of on every step.
  const high = new Uint8Array(16 * 128);

  return {
    ...initialMidiState(),
    setMidiSupported: (b) => set({ midiSupported: b }),
    setMidiConnected: (connected, name = null) => set({ midiConnected: connected, midiDeviceName: name }),
    setMidiRefused: (b) => set({ midiRefused: b }),
    addMidiMapping: (m) => set({ midiMappings: [...get().midiMappings, m] }),
    removeMidiMapping: (index) => set({ midiMappings: get().midiMappings.filter((_, i) => i !== index) }),
    setMidiLearnTarget: (target) => set({ midiLearnTarget: target }),

    applyMidiCC: (channel, cc, value, pad = false) => {
      const s = get();
      const n = value / 127;
      const slot = (channel & 15) * 128 + (cc & 127);
      const wasHigh = high[slot] === 1;
      if (!pad) high[slot] = n > 0.5 ? 1 : 0;

      if (s.midiLearnTarget !== null) {
        const target = midiTarget(s.midiLearnTarget);
        // one mapping per target and one target per control: otherwise the first match keeps an
        // older mapping acting while the list shows the new one
        const kept = s.midiMappings.filter((m) => m.target !== s.midiLearnTarget && !sameControl(m, channel, cc));
        set({
          midiMappings: target ? [...kept, { channel, cc, target: target.id, label: target.label }] : s.midiMappings,
          midiLearnTarget: null,
        });
        return;
      }

      const mapping = s.midiMappings.find((m) => sameControl(m, channel, cc));
      const target = mapping && midiTarget(mapping.target);
      if (!target) return;
      if (target.trigger) {
        if (n > 0.5 && (pad || !wasHigh)) target.apply(n, s);
        return;
      }
      target.apply(n, s);
    },
  };
}
