import { noApp } from '../shared/desktop';
import { VisualCanvas } from '../visual/VisualCanvas';
import './desk.css';
import { ControlsPanel } from './panels/ControlsPanel';
import { LayersPanel } from './panels/LayersPanel';
import { PresetPicker } from './panels/PresetPicker';
import { ProjecaoPanel } from './ProjecaoPanel';

export function DeskApp() {
  return (
    <div className="mesa">
      <header className="mesa-topo">
        <strong>PRISMOTRON</strong>
      </header>
      <main className="mesa-corpo">
        <section className="mesa-previa" aria-label="Prévia">
          <div className="previa-caixa">
            <VisualCanvas />
          </div>
          {noApp() && <ProjecaoPanel />}
        </section>
        <aside className="mesa-paineis">
          <PresetPicker />
          <LayersPanel />
          <ControlsPanel />
        </aside>
      </main>
    </div>
  );
}
