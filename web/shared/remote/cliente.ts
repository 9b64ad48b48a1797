// The remote state client: keeps one page in step with the stage server's document. The same
// machine runs in the three roles: "mesa" (the desk publishes its snapshot and carries out
// phone commands), "espelho" (the projection window mirrors the desk) and "controle" (a
// phone shows the document and writes patches).
import { ehObjeto, iguais, versaoDe, type Doc } from './json';
import type { Tempos } from './perto';
import type { Conexao, Transporte } from './transporte';
import { validDocument } from './validDocument';

export type Papel = 'mesa' | 'espelho' | 'controle';

export interface Comando {
  nome: string;
  id: string;
  valor?: unknown;
}

/** What a desk or projection page gives the client (the phone needs none of it). */
export interface PaginaRemota {
  /** The members of the document this page writes ("mesa" only). */
  snapshot(): Doc;
  /** Applies a received document; base is the previous document taken into account, if any. */
  aplicar(doc: Doc, base: Doc | null): void;
  /** Carries out a phone command and tells whether it succeeded. */
  executar(comando: Comando): boolean | Promise<boolean>;
}

export interface ReceptorDeCamera {
  receber(camCel: unknown): void;
  fechar(): void;
}

export interface OpcoesCliente {
  papel: Papel;
  tempos: Tempos;
  transporte: Transporte;
  /** Inside the program the native side announces phone writes. */
  ouvir?: (receber: (doc: Doc) => void) => Promise<(() => void) | null>;
  pagina?: PaginaRemota;
  /** Commands only the desk carries out. */
  soDaMesa?: ReadonlySet<string>;
  /** Made at start when the page receives phone cameras. */
  criarReceptor?: (escrever: (patch: Doc) => Promise<Doc | null>) => ReceptorDeCamera | null;
  /** A volume-only change of the desk goes out at most this often (ms). */
  intervaloDoNivel?: number;
  /** A far desk skips publications whose only change is the level meter. */
  longe?: boolean;
  /** Told of every change of connection or displayed state. */
  mudou?: () => void;
}

// Members a phone's delayed writes combine one level deeper.
const MESCLA_FUNDA = new Set(['params', 'rack']);

const MAX_TENTATIVAS = 3;

// The desk's received documents as they came, before the check: a member the check had to
// clamp or cut still holds the bad value on the server, and the desk writes its own over it.
const brutos = new WeakMap<Doc, Doc>();

/** Whether the check changed `valido` from `bruto` (members it left out of a record do not count). */
function alterado(bruto: unknown, valido: unknown): boolean {
  if (Array.isArray(valido))
    return !Array.isArray(bruto) || bruto.length !== valido.length || valido.some((x, i) => alterado(bruto[i], x));
  if (ehObjeto(valido)) return !ehObjeto(bruto) || Object.keys(valido).some((k) => alterado(bruto[k], valido[k]));
  return bruto !== valido;
}

/** The desk snapshot without what moves every frame: the level meter and the app list itself. */
function semNivel(snap: Doc): Doc {
  const audio = snap.audio;
  if (!ehObjeto(audio)) return snap;
  return { ...snap, audio: { ...audio, volume: 0, apps: Array.isArray(audio.apps) ? audio.apps.length : 0 } };
}

export class ClienteRemoto {
  conexao: Conexao = 'ligando';
  /** Role "controle": the newest document received, shown by the page. */
  remoto: Doc | null = null;

  private ultimaVersao = 0;
  private ultimoRemoto: Doc | null = null;
  private ultimoComando: string | null = null;
  private primeiroVisto = false;
  private relatorioPendente: string | null = null;
  private aplicando = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private patchPendente: Doc | null = null;
  private ultimaImpressao = '';
  private ultimaPublicacao = 0;
  private publicando = false;
  private publicarDeNovo = false;
  private leituraDesde = 0;
  private intervalo: ReturnType<typeof setInterval> | null = null;
  private desouvir: (() => void) | null = null;
  private receptor: ReceptorDeCamera | null = null;
  private fechado = false;

