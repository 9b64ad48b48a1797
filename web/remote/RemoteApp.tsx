// The phone remote: the key screen when the stage refuses our key, "Procurando o palco…"
// until the first document arrives, then the header, the open tab and the bottom tab bar.
import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ReactElement } from 'react';
import { limiteDeResposta, perto, useControleRemoto } from '../shared/remote';
import { Cabecalho } from './Cabecalho';
import { LastGoodState } from './LastGoodState';
import { EmissorDeCamera } from './camera/emissor';
import { chaveDoBotao, estadoDoBotao, novoIdDeComando, patchDoComando, type ComandoPendente } from './comando';
import type { Remoto } from './contexto';
import { acrescentar, exibir, pendentesDepois, type Mudanca } from './otimista';
import { Audio } from './tabs/Audio';
import { Camera } from './tabs/Camera';
import { Cenas } from './tabs/Cenas';
import { Palco } from './tabs/Palco';
import { Rack } from './tabs/Rack';
import { Visual } from './tabs/Visual';
import { TelaChave } from './TelaChave';

export const ABAS = [
  ['cenas', 'Cenas'],
  ['visual', 'Visual'],
  ['rack', 'Rack'],
  ['camera', 'Câmera'],
  ['audio', 'Áudio'],
  ['palco', 'Palco'],
] as const;
type Aba = (typeof ABAS)[number][0];

const TELAS: Record<Aba, (p: { r: Remoto }) => ReactElement> = {
  cenas: Cenas,
  visual: Visual,
  rack: Rack,
  camera: Camera,
  audio: Audio,
  palco: Palco,
};

function abaInicial(): Aba {
  const a = new URLSearchParams(location.search).get('aba');
  return (ABAS.find(([id]) => id === a)?.[0] ?? 'visual') as Aba;
}

// A delayed write still pending when an immediate one sends the same member would land after
// it and undo it: members written at once within this long of a delayed write of theirs are
// also handed to the delayed write, so it carries the newest value.
const ATRASO_MAXIMO_MS = 1000;

export function RemoteApp() {
  const c = useControleRemoto('controle');
  const cRef = useRef(c);
  cRef.current = c;
  const [aba, setAba] = useState<Aba>(abaInicial);
  const [mudancas, setMudancas] = useState<Mudanca[]>([]);
  const [pendente, setPendente] = useState<ComandoPendente | null>(null);
  const atrasados = useRef(new Map<string, number>());
  const emissor = useMemo(() => new EmissorDeCamera(), []);
  const [, redesenhar] = useReducer((n: number) => n + 1, 0);
  const perto_ = useMemo(() => perto(), []);

  useEffect(() => {
    emissor.ligar((p) => cRef.current.enviar(p), redesenhar);
    // a phone that closes gives the camera role back, in a request that survives the unload
    const adeus = () => emissor.despedir(cRef.current.chave);
    window.addEventListener('pagehide', adeus);
    return () => {
      window.removeEventListener('pagehide', adeus);
      emissor.desligar(false);
    };
  }, [emissor]);

  useEffect(() => {
    const doc = c.remoto;
    if (!doc) return;
    void emissor.sinal(doc);
    setMudancas((l) => {
      const n = pendentesDepois(doc, l, Date.now());
      return n.length === l.length ? l : n;
    });
    setPendente((p) => (p && doc.comandoFeito === p.id ? null : p));
  }, [c.remoto, emissor]);

  // a command the desk has not confirmed by its deadline failed
  useEffect(() => {
    if (!pendente || pendente.falhou) return;
    const t = setTimeout(
      () =>
        setPendente((p) =>
          p && p.id === pendente.id && cRef.current.remoto?.comandoFeito !== p.id ? { ...p, falhou: true } : p,
        ),
      Math.max(0, limiteDeResposta - (Date.now() - pendente.em)),
    );
    return () => clearTimeout(t);
  }, [pendente]);

  const mudar = useCallback((patch: Record<string, unknown>, atrasado = false) => {
    const agora = Date.now();
    setMudancas((l) => acrescentar(l, patch, agora));
    if (atrasado) {
      for (const k of Object.keys(patch)) atrasados.current.set(k, agora);
      cRef.current.publicar(patch);
      return;
    }
    const alcancados = Object.keys(patch).filter(
      (k) => agora - (atrasados.current.get(k) ?? -Infinity) < ATRASO_MAXIMO_MS,
    );
    if (alcancados.length) cRef.current.publicar(Object.fromEntries(alcancados.map((k) => [k, patch[k]])));
    void cRef.current.enviar(patch);
  }, []);

  const comando = useCallback((nome: string, valor?: string) => {
    const id = novoIdDeComando();
    setPendente({ id, chave: chaveDoBotao(nome, valor), falhou: false, em: Date.now() });
    void cRef.current.enviar(patchDoComando(nome, id, valor)).then((r) => {
      if (!r) setPendente((p) => (p && p.id === id ? { ...p, falhou: true } : p));
    });
  }, []);

  if (c.conexao === 'sem-chave') return <TelaChave guardar={c.guardarChave} />;
  const doc = exibir(c.remoto, mudancas);
  if (!doc) return <Procurando />;

  const feito = doc.comandoFeito;
  const r: Remoto = {
    doc,
    chave: c.chave,
    perto: perto_,
    mudar,
    comando,
    estado: (nome, valor) => estadoDoBotao(pendente, feito, (k) => k === chaveDoBotao(nome, valor)),
    estadoQueComeca: (prefixo) => estadoDoBotao(pendente, feito, (k) => k.startsWith(prefixo)),
    emissor,
  };
  const Tela = TELAS[aba];
  return (
    <LastGoodState
      value={r}
      draw={(r) => (
        <div className="remoto">
          <Cabecalho r={r} conexao={c.conexao} />
          <main className="conteudo" role="tabpanel" aria-label={ABAS.find(([id]) => id === aba)![1]}>
            <Tela r={r} />
          </main>
          <nav className="abas" role="tablist">
            {ABAS.map(([id, rotulo]) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={aba === id}
                className="aba"
                onClick={() => {
                  setAba(id);
                  window.scrollTo(0, 0);
                }}
              >
                <span className="aba-luz" aria-hidden="true" />
                {rotulo}
              </button>
            ))}
          </nav>
        </div>
      )}
    />
  );
}

export function Procurando() {
  return <div className="procurando">Procurando o palco…</div>;
}
