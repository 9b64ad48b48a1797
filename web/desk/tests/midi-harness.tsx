// The MIDI panel and the desk's MIDI listener alone, on the real store.
import { mountPage } from '../../shared/mount';
import { useMidiListener } from '../../shared/midi/listener';
import '../desk.css';
import { MidiPanel } from '../panels/MidiPanel';

function Harness() {
  useMidiListener();
  return <MidiPanel />;
}

mountPage(<Harness />);
(window as any).harnessReady = true;