  constructor(private readonly o: OpcoesCliente) {}

  get papel(): Papel {
    return this.o.papel;
  }
  get versao(): number {
    return this.ultimaVersao;
  }
  get fechando(): boolean {
    return this.fechado;
  }

  definirConexao(c: Conexao): void {
    if (this.fechado || c === this.conexao) return;
    this.conexao = c;
    this.o.mudou?.();
  }

  // ---- start and close ------------------------------------------------------------------

  iniciar(): void {
    const { papel, tempos } = this.o;
    if (papel !== 'controle' && this.o.criarReceptor) {
      const escrever = papel === 'mesa' ? (p: Doc) => this.enviar(p) : (p: Doc) => this.gravarBruto(p);
      this.receptor = this.o.criarReceptor(escrever);
    }
    if (this.o.ouvir) {
      void this.o
        .ouvir((doc) => this.receber(doc))
        .then((parar) => {
          if (this.fechado) parar?.();
          else this.desouvir = parar;
        });
    }
    void this.ler();
    this.intervalo = setInterval(() => void this.ler(), tempos.leitura);
    if (papel === 'mesa' && this.o.pagina) void this.enviar(this.o.pagina.snapshot());
  }

  fechar(): void {
    this.fechado = true;
    if (this.intervalo) clearInterval(this.intervalo);
    if (this.timer) clearTimeout(this.timer);
    this.intervalo = this.timer = null;
    this.desouvir?.();
    this.desouvir = null;
    this.receptor?.fechar();
    this.receptor = null;
  }

  // ---- reading --------------------------------------------------------------------------

  /** One read, unless one is still under way (a read stuck past the deadline is given up). */
  async ler(): Promise<void> {
    const agora = Date.now();
    if (this.leituraDesde && agora - this.leituraDesde < this.o.tempos.resposta) return;
    const minha = (this.leituraDesde = agora);
    try {
      const doc = await this.o.transporte.ler();
      this.receber(doc);
    } finally {
      if (this.leituraDesde === minha) this.leituraDesde = 0;
    }
  }

  // ---- writing --------------------------------------------------------------------------

  /** Raw write: the patch, with seVersao when a precondition is given. */
  async gravarBruto(patch: Doc, seVersao?: number): Promise<Doc | null> {
    const corpo = seVersao === undefined ? patch : { ...patch, seVersao };
    const r = await this.o.transporte.gravar(corpo);
    return this.fechado ? null : this.conferir(r);
  }

  /** Immediate write; yields the stage server's answer. */
  async enviar(patch: Doc): Promise<Doc | null> {
    const r = await this.gravarBruto(patch);
    if (!r) return null;
    this.primeiroEstado(r);
    const v = versaoDe(r);
    if (this.o.papel === 'controle') {
      this.mostrar(r);
    } else if (this.o.papel === 'mesa' && v > this.ultimaVersao) {
      if (this.ultimoRemoto && v !== this.ultimaVersao + 1) {
        // Another writer came in between: apply only its changes, not our own echo.
        const outro: Doc = { ...r };
        for (const k of Object.keys(patch)) outro[k] = this.ultimoRemoto[k];
        this.receber(outro);
      }
      this.ultimaVersao = v;
      this.ultimoRemoto = r;
    }
    return r;
  }

  /** Delayed write: gathers a burst of changes into one write. */
  publicar(patch?: Doc): void {
    if (this.aplicando || this.fechado) return;
    const { papel, tempos } = this.o;
    if (papel === 'controle' && patch) this.patchPendente = juntarPatch(this.patchPendente, patch);
    if (this.timer) return;
    const atraso = papel === 'mesa' ? tempos.publicacao : tempos.escrita;
    this.timer = setTimeout(() => this.disparar(), atraso);
  }

  private disparar(): void {
    this.timer = null;
    if (this.fechado) return;
    if (this.o.papel === 'mesa') {
      if (this.o.pagina && !this.valePublicar()) return;
      void this.publicacaoDaMesa();
    } else if (this.o.papel === 'controle') {
      const p = this.patchPendente;
      this.patchPendente = null;
      if (p && Object.keys(p).length) void this.enviar(p);
    }
  }

