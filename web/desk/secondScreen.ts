// The second screen for a desk running in a browser: a window the operator drags to the
// projector, fed with a live capture of the desk's canvas.
import { holdCanvasSize } from '../visual/canvasHold';
import { engineHolder } from '../visual/engineHolder';

export const NOME_DA_JANELA = 'prismotron-output';
const CAPTURA_FPS = 60;
const VERIFICACAO_MS = 500;

const ESTILO = `
html,body{margin:0;height:100%;background:#000;overflow:hidden}
video{position:fixed;inset:0;width:100%;height:100%;object-fit:contain;background:#000}
#aviso{position:fixed;inset:0;display:grid;place-items:center;color:#f5f0e6;font:16px system-ui,sans-serif;pointer-events:none}
#barra{position:fixed;top:0;left:0;right:0;display:flex;gap:12px;align-items:center;justify-content:flex-end;padding:8px 12px;background:#000a;color:#f5f0e6;font:14px system-ui,sans-serif}
#barra button{font:inherit;padding:4px 12px;border-radius:6px;border:1px solid #7cf2c8;background:transparent;color:#7cf2c8;cursor:pointer}
:fullscreen #barra,body.cheia #barra{display:none}
body.cheia,body.cheia video{cursor:none}
`;

interface Saida {
  janela: Window;
  video: HTMLVideoElement;
  aviso: HTMLElement;
  canvas: HTMLCanvasElement | null;
  stream: MediaStream | null;
  timer: ReturnType<typeof setInterval>;
}

let saida: Saida | null = null;
const ouvintes = new Set<(aberta: boolean) => void>();

function avisar(): void {
  for (const f of ouvintes) f(saida !== null);
}

export function onSecondScreenChange(f: (aberta: boolean) => void): () => void {
  ouvintes.add(f);
  return () => ouvintes.delete(f);
}

export function secondScreenOpen(): boolean {
  return saida !== null;
}

function montar(janela: Window): Pick<Saida, 'video' | 'aviso'> {
  const doc = janela.document;
  doc.title = 'PRISMOTRON — Saída';
  const estilo = doc.createElement('style');
  estilo.textContent = ESTILO;
  doc.head.appendChild(estilo);
  doc.body.replaceChildren();
  const video = doc.createElement('video');
  video.muted = true;
  video.autoplay = true;
  video.playsInline = true;
  const aviso = doc.createElement('div');
  aviso.id = 'aviso';
  aviso.textContent = 'Conectando saída ao vivo...';
  const barra = doc.createElement('div');
  barra.id = 'barra';
  const texto = doc.createElement('span');
  texto.textContent = 'Arraste esta janela para o projetor e clique →';
  const botao = doc.createElement('button');
  botao.textContent = '⛶ Tela cheia';
  const cheia = () => {
    void video.play().catch(() => {});
    void video.requestFullscreen?.().catch(() => {});
  };
  botao.onclick = cheia;
  video.onclick = cheia;
  doc.onfullscreenchange = () => doc.body.classList.toggle('cheia', !!doc.fullscreenElement);
  barra.append(texto, botao);
  doc.body.append(video, aviso, barra);
  return { video, aviso };
}

function pararCaptura(s: Saida): void {
  s.stream?.getTracks().forEach((t) => t.stop());
  s.stream = null;
  holdCanvasSize('segunda-tela', false);
  s.canvas = null;
}

function verificar(): void {
  const s = saida;
  if (!s) return;
  if (s.janela.closed) {
    closeSecondScreen();
    return;
  }
  const canvas = engineHolder.current?.getCanvas() ?? null;
  if (!canvas || canvas === s.canvas) return;
  // First time, or the renderer was mounted again: capture the canvas that draws now.
  pararCaptura(s);
  s.canvas = canvas;
  holdCanvasSize('segunda-tela', true);
  s.stream = canvas.captureStream(CAPTURA_FPS);
  s.video.srcObject = s.stream;
  s.video
    .play()
    .then(() => (s.aviso.style.display = 'none'))
    .catch(() => {
      s.aviso.textContent = 'Clique em tela cheia ou na janela para liberar a saída.';
    });
}

export function openSecondScreen(): void {
  if (saida && !saida.janela.closed) {
    saida.janela.focus();
    return;
  }
  const janela = window.open('', NOME_DA_JANELA, 'width=1280,height=720');
  if (!janela) {
    alert('Permita pop-ups deste site para abrir a 2ª tela (saída).');
    return;
  }
  const { video, aviso } = montar(janela);
  saida = { janela, video, aviso, canvas: null, stream: null, timer: setInterval(verificar, VERIFICACAO_MS) };
  verificar();
  avisar();
}

export function closeSecondScreen(): void {
  const s = saida;
  if (!s) return;
  saida = null;
  clearInterval(s.timer);
  pararCaptura(s);
  try {
    if (!s.janela.closed) s.janela.close();
  } catch {
    /* already gone */
  }
  avisar();
}

export function toggleSecondScreen(): void {
  if (saida) closeSecondScreen();
  else openSecondScreen();
}

if (typeof window !== 'undefined') window.addEventListener('pagehide', closeSecondScreen);
