// How the desk and the projection page take part in the remote state: the desk publishes its
// snapshot after every store change and carries out phone commands; the projection window
// applies what it receives. Installed by those two pages only.
import { insideProgram } from '../../bridge/native';
import { useStore } from '../store';
import { applyRemoteDocument } from './applyDocument';
import { acompanharApps } from './apps';
import { onCameraChanged } from './cameraControl';
import { runCommand, DESK_ONLY } from './commands';
import { perto } from './nearby';
import { deskSnapshot } from './snapshot';
import { registerRemotePage } from './useRemoteState';

/** Makes this page a desk or projection participant of the remote state; returns the undo. */
export function installRemoteParticipation(): () => void {
  registerRemotePage(participate);
  return () => registerRemotePage(null);
}

const participate: Parameters<typeof registerRemotePage>[0] & object = (papel, publicar) => {
  const near = perto();
  const paradas: (() => void)[] = [];
  if (papel === 'mesa') {
    paradas.push(useStore.subscribe(() => publicar()));
    paradas.push(onCameraChanged(publicar));
    if (insideProgram()) paradas.push(acompanharApps(publicar));
  }
  return {
    pagina: {
      snapshot: () => deskSnapshot(useStore.getState(), near),
      aplicar: (doc, base) => applyRemoteDocument(doc, base, papel === 'mesa' ? 'mesa' : 'espelho'),
      executar: runCommand,
    },
    soDaMesa: DESK_ONLY,
    parar: () => paradas.forEach((p) => p()),
  };
};