  /**
   * The level meter changes every frame: a change of nothing but it goes out at most once per
   * level interval (never, from a far desk). Anything else goes out at once.
   */
  private valePublicar(): boolean {
    const impressao = JSON.stringify(semNivel(this.o.pagina!.snapshot()));
    const mudouAlemDoNivel = impressao !== this.ultimaImpressao || this.relatorioPendente !== null;
    if (mudouAlemDoNivel) {
      this.ultimaImpressao = impressao;
      return true;
    }
    if (this.o.longe) return false;
    const espera = (this.o.intervaloDoNivel ?? 1000) - (Date.now() - this.ultimaPublicacao);
    if (espera <= 0) return true;
    // try again when the interval is over, so the last level still reaches the phones
    this.timer = setTimeout(() => this.disparar(), espera);
    return false;
  }

  /** Publishes the desk snapshot with the last version as precondition, at most three tries. */
  async publicacaoDaMesa(): Promise<void> {
    const pagina = this.o.pagina;
    if (this.o.papel !== 'mesa' || !pagina) return;
    if (this.publicando) {
      this.publicarDeNovo = true;
      return;
    }
    this.publicando = true;
    try {
      for (let tentativa = 0; tentativa < MAX_TENTATIVAS && !this.fechado; tentativa++) {
        const relatorio = this.relatorioPendente;
        const versao = this.ultimaVersao;
        const corpo = this.mudancasDaMesa(pagina.snapshot());
        if (relatorio !== null) corpo.comandoFeito = relatorio;
        // Nothing differs from the server's document at our version: nothing to write.
        if (!Object.keys(corpo).length && this.ultimoRemoto) return;
        this.ultimaPublicacao = Date.now();
        const r = await this.gravarBruto(corpo, versao);
        if (!r) return;
        if (r.conflito !== true) {
          if (this.relatorioPendente === relatorio) this.relatorioPendente = null;
          if (versaoDe(r) > this.ultimaVersao) {
            this.ultimaVersao = versaoDe(r);
            this.ultimoRemoto = r;
          }
          return;
        }
        const { conflito: _, ...atual } = r;
        if (versaoDe(atual) > this.ultimaVersao) {
          this.receber(atual);
          return;
        }
        if (this.ultimaVersao === versao) return;
      }
    } finally {
      this.publicando = false;
      if (this.publicarDeNovo && !this.fechado) {
        this.publicarDeNovo = false;
        void this.publicacaoDaMesa();
      }
    }
  }

  /**
   * The snapshot's members that differ from the server's document at our last version. The
   * write carries that version as precondition, so the server holds exactly that document
   * when it merges: sending the differing members is the same as sending them all.
   */
  private mudancasDaMesa(snap: Doc): Doc {
    const base = this.ultimoRemoto;
    if (!base) return { ...snap };
    const bruto = brutos.get(base);
    const corpo: Doc = {};
    for (const k of Object.keys(snap))
      if (!iguais(snap[k], base[k]) || (bruto && alterado(bruto[k], base[k]))) corpo[k] = snap[k];
    return corpo;
  }

  // ---- receiving ------------------------------------------------------------------------

  /** Every value in a document comes from whoever holds the key: only what the pages know goes on. */
  private conferir(bruto: Doc | null | undefined): Doc | null {
    const doc = validDocument(bruto);
    if (doc && this.o.papel === 'mesa') brutos.set(doc, bruto!);
    return doc;
  }

  private primeiroEstado(doc: Doc): void {
    if (this.primeiroVisto) return;
    this.primeiroVisto = true;
    this.ultimoComando = idDoComando(doc.comando);
  }

  private mostrar(doc: Doc): void {
    const v = versaoDe(doc);
    // An older answer arriving late must not roll the phone's controls back.
    if (this.remoto && v <= versaoDe(this.remoto)) return;
    this.remoto = doc;
    this.ultimaVersao = Math.max(this.ultimaVersao, v);
    this.o.mudou?.();
  }

