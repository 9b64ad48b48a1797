// The phone's camera sender: opens the camera, announces a camera run in `camCel.sessao`, and
// answers each receiver's offer (desk and projection window) with its own peer connection, one
// negotiation at a time and for a few receivers at most.
// There is one per phone page; the page wires the write and the redraw and feeds it every
// remote state it receives.
import { FALHOU, SEM_HTTPS, textoDoErro } from './erros';
import {
  ABANDONO_MS,
  CONFIG_RTC,
  PRAZO_REENVIO_MS,
  entrada,
  esperarCandidatos,
  lerCamCel,
  novoId,
  versaoDe,
  type EnviarPatch,
} from './sinalizacao';
import { TelaAcesa } from './telaAcesa';

export const TAXA_MAXIMA = 6_000_000;
// Receivers are the desk and the projection window, and one more of each while a page reloads
// and its old connection has not yet failed. Offers beyond that wait for a place: anyone with
// the key can write offers, and each answered one is a connection sending video.
export const MAX_RECEPTORES = 4;
// One negotiation at a time: a new offer is answered once the last answered one has connected,
// or after this long without connecting.
export const NEGOCIACAO_MS = 4000;
// A lost announcement (the document says nobody streams) is repeated at most this often.
const REANUNCIO_MS = 3000;

interface Conexao {
  pc: RTCPeerConnection;
  /** The offer text this connection answers. */
  oferta: string;
  ofertaId?: string;
  /** When the connection was made (the negotiation started). */
  criadaEm: number;
  /** Our answer, once written, and when. */
  resposta?: string;
  respondidaEm: number;
  escritaEm: number;
}

export interface EstadoDoEmissor {
  ligado: boolean;
  abrindo: boolean;
  frontal: boolean;
  recebendo: number;
  erro: string | null;
  tomado: boolean;
  semTelaMs: number;
  stream: MediaStream | null;
}

function restricoes(frontal: boolean): MediaStreamConstraints {
  return {
    audio: false,
    video: {
      facingMode: { ideal: frontal ? 'user' : 'environment' },
      width: { ideal: 1280 },
      height: { ideal: 720 },
      frameRate: { ideal: 30 },
    },
  };
}

export class EmissorDeCamera {
  private stream: MediaStream | null = null;
  private sessao: string | null = null;
  private anunciadoEm = 0;
  /** Version of the document our announcement produced; documents not newer predate it. */
  private versaoDoAnuncio: number | undefined;
  private ligadoEm = 0;
  private conexoes = new Map<string, Conexao>();
  private ocupado = false;
  private abrindo = false;
  private frontal = false;
  private erro: string | null = null;
  private tomado = false;
  private readonly tela = new TelaAcesa();
  private enviar: EnviarPatch = () => {};
  private avisar: () => void = () => {};

  ligar(send: EnviarPatch, redesenhar: () => void): void {
    this.enviar = send;
    this.avisar = redesenhar;
  }

  get sessaoAtual(): string | null {
    return this.sessao;
  }

  estado(): EstadoDoEmissor {
    let recebendo = 0;
    for (const c of this.conexoes.values()) if (c.pc.connectionState === 'connected') recebendo++;
    return {
      ligado: !!this.stream,
      abrindo: this.abrindo,
      frontal: this.frontal,
      recebendo,
      erro: this.erro,
      tomado: this.tomado,
      semTelaMs: this.stream && recebendo === 0 ? Date.now() - this.ligadoEm : 0,
      stream: this.stream,
    };
  }

  /** Switches the camera on (front or back), or flips it when it is already on. */
  async abrir(frontal: boolean = this.frontal): Promise<void> {
    if (this.abrindo) return;
    this.erro = null;
    this.tomado = false;
    const md = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
    if (!md || typeof md.getUserMedia !== 'function') {
      this.erro = SEM_HTTPS;
      this.avisar();
      return;
    }
    this.abrindo = true;
    this.avisar();
    try {
      if (this.stream) await this.virarPara(frontal);
      else await this.abrirNovo(frontal);
    } finally {
      this.abrindo = false;
      this.avisar();
    }
  }

  virar(): Promise<void> {
    return this.abrir(!this.frontal);
  }

  private async abrirNovo(frontal: boolean): Promise<void> {
    let stream: MediaStream;
    try {
      stream = await navigator.mediaDevices.getUserMedia(restricoes(frontal));
    } catch (e) {
      this.erro = textoDoErro(e);
      return;
    }
    this.frontal = frontal;
    this.stream = stream;
    this.sessao = novoId();
    this.ligadoEm = Date.now();
    // a new run starts with a clean slate: older runs' offers and answers go
    await this.anunciar({ ofertas: null, respostas: null });
    this.tela.pedir();
  }

