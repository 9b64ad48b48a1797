// The remote state client, for the three pages that keep in step with the stage server.
export { useRemoteState, registerCameraReceiver, type RemoteState } from './useRemoteState';
export { perto, limiteDeResposta, TEMPOS_PERTO, TEMPOS_LONGE, type Tempos } from './nearby';
export { RemoteClient, mergePatch, type Role, type Comando, type CameraReceiverPort } from './client';
export type { Conexao } from './transport';
export type { Doc } from './json';
