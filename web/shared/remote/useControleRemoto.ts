// The page hook: one remote state client per page, in the page's role.
import { useCallback, useEffect, useRef, useState } from 'react';
import { noApp, ouvirPalco, ouvirPalcoEMesa } from '../../bridge/native';
import { chaveInicial, novaChave } from './chave';
import { ClienteRemoto, type Papel, type PaginaRemota, type ReceptorDeCamera } from './cliente';
import type { Doc } from './json';
import { perto, TEMPOS_LONGE, TEMPOS_PERTO } from './perto';
import { transportePara, type Conexao } from './transporte';

export interface ControleRemoto {
  conexao: Conexao;
  /** Role "controle": the newest document received. */
  remoto: Doc | null;
  chave: string;
  guardarChave(texto: string): void;
  enviar(patch: Doc): Promise<Doc | null>;
  publicar(patch?: Doc): void;
}

type FabricaDePagina = (
  papel: Papel,
  publicar: () => void,
) => { pagina: PaginaRemota; soDaMesa: ReadonlySet<string>; parar(): void };
type FabricaDeReceptor = (papel: Papel, escrever: (patch: Doc) => Promise<Doc | null>) => ReceptorDeCamera | null;

// The desk and projection pages register how they take part (snapshot, apply, commands) and,
// once it exists, how phone cameras are received. The phone page registers nothing.
let fabricaDePagina: FabricaDePagina | null = null;
let fabricaDeReceptor: FabricaDeReceptor | null = null;
export function registrarPaginaRemota(f: FabricaDePagina | null): void {
  fabricaDePagina = f;
}
export function registrarReceptorDeCamera(f: FabricaDeReceptor | null): void {
  fabricaDeReceptor = f;
}

/** Options for tests and for pages served from another origin than the stage server. */
export interface OpcoesDoGancho {
  base?: string;
}

export function useControleRemoto(papel: Papel, enabled = true, opcoes: OpcoesDoGancho = {}): ControleRemoto {
  const [conexao, setConexao] = useState<Conexao>('ligando');
  const [remoto, setRemoto] = useState<Doc | null>(null);
  const [chave, setChave] = useState<string>(() => (papel === 'controle' ? chaveInicial() : ''));
  const chaveRef = useRef(chave);
  const cliente = useRef<ClienteRemoto | null>(null);

  useEffect(() => {
    if (!enabled) return;
    const dentro = noApp();
    const near = perto(location.hostname, dentro);
    const tempos = near ? TEMPOS_PERTO : TEMPOS_LONGE;
    let c: ClienteRemoto | null = null;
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
    c = new ClienteRemoto({
      papel,
      tempos,
      transporte,
      ouvir: !dentro || papel === 'controle' ? undefined : papel === 'espelho' ? ouvirPalcoEMesa : ouvirPalco,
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
