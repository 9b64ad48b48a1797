// The pairing key a phone sends with its writes: from the page address (the QR code carries
// it), else remembered from an earlier visit.
export const CHAVE_KEY = 'prismotron:chave-remota';

function guardar(chave: string): void {
  try {
    localStorage.setItem(CHAVE_KEY, chave);
  } catch {
    /* storage unavailable: the key still works for this visit */
  }
}

export function chaveInicial(): string {
  try {
    const daUrl = new URLSearchParams(location.search).get('chave');
    if (daUrl) {
      guardar(daUrl);
      return daUrl;
    }
    return localStorage.getItem(CHAVE_KEY) ?? '';
  } catch {
    return '';
  }
}

/** Trims and stores a typed key; null when it is blank. */
export function novaChave(texto: string): string | null {
  const chave = texto.trim();
  if (!chave) return null;
  guardar(chave);
  return chave;
}
