// A MIDIAccess stand-in for the program's own window, whose engine has no Web MIDI: the inputs
// and their messages come from the native MIDI layer over the bridge, shaped like Web MIDI's so
// the listener runs unchanged on either.
import { listMidiInputs, listenToMidi, type NativeMidiInput, type NativeMidiMessage } from '../../bridge/native';
import type { MidiAccessLike, MidiInputLike, MidiMessageLike } from './ports';

class NativeInput implements MidiInputLike {
  readonly type = 'input';
  readonly manufacturer = '';
  state: 'connected' | 'disconnected' = 'connected';
  onmidimessage: ((e: MidiMessageLike) => void) | null = null;
  constructor(
    readonly id: string,
    readonly name: string,
  ) {}
}

class NativeAccess implements MidiAccessLike {
  readonly inputs = new Map<string, NativeInput>();
  readonly outputs = new Map<string, never>();
  readonly sysexEnabled = false;
  onstatechange: ((e: { port: MidiInputLike }) => void) | null = null;

  /** Brings the inputs in line with the native list, announcing each one that came or went. */
  update(list: NativeMidiInput[]): void {
    const now = new Map(list.map((e) => [e.id, e.nome]));
    const changed: NativeInput[] = [];
    for (const [id, input] of this.inputs) {
      if (now.has(id)) continue;
      input.state = 'disconnected';
      this.inputs.delete(id);
      changed.push(input);
    }
    for (const [id, nome] of now) {
      if (this.inputs.has(id)) continue;
      const input = new NativeInput(id, nome);
      this.inputs.set(id, input);
      changed.push(input);
    }
    for (const port of changed) this.onstatechange?.({ port });
  }

  deliver(batch: NativeMidiMessage[]): void {
    for (const m of batch) {
      const input = this.inputs.get(m.porta);
      input?.onmidimessage?.({ data: Uint8Array.from(m.dados), timeStamp: performance.now() });
    }
  }
}

/** Subscribes first, then asks for the list, so no change falls between the two. */
export async function nativeMidiAccess(): Promise<MidiAccessLike> {
  const access = new NativeAccess();
  await listenToMidi(
    (list) => access.update(list),
    (batch) => access.deliver(batch),
  );
  const list = await listMidiInputs();
  if (list) access.update(list);
  return access;
}
