// A phone page stand-in: the remote state client in the role "controle" against the stage
// server named by ?base=, with what it shows and its functions on window.
import { mountPage } from '../../mount';
import { useRemoteState, type RemoteState } from '..';

const base = new URLSearchParams(location.search).get('base') ?? '';
const w = window as any;
w.estados = [] as { conexao: string; version: number | null }[];

function Telefone() {
  const r: RemoteState = useRemoteState('controle', true, { base });
  w.remoto = r;
  w.estados.push({ conexao: r.conexao, version: (r.remoto?.version as number) ?? null });
  return null;
}

mountPage(<Telefone />);
w.harnessReady = true;
