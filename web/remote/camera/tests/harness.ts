// Test bench for the camera link: phone senders and receivers in one page, each signalling
// through the real stage server (its address comes in the page's query, "" when the page's
// own server passes the endpoint on), each with its own
// reading loop that a test can pause, and a write hook that can drop writes.
import { EmissorDeCamera } from '../emissor';
import { ReceptorDeCamera } from '../receptor';

const q = new URLSearchParams(location.search);
const base = q.get('palco')!;
const chave = q.get('chave')!;

type Doc = Record<string, any>;

async function ler(): Promise<Doc | null> {
  try {
    // with the key, as the desk and projection read through the program: the camera's answers
    // are only given to holders of the key
    const r = await fetch(`${base}/api/remote-state`, { cache: 'no-store', headers: { 'x-remote-key': chave } });
    return r.ok ? await r.json() : null;
  } catch {
    return null;
  }
}

async function gravar(patch: Doc): Promise<Doc | null> {
  try {
    const r = await fetch(`${base}/api/remote-state`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-remote-key': chave },
      body: JSON.stringify(patch),
    });
    return r.ok ? await r.json() : null;
  } catch {
    return null;
  }
}

interface Ponta {
  pausado: boolean;
  /** Writes to drop: each call decides for one write. */
  perder: ((patch: Doc) => boolean) | null;
  escritas: Doc[];
  parar(): void;
}

function ponta(sinal: (doc: Doc) => void): Ponta {
  const p: Ponta = {
    pausado: false,
    perder: null,
    escritas: [],
    parar: () => clearInterval(t),
  };
  const t = setInterval(async () => {
    if (p.pausado) return;
    const doc = await ler();
    if (doc && !p.pausado) sinal(doc);
  }, 120);
  return p;
}

function escritor(p: () => Ponta) {
  return async (patch: Doc) => {
    const x = p();
    x.escritas.push(patch);
    if (x.perder?.(patch)) return null;
    return gravar(patch);
  };
}

const celulares: Record<string, { emissor: EmissorDeCamera; ponta: Ponta }> = {};
const receptores: Record<string, { receptor: ReceptorDeCamera; ponta: Ponta; videos: MediaStream[]; perdas: number }> =
  {};

const h = {
  ler,
  gravar,
  celulares,
  receptores,
  celular(nome: string) {
    const emissor = new EmissorDeCamera();
    const c = { emissor, ponta: ponta((doc) => void emissor.sinal(doc)) };
    emissor.ligar(
      escritor(() => c.ponta),
      () => {},
    );
    celulares[nome] = c;
    return emissor;
  },
  receptor(nome: string) {
    const r: { receptor: ReceptorDeCamera; ponta: Ponta; videos: MediaStream[]; perdas: number } = {} as never;
    r.videos = [];
    r.perdas = 0;
    r.receptor = new ReceptorDeCamera({
      enviar: escritor(() => r.ponta),
      aoVideo: (s) => r.videos.push(s),
      aoPerder: () => r.perdas++,
    });
    r.ponta = ponta((doc) => void r.receptor.receber(doc.camCel));
    receptores[nome] = r;
    return r.receptor;
  },
  /** Frames decoded so far by a receiver's connection, and the frame width. */
  async quadros(nome: string): Promise<{ decodificados: number; largura: number; estado: string }> {
    const pc = receptores[nome].receptor.conexao;
    if (!pc) return { decodificados: 0, largura: 0, estado: 'sem conexão' };
    let decodificados = 0;
    let largura = 0;
    (await pc.getStats()).forEach((s: any) => {
      if (s.type === 'inbound-rtp' && s.kind === 'video') {
        decodificados = s.framesDecoded ?? 0;
        largura = s.frameWidth ?? 0;
      }
    });
    return { decodificados, largura, estado: pc.connectionState };
  },
};

(window as any).h = h;
(window as any).pronto = true;
