import { useEffect } from 'react';
import { insideProgram } from '../bridge/native';
import { useRemoteState } from '../shared/remote';
import { useMidiListener } from '../shared/midi/listener';
import { useStore } from '../shared/store';
import { useLiveDirector } from '../wiring/liveDirector';
import { KeystoneOverlay } from './KeystoneOverlay';
import { VisualCanvas } from '../wiring/VisualCanvas';
import './desk.css';
import './layout/layout.css';
import { useShortcuts } from './layout/shortcuts';
import { StatusBar } from './layout/StatusBar';
import { DeskHeader } from './layout/DeskHeader';
import { Footer } from './layout/Footer';
import { useSmoothScroll } from './layout/smoothScroll';
import { PerformanceChrome, usePerformanceMode } from './PerformanceMode';
import { AudioPanel } from './panels/AudioPanel';
import { PhonePanel } from './panels/PhonePanel';
import { CommunityPanel } from './panels/CommunityPanel';
import { ControlsPanel } from './panels/ControlsPanel';
import { LayersPanel } from './panels/LayersPanel';
import { CaptionPanel } from './panels/CaptionPanel';
import { MidiPanel } from './panels/MidiPanel';
import { PresetPicker } from './panels/PresetPicker';
import { RackPanel } from './panels/RackPanel';
import { RecordPanel } from './panels/RecordPanel';
import { ScenesPanel } from './panels/ScenesPanel';
import { ProjectionPanel } from './ProjectionPanel';
import { tourAutomatico } from './tour/tour';

/** The native panel: the projection window and the phone's QR code, only inside the program. */
function PainelNativo() {
  if (!insideProgram()) return null;
  return (
    <div className="painel-nativo">
      <ProjectionPanel />
      <PhonePanel />
    </div>
  );
}

export function DeskApp() {
  useShortcuts();
  useMidiListener();
  useLiveDirector();
  useRemoteState('mesa');
  useEffect(() => tourAutomatico(), []);
  usePerformanceMode();
  const palco = useStore((s) => s.fullscreen);
  const recolhido = useStore((s) => s.panelCollapsed);
  const rolagem = useSmoothScroll();
  return (
    <div className={palco ? 'mesa mesa-em-palco' : 'mesa'}>
      <DeskHeader />
      <main className={recolhido ? 'mesa-corpo recolhido' : 'mesa-corpo'}>
        <aside className="coluna coluna-entrada" aria-label="Entrada" ref={rolagem.entrada}>
          <div className="coluna-conteudo">
            <AudioPanel />
            <PresetPicker />
          </div>
        </aside>
        <section className="centro" aria-label="Prévia">
          <div className={palco ? 'previa-caixa palco' : 'previa-caixa'} data-tour="tela">
            <VisualCanvas stage={palco} handles={<KeystoneOverlay />} />
            {palco && <PerformanceChrome />}
          </div>
          <StatusBar />
        </section>
        <aside className="coluna coluna-mesa" aria-label="Mesa" ref={rolagem.mesa}>
          <div className="coluna-conteudo">
            <PainelNativo />
            <LayersPanel />
            <RackPanel />
            <ControlsPanel />
            <CaptionPanel />
            <RecordPanel />
            <MidiPanel />
            <ScenesPanel />
            <CommunityPanel />
          </div>
        </aside>
      </main>
      <Footer />
    </div>
  );
}
