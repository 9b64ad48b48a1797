import { useEffect } from 'react';
import { noApp } from '../shared/desktop';
import { useControleRemoto } from '../shared/remote';
import { useMidiListener } from '../shared/midi/listener';
import { useStore } from '../shared/store';
import { PRESETS } from '../visual/catalog';
import { useKeystoneKey } from '../visual/KeystoneOverlay';
import { useLiveDirector } from '../visual/live/pageDirector';
import { VisualCanvas } from '../visual/VisualCanvas';
import './desk.css';
import { PalcoChrome, SaidaBotoes, usePalcoMode } from './PalcoMode';
import { CelularPanel } from './panels/CelularPanel';
import { AudioPanel } from './panels/AudioPanel';
import { ControlsPanel } from './panels/ControlsPanel';
import { LegendaPanel, useCaptionKey } from './panels/LegendaPanel';
import { LayersPanel } from './panels/LayersPanel';
import { MidiPanel } from './panels/MidiPanel';
import { PresetPicker } from './panels/PresetPicker';
import { RecChip, RecordPanel } from './panels/RecordPanel';
import { ScenesPanel } from './panels/ScenesPanel';
import { RackPanel } from './panels/RackPanel';
import { PreviewStatus } from './PreviewStatus';
import { ProjecaoPanel } from './ProjecaoPanel';

/** Keys 1 to 9 pick catalogue entries 1 to 9, except while typing in a field. */
function useNumberKeys(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || !/^[1-9]$/.test(e.key)) return;
      const t = e.target as HTMLElement | null;
      if (t && (t.isContentEditable || t.tagName === 'TEXTAREA' || (t.tagName === 'INPUT' && !['range', 'checkbox', 'button'].includes((t as HTMLInputElement).type))))
        return;
      useStore.getState().setPreset(PRESETS[Number(e.key) - 1].id);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function DeskApp() {
  useNumberKeys();
  useMidiListener();
  useKeystoneKey();
  useLiveDirector();
  useControleRemoto('mesa');
  useCaptionKey();
  usePalcoMode();
  const palco = useStore((s) => s.fullscreen);
  return (
    <div className="mesa">
      <header className="mesa-topo">
        <strong>PRISMOTRON</strong>
        <RecChip />
        <SaidaBotoes />
      </header>
      <main className="mesa-corpo">
        <section className="mesa-previa" aria-label="Prévia">
          <div className={palco ? 'previa-caixa palco' : 'previa-caixa'}>
            <VisualCanvas stage={palco} />
            {palco && <PalcoChrome />}
          </div>
          {!palco && <PreviewStatus />}
          {noApp() && <ProjecaoPanel />}
          {noApp() && <CelularPanel />}
        </section>
        <aside className="mesa-paineis">
          <AudioPanel />
          <PresetPicker />
          <LayersPanel />
          <RackPanel />
          <ControlsPanel />
          <ScenesPanel />
          <RecordPanel />
          <LegendaPanel />
          <MidiPanel />
        </aside>
      </main>
    </div>
  );
}
