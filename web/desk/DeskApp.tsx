import { useEffect } from 'react';
import { noApp } from '../bridge/native';
import { useControleRemoto } from '../shared/remote';
import { useMidiListener } from '../shared/midi/listener';
import { useStore } from '../shared/store';
import { useLiveDirector } from '../wiring/liveDirector';
import { KeystoneOverlay } from './KeystoneOverlay';
import { VisualCanvas } from '../wiring/VisualCanvas';
import './desk.css';
import './layout/layout.css';
import { useAtalhos } from './layout/shortcuts';
import { BarraStatus } from './layout/StatusBar';
import { Cabecalho } from './layout/DeskHeader';
import { Rodape } from './layout/Footer';
import { useRolagemSuave } from './layout/smoothScroll';
import { PalcoChrome, usePalcoMode } from './PerformanceMode';
import { AudioPanel } from './panels/AudioPanel';
import { CelularPanel } from './panels/PhonePanel';
import { ComunidadePanel } from './panels/CommunityPanel';
import { ControlsPanel } from './panels/ControlsPanel';
import { LayersPanel } from './panels/LayersPanel';
import { LegendaPanel } from './panels/CaptionPanel';
import { MidiPanel } from './panels/MidiPanel';
import { PresetPicker } from './panels/PresetPicker';
import { RackPanel } from './panels/RackPanel';
import { RecordPanel } from './panels/RecordPanel';
import { ScenesPanel } from './panels/ScenesPanel';
import { ProjecaoPanel } from './ProjectionPanel';
import { tourAutomatico } from './tour/tour';

/** The native panel: the projection window and the phone's QR code, only inside the program. */
function PainelNativo() {
  if (!noApp()) return null;
  return (
    <div className="painel-nativo">
      <ProjecaoPanel />
      <CelularPanel />
    </div>
  );
}

export function DeskApp() {
  useAtalhos();
  useMidiListener();
  useLiveDirector();
  useControleRemoto('mesa');
  useEffect(() => tourAutomatico(), []);
  usePalcoMode();
  const palco = useStore((s) => s.fullscreen);
  const recolhido = useStore((s) => s.panelCollapsed);
  const rolagem = useRolagemSuave();
  return (
    <div className={palco ? 'mesa mesa-em-palco' : 'mesa'}>
      <Cabecalho />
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
            {palco && <PalcoChrome />}
          </div>
          <BarraStatus />
        </section>
        <aside className="coluna coluna-mesa" aria-label="Mesa" ref={rolagem.mesa}>
          <div className="coluna-conteudo">
            <PainelNativo />
            <LayersPanel />
            <RackPanel />
            <ControlsPanel />
            <LegendaPanel />
            <RecordPanel />
            <MidiPanel />
            <ScenesPanel />
            <ComunidadePanel />
          </div>
        </aside>
      </main>
      <Rodape />
    </div>
  );
}
