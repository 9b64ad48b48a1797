// The desk's MIDI listener: attaches one message handler to every connected input, keeps the
// connection state in the store, and turns control changes and pad presses into applyMidiCC.
import { useEffect } from 'react';
import { useStore } from '../store';
import {
  midiAvailable,
  requestMidiAccess,
  type MidiAccessLike,
  type MidiInputLike,
  type MidiMessageLike,
} from './access';

// The system's loopback port echoes other programs' output; it is no controller.
const THROUGH = /\bthrough\b/i;

export function onMidiMessage(e: MidiMessageLike): void {
  const d = e.data;
  if (!d || d.length < 3) return;
  const kind = d[0] & 0xf0;
  const channel = d[0] & 0x0f;
  const { applyMidiCC } = useStore.getState();
  if (kind === 0xb0) applyMidiCC(channel, d[1], d[2]);
  else if (kind === 0x90 && d[2] > 0) applyMidiCC(channel, d[1], 127, true);
}

/** Starts listening; the answer stops it. */
export function startMidiListener(): () => void {
  const store = useStore.getState();
  if (!midiAvailable()) {
    store.setMidiSupported(false);
    return () => {};
  }
  store.setMidiSupported(true);
  let stopped = false;
  let current: MidiAccessLike | null = null;
  const attached = new Set<MidiInputLike>();

  const attach = (access: MidiAccessLike) => {
    let count = 0;
    let first: string | null = null;
    access.inputs.forEach((input) => {
      const usable = (input.state ?? 'connected') === 'connected' && !THROUGH.test(input.name ?? '');
      input.onmidimessage = usable ? onMidiMessage : null;
      if (!usable) return;
      attached.add(input);
      if (count++ === 0) first = input.name ?? null;
    });
    useStore.getState().setMidiConnected(count > 0, first);
  };

  const ask = () =>
    requestMidiAccess().then(
      (access) => {
        if (stopped) return;
        current = access;
        useStore.getState().setMidiRefused(false);
        // the same handler again: messages keep flowing while access is asked anew
        attach(access);
        access.onstatechange = () => attach(access);
      },
      () => {
        if (stopped) return;
        useStore.getState().setMidiRefused(true);
        useStore.getState().setMidiConnected(false);
      },
    );

  void ask();
  const unsubscribe = useStore.subscribe((s, prev) => {
    if (s.midiLearnTarget !== prev.midiLearnTarget) void ask();
  });

  return () => {
    stopped = true;
    unsubscribe();
    for (const input of attached) if (input.onmidimessage === onMidiMessage) input.onmidimessage = null;
    attached.clear();
    if (current) current.onstatechange = null;
  };
}

/** Listens while the calling component is mounted. */
export function useMidiListener(): void {
  useEffect(() => startMidiListener(), []);
}
