// What the MIDI listener needs of an access and its inputs: the part of Web MIDI that the
// native layer's access also provides, so one listener serves both.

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
