// The page hook: one remote state client per page, in the page's role.
import { useCallback, useEffect, useRef, useState } from 'react';
import { insideProgram, listenToStageServer, listenToStageServerAndDesk } from '../../bridge/native';
import { chaveInicial, novaChave } from './pairingKey';
import { RemoteClient, type Role, type RemotePage, type CameraReceiverPort } from './client';
import type { Doc } from './json';
import { perto, TEMPOS_LONGE, TEMPOS_PERTO } from './nearby';
import { transportePara, type Conexao } from './transport';

export interface RemoteState {
  conexao: Conexao;
  /** Role "controle": the newest document received. */
  remoto: Doc | null;
  chave: string;
  guardarChave(texto: string): void;
  enviar(patch: Doc): Promise<Doc | null>;
  publicar(patch?: Doc): void;
}

type FabricaDePagina = (
  papel: Role,
  publicar: () => void,
) => { pagina: RemotePage; soDaMesa: ReadonlySet<string>; parar(): void };
type FabricaDeReceptor = (papel: Role, escrever: (patch: Doc) => Promise<Doc | null>) => CameraReceiverPort | null;

// The desk and projection pages register how they take part (snapshot, apply, commands) and,
// once it exists, how phone cameras are received. The phone page registers nothing.
let fabricaDePagina: FabricaDePagina | null = null;
let fabricaDeReceptor: FabricaDeReceptor | null = null;
export function registerRemotePage(f: FabricaDePagina | null): void {
  fabricaDePagina = f;
}
export function registerCameraReceiver(f: FabricaDeReceptor | null): void {
  fabricaDeReceptor = f;
}

/** Options for tests and for pages served from another origin than the stage server. */
export interface OpcoesDoGancho {
  base?: string;
}

export function useRemoteState(papel: Role, enabled = true, opcoes: OpcoesDoGancho = {}): RemoteState {
  const [conexao, setConexao] = useState<Conexao>('ligando');
  const [remoto, setRemoto] = useState<Doc | null>(null);
  const [chave, setChave] = useState<string>(() => (papel === 'controle' ? chaveInicial() : ''));
  const chaveRef = useRef(chave);
  const cliente = useRef<RemoteClient | null>(null);

  useEffect(() => {
    if (!enabled) return;
    const dentro = insideProgram();
    const near = perto(location.hostname, dentro);
    const tempos = near ? TEMPOS_PERTO : TEMPOS_LONGE;
    let c: RemoteClient | null = null;
    const transporte = transportePara(
      {
        conexao: (x) => c?.definirConexao(x),
        chave: () => chaveRef.current,
        fechando: () => c?.fechando ?? false,
        prazoLeitura: tempos.resposta,
        base: opcoes.base,
      },
      dentro && opcoes.base === undefined,
    );
    const participa = papel !== 'controle' ? fabricaDePagina?.(papel, () => c?.publicar()) : undefined;
    c = new RemoteClient({
      papel,
      tempos,
      transporte,
      ouvir:
        !dentro || papel === 'controle'
          ? undefined
          : papel === 'espelho'
            ? listenToStageServerAndDesk
            : listenToStageServer,
      pagina: participa?.pagina,
      soDaMesa: participa?.soDaMesa,
      criarReceptor: near && fabricaDeReceptor ? (escrever) => fabricaDeReceptor!(papel, escrever) : undefined,
      longe: !near,
      mudou: () => {
        setConexao(c!.conexao);
        setRemoto(c!.remoto);
      },
    });
    cliente.current = c;
    c.iniciar();
    return () => {
      participa?.parar();
      c!.fechar();
      if (cliente.current === c) cliente.current = null;
    };
  }, [papel, enabled, opcoes.base]);

  const guardarChave = useCallback((texto: string) => {
    const nova = novaChave(texto);
    if (nova === null) return;
    chaveRef.current = nova;
    setChave(nova);
    const c = cliente.current;
    if (c) {
      // A new key clears a refusal: the next write will tell.
      c.conexao = 'ligando';
    }
    setConexao('ligando');
  }, []);
  const enviar = useCallback((patch: Doc) => cliente.current?.enviar(patch) ?? Promise.resolve(null), []);
  const publicar = useCallback((patch?: Doc) => cliente.current?.publicar(patch), []);

  return { conexao, remoto, chave, guardarChave, enviar, publicar };
}
