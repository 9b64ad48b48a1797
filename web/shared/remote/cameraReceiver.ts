// The receiving end of the phone camera, one per desk or projection page: it follows the run
// the phone announces in `camCel.sessao`, offers a receive-only video connection for it, sets the
// phone's answer, and hands the arriving stream to the page. The remote state client feeds it
// every document it receives.
import {
  CONFIG_RTC,
  PRAZO_REENVIO_MS,
  SEM_CELULAR_MS,
  entrada,
  esperarCandidatos,
  lerCamCel,
  novoId,
  type EnviarPatch,
} from './cameraSignalling';

export interface OpcoesDoReceptor {
  enviar: EnviarPatch;
  /** Installs the phone's video as the page's camera. */
  aoVideo: (stream: MediaStream) => void;
  /** The phone's video is gone. */
  aoPerder: () => void;
}

// A connection that was set up but has not come up this long after the answer is offered anew.
const PRAZO_CONEXAO_MS = 10000;

export class CameraReceiver {
  readonly id = novoId();
  private pc: RTCPeerConnection | null = null;
  private seguida: string | null = null;
  /** Since when we follow the run, and when our connection to it last worked. */
  private vivoEm = 0;
  private ofertaId: string | null = null;
  private ofertaSdp: string | null = null;
  private ofertaEscritaEm = 0;
  private respondidoEm = 0;
  private respondido = false;
  private recebido = false;
  private ocupado = false;
  private fechado = false;

  constructor(private readonly opcoes: OpcoesDoReceptor) {}

  /** Whether a phone's video is arriving. */
  get recebendo(): boolean {
    return this.recebido;
  }

  get conexao(): RTCPeerConnection | null {
    return this.pc;
  }

  /** Called with the `camCel` member of every document the page receives. */
  receber(camCel: unknown): void {
    void this.sinal(camCel);
  }

  async sinal(camCel: unknown): Promise<void> {
    if (this.ocupado || this.fechado) return; // the next document repeats it
    this.ocupado = true;
    try {
      await this.tratar(lerCamCel(camCel));
    } catch {
      /* a failed step is retried by the next document */
    } finally {
      this.ocupado = false;
    }
  }

  private async tratar(cam: ReturnType<typeof lerCamCel>): Promise<void> {
    const s = typeof cam.sessao === 'string' ? cam.sessao : null;
    if (s !== this.seguida) {
      this.soltar();
      this.seguida = s;
      this.vivoEm = Date.now();
      if (s) await this.ofertar(s);
      return;
    }
    if (!s || !this.pc) return;
    const agora = Date.now();
    if (this.pc.connectionState === 'connected') {
      this.vivoEm = agora;
      return;
    }
    // A phone that vanished (no goodbye, no connection) must not leave the show holding its
    // last frame: release the camera role; a phone still there announces itself again.
    if (agora - this.vivoEm > SEM_CELULAR_MS) {
      this.soltar();
      this.vivoEm = agora;
      await this.opcoes.enviar({ camCel: { sessao: null, ofertas: null, respostas: null } });
      return;
    }
    if (this.respondido) {
      if (agora - this.respondidoEm > PRAZO_CONEXAO_MS) await this.ofertar(s);
      return;
    }
    const r = entrada(cam.respostas, this.id);
    if (r && r.sessao === s && r.oferta === this.ofertaId) {
      try {
        await this.pc.setRemoteDescription({ type: 'answer', sdp: r.sdp });
        this.respondido = true;
        this.respondidoEm = agora;
      } catch {
        // an answer that does not fit: start over with a fresh offer instead of waiting forever
        await this.ofertar(s);
      }
      return;
    }
    // our offer's write was lost (or dropped by the phone): write it again
    const o = entrada(cam.ofertas, this.id);
    if ((!o || o.oferta !== this.ofertaId) && this.ofertaSdp && agora - this.ofertaEscritaEm > PRAZO_REENVIO_MS) {
      this.ofertaEscritaEm = agora;
      await this.escreverOferta(s);
    }
  }

  private async ofertar(r: string): Promise<void> {
    this.pc?.close();
    const pc = new RTCPeerConnection(CONFIG_RTC);
    this.pc = pc;
    this.respondido = false;
    this.ofertaSdp = null;
    this.ofertaId = novoId();
    pc.addTransceiver('video', { direction: 'recvonly' });
    pc.addEventListener('track', (e) => {
      if (this.pc !== pc) return;
      this.recebido = true;
      this.opcoes.aoVideo(e.streams[0] ?? new MediaStream([e.track]));
    });
    pc.addEventListener('connectionstatechange', () => {
      if (this.pc !== pc) return;
      if (pc.connectionState === 'connected') {
        this.vivoEm = Date.now();
        void this.opcoes.enviar({ camCel: { ofertas: { [this.id]: null }, respostas: { [this.id]: null } } });
      } else if (pc.connectionState === 'failed' && this.seguida === r && !this.ocupado) {
        this.ocupado = true;
        this.ofertar(r)
          .catch(() => {})
          .finally(() => (this.ocupado = false));
      }
    });
    await pc.setLocalDescription(await pc.createOffer());
    await esperarCandidatos(pc);
    if (this.pc !== pc) return;
    this.ofertaSdp = pc.localDescription!.sdp;
    await this.escreverOferta(r);
  }

  // A new offer also clears our previous answer, so an answer to the old offer is never read
  // as the answer to this one (the offer id in both guards against a late write too).
  private async escreverOferta(r: string): Promise<void> {
    this.ofertaEscritaEm = Date.now();
    await this.opcoes.enviar({
      camCel: {
        ofertas: { [this.id]: { sessao: r, sdp: this.ofertaSdp, oferta: this.ofertaId } },
        respostas: { [this.id]: null },
      },
    });
  }

  /** Closes the connection and forgets the run; reports the loss if video had arrived. */
  private soltar(): void {
    this.pc?.close();
    this.pc = null;
    this.seguida = null;
    this.respondido = false;
    this.ofertaSdp = null;
    this.ofertaId = null;
    if (this.recebido) {
      this.recebido = false;
      this.opcoes.aoPerder();
    }
  }

  /** The page closes. */
  fechar(): void {
    this.soltar();
    this.fechado = true;
  }
}
