// The remote state client, for the three pages that keep in step with the stage server.
export { useControleRemoto, registrarReceptorDeCamera, type ControleRemoto } from './useControleRemoto';
export { perto, limiteDeResposta, TEMPOS_PERTO, TEMPOS_LONGE, type Tempos } from './perto';
export { ClienteRemoto, juntarPatch, type Papel, type Comando, type ReceptorDeCamera } from './cliente';
export type { Conexao } from './transporte';
export type { Doc } from './json';
