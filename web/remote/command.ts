// Commands the phone leaves for the desk (`comando`): each has a fresh id; the button that sent
// the last one shows it waiting until the desk reports that id in `comandoFeito`, or failed when
// the write failed or the deadline passed. Nothing is retried.

export interface ComandoPendente {
  id: string;
  /** `nome`, or `nome:valor` when the button has a value. */
  chave: string;
  falhou: boolean;
  em: number;
}

export type EstadoDoComando = 'aguardando' | 'falhou' | null;

export function novoIdDeComando(): string {
  let tail = '';
  while (tail.length < 6) tail += Math.random().toString(36).slice(2);
  return `${Date.now().toString(36)}-${tail.slice(0, 6)}`;
}

export function chaveDoBotao(nome: string, valor?: string): string {
  return valor === undefined ? nome : `${nome}:${valor}`;
}

// The document merges objects member by member, so a command without a value states `valor`
// null: otherwise the value of an earlier command would ride along with it.
export function patchDoComando(nome: string, id: string, valor?: string): Record<string, unknown> {
  return { comando: { nome, id, valor: valor ?? null } };
}

/** The state a button shows for the pending command. */
export function estadoDoBotao(
  pendente: ComandoPendente | null,
  feito: unknown,
  aceita: (chave: string) => boolean,
): EstadoDoComando {
  if (!pendente || !aceita(pendente.chave)) return null;
  if (feito === pendente.id) return null;
  return pendente.falhou ? 'falhou' : 'aguardando';
}
