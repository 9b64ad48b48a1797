import type { Conexao } from '../shared/remote';
import { numero, objeto, type Remoto } from './context';
import { Pedal } from './parts';
import { nomeDoEfeito } from './tabs/Visual';

export function linhaDeStatus(conexao: Conexao, doc: Record<string, unknown>): string {
  let s = conexao === 'online' ? 'no ar' : conexao === 'offline' ? 'sem palco' : 'ligando';
  if (doc.cameraLigada === true) s += ' · câmera';
  if (doc.liveMode === true) s += ' · ao vivo';
  if (objeto(doc.audio).demo === true) s += ' · sem mic';
  return s;
}

export function PhoneHeader({ r, conexao }: { r: Remoto; conexao: Conexao }) {
  const volume = numero(objeto(r.doc.audio).volume) ?? 0;
  const nivel = Math.max(0, Math.min(100, 140 * volume));
  return (
    <header className="topo">
      <span className="luz" data-conexao={conexao} aria-hidden="true" />
      <div className="topo-texto">
        <strong className="topo-efeito">{nomeDoEfeito(r.doc.preset)}</strong>
        <span className="topo-status" role="status">
          {linhaDeStatus(conexao, r.doc)}
        </span>
        <span className="nivel" aria-hidden="true">
          <span className="nivel-barra" style={{ width: `${nivel}%` }} />
        </span>
      </div>
      <Pedal
        className="pedal-icone"
        rotuloAcessivel="Tela cheia no palco"
        estado={r.estado('palco-entrar')}
        onClick={() => r.comando('palco-entrar')}
      >
        <svg
          viewBox="0 0 24 24"
          width="24"
          height="24"
          aria-hidden="true"
          fill="none"
          stroke="currentColor"
          strokeWidth="2.2"
          strokeLinecap="round"
        >
          <path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" />
        </svg>
      </Pedal>
    </header>
  );
}
