// "Comunidade": publish the current look to the shared library and load looks others published.
import { useEffect, useState } from 'react';
import { useStore } from '../../shared/store';
import { presetById, tileGradient } from '../../model/catalog';
import {
  carregarComunidade,
  carregarVisual,
  curtir,
  publicarVisualAtual,
  useServicoComunidade,
} from '../community/actions';
import { AVISO_ROTAS } from '../community/service';
import { idade, type VisualCompartilhado } from '../community/sharedLook';
import { Panel } from './Panel';

const CINZA = 'linear-gradient(135deg, #3a3a44, #55555f, #2a2a33)';

function Entrada({ v }: { v: VisualCompartilhado }) {
  const efeito = v.preset ? presetById(v.preset) : undefined;
  return (
    <li className="comunidade-item">
      <span className="comunidade-icone" style={{ background: efeito ? tileGradient(efeito) : CINZA }} aria-hidden>
        {efeito?.icon ?? '🎬'}
      </span>
      <span className="comunidade-textos">
        <strong>{v.name}</strong>
        <small>{`por ${v.author} · ${idade(v.createdAt)} atrás`}</small>
      </span>
      <button type="button" onClick={() => carregarVisual(v)}>
        Carregar
      </button>
      <button type="button" aria-label={`Curtir ${v.name}`} onClick={() => void curtir(v.id)}>
        ♥ {v.likes}
      </button>
    </li>
  );
}

export function CommunityPanel() {
  const lista = useStore((s) => s.community) as VisualCompartilhado[];
  const carregando = useStore((s) => s.communityLoading);
  const disponivel = useServicoComunidade((s) => s.disponivel);
  const [nome, setNome] = useState('');
  const [autor, setAutor] = useState('');
  const [publicando, setPublicando] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  useEffect(() => void carregarComunidade(), []);
  const fora = disponivel === false;

  const publicar = async () => {
    setPublicando(true);
    setErro(null);
    try {
      const e = await publicarVisualAtual(nome, autor);
      if (e === null) setNome('');
      else setErro(`${e}. ${AVISO_ROTAS}`);
    } finally {
      setPublicando(false);
    }
  };

  return (
    <Panel id="comunidade" title="Comunidade" summary="publicar um visual e ver o que a galera publicou">
      {fora && (
        <p className="dica comunidade-fora" role="status">
          Biblioteca compartilhada indisponível aqui: ela vive no serviço da comunidade, que esta mesa não alcança.
        </p>
      )}
      <div className="comunidade-publicar">
        <h3>
          <span aria-hidden>⇪</span> Publicar meu visual
        </h3>
        <input
          type="text"
          placeholder="Nome do visual"
          aria-label="Nome do visual"
          value={nome}
          maxLength={80}
          disabled={fora}
          onChange={(e) => setNome(e.target.value)}
        />
        <input
          type="text"
          placeholder="Seu nome (opcional)"
          aria-label="Seu nome (opcional)"
          value={autor}
          maxLength={60}
          disabled={fora}
          onChange={(e) => setAutor(e.target.value)}
        />
        <button type="button" disabled={publicando || fora} onClick={() => void publicar()}>
          {publicando ? 'Publicando…' : 'Compartilhar na comunidade'}
        </button>
        {erro && (
          <p role="alert" className="alerta">
            {erro}
          </p>
        )}
        <p className="dica">
          Compartilha só o visual (preset + camadas de shader). Mídia e trilha são por-sessão — não são enviadas.
        </p>
      </div>
      <div className="comunidade-cabeca">
        <h3>
          <span aria-hidden>♫</span> {`Da comunidade (${lista.length})`}
        </h3>
        <button
          type="button"
          className={carregando ? 'comunidade-atualizar girando' : 'comunidade-atualizar'}
          aria-label="Atualizar biblioteca"
          title="Atualizar"
          disabled={carregando || fora}
          onClick={() => void carregarComunidade()}
        >
          ↻
        </button>
      </div>
      {lista.length === 0 && !carregando ? (
        <p className="dica">Nenhum visual compartilhado ainda.</p>
      ) : (
        <ul className="comunidade-lista">
          {lista.map((v) => (
            <Entrada key={v.id} v={v} />
          ))}
        </ul>
      )}
    </Panel>
  );
}
