// The texts a phone shows when its camera cannot be opened, from the browser's error names.
export const SEM_HTTPS = 'Este navegador só libera a câmera em conexão segura (https).';
export const NEGADA = 'Permissão negada. Libere a câmera pro navegador nos ajustes do celular.';
export const SEM_CAMERA = 'Este aparelho não tem câmera disponível.';
export const OCUPADA = 'A câmera está ocupada em outro aplicativo.';
export const FALHOU = 'Não consegui abrir a câmera deste celular.';

export function textoDoErro(e: unknown): string {
  const nome = e && typeof e === 'object' ? String((e as { name?: unknown }).name ?? '') : '';
  switch (nome) {
    case 'NotAllowedError':
    case 'PermissionDeniedError':
    case 'SecurityError':
      return NEGADA;
    case 'NotFoundError':
    case 'DevicesNotFoundError':
    case 'OverconstrainedError':
      return SEM_CAMERA;
    case 'NotReadableError':
    case 'TrackStartError':
    case 'AbortError':
      return OCUPADA;
    default:
      return FALHOU;
  }
}