  /** A document from a read, from the native event, or from a conflict. */
  receber(recebido: Doc | null | undefined): void {
    const doc = this.conferir(recebido);
    if (!doc || this.fechado) return;
    if (this.conexao !== 'sem-chave') this.definirConexao('online');
    this.primeiroEstado(doc);
    if ('camCel' in doc) this.receptor?.receber(doc.camCel);
    if (this.o.papel === 'controle') {
      this.mostrar(doc);
      return;
    }
    const v = versaoDe(doc);
    if (v <= this.ultimaVersao) return;
    if (this.o.papel === 'espelho' && this.mesmoConteudo(doc)) {
      // a new version with nothing new for this page (the desk's own echo): nothing to apply
      this.ultimoRemoto = doc;
      this.ultimaVersao = v;
      return;
    }
    if (this.o.papel === 'mesa' && !this.ultimoRemoto) {
      // The desk's own state wins at start: the first document is only the base.
      this.ultimoRemoto = doc;
      this.ultimaVersao = v;
      return;
    }
    this.aplicarDocumento(doc);
  }

  /** Whether `doc` says what the last applied document said, apart from its stamp. */
  private mesmoConteudo(doc: Doc): boolean {
    const antes = this.ultimoRemoto;
    if (!antes) return false;
    const chaves = Object.keys(doc);
    if (chaves.length !== Object.keys(antes).length) return false;
    return chaves.every((k) => k === 'version' || k === 'updatedAt' || iguais(doc[k], antes[k]));
  }

  private aplicarDocumento(doc: Doc): void {
    const pagina = this.o.pagina;
    const base = this.o.papel === 'mesa' ? this.ultimoRemoto : null;
    this.aplicando = true;
    try {
      pagina?.aplicar(doc, base);
    } catch (e) {
      console.warn('[remoto] documento não aplicado:', e instanceof Error ? e.message : e);
    } finally {
      this.ultimoRemoto = doc;
      this.ultimaVersao = versaoDe(doc);
      // Store changes made while applying must not echo back; they settle after this turn.
      setTimeout(() => this.depoisDeAplicar(), 0);
    }
    void this.executarComando(doc);
  }

  private depoisDeAplicar(): void {
    this.aplicando = false;
    if (this.fechado || this.o.papel !== 'mesa' || !this.o.pagina) return;
    // what the desk changed while applying, and what the check refused, go out again
    const difere = Object.keys(this.mudancasDaMesa(this.o.pagina.snapshot())).some((k) => k !== 'audio');
    if (difere) void this.publicacaoDaMesa();
  }

  private async executarComando(doc: Doc): Promise<void> {
    const c = doc.comando;
    const id = idDoComando(c);
    if (id === null || id === this.ultimoComando) return;
    this.ultimoComando = id;
    const comando = c as Doc;
    const nome = typeof comando.nome === 'string' ? comando.nome : '';
    if (this.o.papel !== 'mesa' && this.o.soDaMesa?.has(nome)) return;
    let ok = false;
    try {
      ok = (await this.o.pagina?.executar({ nome, id, valor: comando.valor })) === true;
    } catch (e) {
      console.warn(`[remoto] comando ${nome} falhou:`, e instanceof Error ? e.message : e);
    }
    if (this.o.papel !== 'mesa' || this.fechado) return;
    if (ok) this.relatorioPendente = id;
    await this.publicacaoDaMesa();
  }
}

function idDoComando(c: unknown): string | null {
  if (!ehObjeto(c)) return null;
  const id = c.id;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : null;
}

/** A phone's pending changes: later members replace earlier ones; params and rack combine. */
export function juntarPatch(antes: Doc | null, patch: Doc): Doc {
  const junto: Doc = { ...(antes ?? {}) };
  for (const [k, v] of Object.entries(patch)) {
    const velho = junto[k];
    junto[k] = MESCLA_FUNDA.has(k) && ehObjeto(velho) && ehObjeto(v) ? { ...velho, ...v } : v;
  }
  return junto;
}