  // Many phones cannot open two cameras at once: the old track stops before the new camera
  // opens, and the new track then takes its place in every connection. The run id stays.
  private async virarPara(frontal: boolean): Promise<void> {
    const velho = this.stream!;
    for (const t of velho.getTracks()) t.stop();
    let novo: MediaStream;
    try {
      novo = await navigator.mediaDevices.getUserMedia(restricoes(frontal));
    } catch (e) {
      this.erro = textoDoErro(e);
      try {
        // back to the camera we had, so the show keeps a picture
        novo = await navigator.mediaDevices.getUserMedia(restricoes(this.frontal));
        frontal = this.frontal;
      } catch {
        this.desligar(true);
        this.erro ??= FALHOU;
        return;
      }
    }
    if (this.stream !== velho) {
      // switched off meanwhile
      for (const t of novo.getTracks()) t.stop();
      return;
    }
    const faixa = novo.getVideoTracks()[0];
    if (faixa) faixa.contentHint = 'detail';
    await Promise.all(
      [...this.conexoes.values()].flatMap((c) =>
        c.pc
          .getSenders()
          .filter((s) => s.track === null || s.track?.kind === 'video')
          .map((s) => s.replaceTrack(faixa ?? null).catch(() => {})),
      ),
    );
    this.stream = novo;
    this.frontal = frontal;
  }

  /** Switches off; with `contar`, tells the receivers that the phone stopped. */
  desligar(contar: boolean): void {
    for (const c of this.conexoes.values()) c.pc.close();
    this.conexoes.clear();
    for (const t of this.stream?.getTracks() ?? []) t.stop();
    const sessao = this.sessao;
    this.stream = null;
    this.sessao = null;
    this.versaoDoAnuncio = undefined;
    this.tela.soltar();
    if (contar && sessao) void this.enviar({ camCel: { sessao: null } });
    this.avisar();
  }

  /** The page is going away: release the camera role in a request that survives the unload. */
  despedir(chave: string): void {
    if (!this.sessao) return;
    const corpo = JSON.stringify({ camCel: { sessao: null } });
    const url = `/api/remote-state?chave=${encodeURIComponent(chave)}`;
    let foi: boolean;
    try {
      foi =
        typeof navigator.sendBeacon === 'function' &&
        navigator.sendBeacon(url, new Blob([corpo], { type: 'application/json' }));
    } catch {
      foi = false;
    }
    if (!foi) {
      try {
        void fetch(url, {
          method: 'POST',
          body: corpo,
          keepalive: true,
          headers: { 'content-type': 'application/json' },
        }).catch(() => {});
      } catch {
        /* nothing more can be done while the page unloads */
      }
    }
    this.desligar(false);
  }

  descartar(): void {
    this.desligar(false);
    this.tela.descartar();
  }

  private async anunciar(extra: Record<string, unknown> = {}): Promise<void> {
    const sessao = this.sessao;
    if (!sessao) return;
    this.anunciadoEm = Date.now();
    const r = await this.enviar({ camCel: { sessao, ...extra } });
    const v = versaoDe(r);
    if (v !== undefined && this.sessao === sessao) this.versaoDoAnuncio = v;
  }

  /** Called with every remote state the page receives. */
  async sinal(doc: unknown): Promise<void> {
    if (!this.stream || !this.sessao || this.ocupado) return;
    const versao = versaoDe(doc);
    const cam = lerCamCel(doc && typeof doc === 'object' ? (doc as { camCel?: unknown }).camCel : undefined);
    const s = typeof cam.sessao === 'string' ? cam.sessao : null;
    if (s !== this.sessao) {
      if (s !== null) {
        // Another phone took the camera, unless this document was read before our own
        // announcement landed: taking that for a takeover would switch both phones off.
        if (this.versaoDoAnuncio !== undefined && versao !== undefined && versao > this.versaoDoAnuncio) {
          this.desligar(false);
          this.tomado = true;
          this.avisar();
        } else if (this.versaoDoAnuncio === undefined && Date.now() - this.anunciadoEm > REANUNCIO_MS) {
          void this.anunciar(); // our announcement never got an answer
        }
      } else if (Date.now() - this.anunciadoEm > REANUNCIO_MS) {
        void this.anunciar();
      }
      return;
    }
    this.ocupado = true;
    try {
      this.limpar(cam);
      await this.responder(cam);
    } finally {
      this.ocupado = false;
    }
  }

