// JSON text that does not depend on member order: the stage server writes members in byte
// order while pages build objects in their own order, and both must compare equal.

export type Doc = Record<string, unknown>;

export function textoEstavel(v: unknown): string {
  if (v === null || typeof v !== 'object') return JSON.stringify(v) ?? 'null';
  if (Array.isArray(v)) return '[' + v.map((x) => (x === undefined ? 'null' : textoEstavel(x))).join(',') + ']';
  const o = v as Doc;
  const partes: string[] = [];
  for (const k of Object.keys(o).sort()) {
    if (o[k] === undefined || typeof o[k] === 'function') continue;
    partes.push(JSON.stringify(k) + ':' + textoEstavel(o[k]));
  }
  return '{' + partes.join(',') + '}';
}

export function iguais(a: unknown, b: unknown): boolean {
  return textoEstavel(a) === textoEstavel(b);
}

export function ehObjeto(v: unknown): v is Doc {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/** The document's version, 0 when missing or not a whole number. */
export function versaoDe(doc: Doc | null | undefined): number {
  const v = doc?.version;
  return typeof v === 'number' && Number.isInteger(v) ? v : 0;
}
