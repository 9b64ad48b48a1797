// How the desk and the projection page take part in the remote state: the desk publishes its
// snapshot after every store change and carries out phone commands; the projection window
// applies what it receives. Installed by those two pages only.
import { noApp } from '../../bridge/native';
import { useStore } from '../store';
import { aplicarDocumento } from './aplicar';
import { acompanharApps } from './apps';
import { ouvirCamera } from './camera';
import { executarComando, SO_DA_MESA } from './comandos';
import { perto } from './perto';
import { snapshotDaMesa } from './snapshot';
import { registrarPaginaRemota } from './useControleRemoto';

/** Makes this page a desk or projection participant of the remote state; returns the undo. */
export function installRemoteParticipation(): () => void {
  registrarPaginaRemota(participate);
  return () => registrarPaginaRemota(null);
}

const participate: Parameters<typeof registrarPaginaRemota>[0] & object = (papel, publicar) => {
  const near = perto();
  const paradas: (() => void)[] = [];
  if (papel === 'mesa') {
    paradas.push(useStore.subscribe(() => publicar()));
    paradas.push(ouvirCamera(publicar));
    if (noApp()) paradas.push(acompanharApps(publicar));
  }
  return {
    pagina: {
      snapshot: () => snapshotDaMesa(useStore.getState(), near),
      aplicar: (doc, base) => aplicarDocumento(doc, base, papel === 'mesa' ? 'mesa' : 'espelho'),
      executar: executarComando,
    },
    soDaMesa: SO_DA_MESA,
    parar: () => paradas.forEach((p) => p()),
  };
};