  // Drops connections that died, and answers that never connected: their receiver is gone, so
  // its entries leave the document instead of staying in every read for the rest of the show.
  private limpar(cam: ReturnType<typeof lerCamCel>): void {
    const agora = Date.now();
    const largar: string[] = [];
    for (const [id, c] of this.conexoes) {
      const st = c.pc.connectionState;
      if (st === 'failed' || st === 'closed') {
        c.pc.close();
        this.conexoes.delete(id);
      } else if (st !== 'connected' && c.resposta && agora - c.respondidaEm > ABANDONO_MS) {
        c.pc.close();
        this.conexoes.delete(id);
        largar.push(id);
      } else if (st !== 'connected' && c.resposta && agora - c.respondidaEm > PRAZO_REENVIO_MS) {
        // our answer's write was lost: send it again
        const escrita = entrada(cam.respostas, id);
        if ((!escrita || escrita.sdp !== c.resposta) && agora - c.escritaEm > PRAZO_REENVIO_MS) {
          c.escritaEm = agora;
          void this.enviar({
            camCel: { respostas: { [id]: { sessao: this.sessao, sdp: c.resposta, oferta: c.ofertaId } } },
          });
        }
      }
    }
    if (largar.length) {
      const nulos = Object.fromEntries(largar.map((id) => [id, null]));
      void this.enviar({ camCel: { ofertas: nulos, respostas: nulos } });
      this.avisar();
    }
  }

  private async responder(cam: ReturnType<typeof lerCamCel>): Promise<void> {
    const ofertas = cam.ofertas && typeof cam.ofertas === 'object' ? cam.ofertas : {};
    const agora = Date.now();
    for (const c of this.conexoes.values())
      if (c.pc.connectionState !== 'connected' && agora - c.criadaEm < NEGOCIACAO_MS) return;
    for (const id of Object.keys(ofertas)) {
      const o = entrada(ofertas, id);
      if (!o || o.sessao !== this.sessao) continue;
      const atual = this.conexoes.get(id);
      if (atual && atual.oferta === o.sdp) continue;
      // a receiver offering anew takes its own place; a new one needs a free place
      if (!atual && this.conexoes.size >= MAX_RECEPTORES) continue;
      atual?.pc.close();
      this.conexoes.delete(id);
      const pc = new RTCPeerConnection(CONFIG_RTC);
      const c: Conexao = {
        pc,
        oferta: o.sdp,
        ofertaId: o.oferta,
        criadaEm: agora,
        respondidaEm: agora,
        escritaEm: agora,
      };
      this.conexoes.set(id, c);
      pc.addEventListener('connectionstatechange', () => {
        if (pc.connectionState === 'connected') void limitarTaxa(pc);
        this.avisar();
      });
      try {
        for (const t of this.stream!.getTracks()) {
          if (t.kind === 'video') t.contentHint = 'detail';
          pc.addTrack(t, this.stream!);
        }
        await pc.setRemoteDescription({ type: 'offer', sdp: o.sdp });
        await pc.setLocalDescription(await pc.createAnswer());
        await esperarCandidatos(pc);
        if (this.conexoes.get(id) !== c) return;
        const sdp = pc.localDescription!.sdp;
        const sessao = this.sessao;
        c.resposta = sdp;
        c.respondidaEm = c.escritaEm = Date.now();
        await this.enviar({ camCel: { respostas: { [id]: { sessao, sdp, oferta: o.oferta } } } });
      } catch {
        if (this.conexoes.get(id) === c) this.conexoes.delete(id);
        pc.close();
      }
      return; // one offer per signal; the next read brings the next one
    }
  }
}

/** Caps the video at 6 Mbit/s and asks to keep the resolution; browsers may refuse either. */
export async function limitarTaxa(pc: RTCPeerConnection): Promise<void> {
  for (const s of pc.getSenders()) {
    if (s.track?.kind !== 'video') continue;
    try {
      const p = s.getParameters();
      if (!p.encodings || p.encodings.length === 0) p.encodings = [{}];
      p.encodings[0].maxBitrate = TAXA_MAXIMA;
      await s.setParameters(p);
    } catch {
      /* refused: the browser's own rate control stays */
    }
    try {
      const p = s.getParameters() as RTCRtpSendParameters & { degradationPreference?: string };
      p.degradationPreference = 'maintain-resolution';
      await s.setParameters(p);
    } catch {
      /* older engines have no such preference; the track's content hint asks the same */
    }
  }
}
