// The desk's header: the mark, what is on the air, and the show buttons.
import { insideProgram } from '../../bridge/native';
import { useStore } from '../../shared/store';
import { presetById } from '../../model/catalog';
import { SaidaBotoes } from '../PerformanceMode';
import { RecChip } from '../panels/RecordPanel';
import { iniciarTour } from '../tour/tour';

function NoAr() {
  const preset = useStore((s) => s.preset);
  const entrada = presetById(preset);
  const nome = entrada?.name ?? preset;
  return (
    <div className="topo-no-ar" title={nome}>
      <span className="topo-no-ar-rotulo">no ar</span>
      <span aria-hidden>{entrada?.icon ?? '🎬'}</span>
      <span className="topo-no-ar-nome">{nome}</span>
      <RecChip />
    </div>
  );
}

export function DeskHeader() {
  const recolhido = useStore((s) => s.panelCollapsed);
  const setPanelCollapsed = useStore((s) => s.setPanelCollapsed);
  // inside the program the pages come from its own scheme; the native panel opens the projection
  const noNavegador = !insideProgram();
  return (
    <header className="mesa-topo">
      <div className="topo-marca">
        <span className="topo-logo" aria-hidden>
          ◆
        </span>
        <span className="topo-nomes">
          <strong>PRISMOTRON</strong>
          <small>live visual synth</small>
        </span>
      </div>
      <NoAr />
      <nav className="topo-acoes">
        <button
          type="button"
          data-tour="tour"
          title="Tour da mesa, em um minuto"
          aria-label="Tour da mesa"
          onClick={() => iniciarTour()}
        >
          Tour
        </button>
        {noNavegador && (
          <a
            href="/remote"
            target="_blank"
            rel="noopener"
            title="Controle remoto no celular"
            aria-label="Controle remoto no celular"
          >
            Celular
          </a>
        )}
        {noNavegador && (
          <a
            href="/stage"
            target="_blank"
            rel="noopener"
            title="Tela limpa para projetor"
            aria-label="Tela limpa para projetor"
          >
            Projetor
          </a>
        )}
        <button
          type="button"
          className="topo-paineis"
          title={recolhido ? 'Mostrar painéis' : 'Ocultar painéis'}
          aria-pressed={recolhido}
          onClick={() => setPanelCollapsed(!recolhido)}
        >
          {recolhido ? 'Painéis' : 'Ocultar'}
        </button>
        <SaidaBotoes />
      </nav>
    </header>
  );
}
