// Where the desk's MIDI comes from: the native layer inside the program (its engine has no Web
// MIDI), the browser's Web MIDI elsewhere. Asked once per page: asking again hands back the same
// access, so a new request never opens a gap in which messages are lost.
import { noApp } from '../../bridge/native';
import { nativeMidiAccess } from './nativeAccess';

export interface MidiMessageLike {
  data: Uint8Array | null;
  timeStamp?: number;
}

export interface MidiInputLike {
  id: string;
  name?: string | null;
  state?: string;
  onmidimessage: ((e: MidiMessageLike) => void) | null;
}

export interface MidiAccessLike {
  inputs: { forEach(cb: (input: MidiInputLike) => void): void };
  onstatechange: ((e: { port: MidiInputLike }) => void) | null;
}

let asked: Promise<MidiAccessLike> | null = null;

export function midiAvailable(): boolean {
  return noApp() || (typeof navigator !== 'undefined' && typeof navigator.requestMIDIAccess === 'function');
}

export function requestMidiAccess(): Promise<MidiAccessLike> {
  if (!asked) {
    const request = noApp()
      ? nativeMidiAccess()
      : (navigator.requestMIDIAccess({ sysex: false }) as unknown as Promise<MidiAccessLike>);
    asked = request;
    // a refusal is not kept: the next request asks again
    request.catch(() => {
      if (asked === request) asked = null;
    });
  }
  return asked;
}
