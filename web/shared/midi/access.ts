// Where the desk's MIDI comes from: the native layer inside the program (its engine has no Web
// MIDI), the browser's Web MIDI elsewhere. Asked once per page: asking again hands back the same
// access, so a new request never opens a gap in which messages are lost.
import { insideProgram } from '../../bridge/native';
import { nativeMidiAccess } from './nativeAccess';
import type { MidiAccessLike } from './ports';

export type { MidiAccessLike, MidiInputLike, MidiMessageLike } from './ports';

let asked: Promise<MidiAccessLike> | null = null;

export function midiAvailable(): boolean {
  return insideProgram() || (typeof navigator !== 'undefined' && typeof navigator.requestMIDIAccess === 'function');
}

export function requestMidiAccess(): Promise<MidiAccessLike> {
  if (!asked) {
    const request = insideProgram()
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
