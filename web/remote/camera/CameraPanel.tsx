// "Câmera deste celular": the phone's own camera as a layer of the show, in one of its faces —
// far from the stage, not on a secure page, without WebRTC, off, or streaming.
import { useEffect, useReducer, useRef } from 'react';
import { lista, type Remoto } from '../context';
import { Pedal, Placa } from '../parts';

export const SEM_TELA_AVISO_MS = 8000;

function useEstadoDoEmissor(r: Remoto) {
  const [, redesenhar] = useReducer((n: number) => n + 1, 0);
  const { emissor } = r;
  const estado = emissor.estado();
  // the time without a screen grows on its own: redraw every second while streaming
  useEffect(() => {
    if (!estado.ligado) return;
    const t = setInterval(redesenhar, 1000);
    return () => clearInterval(t);
  }, [estado.ligado]);
  return estado;
}

function Previa({ stream }: { stream: MediaStream | null }) {
  const v = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const el = v.current;
    if (!el) return;
    if (el.srcObject !== stream) el.srcObject = stream;
    void el.play().catch(() => {});
  }, [stream]);
  return <video ref={v} className="previa" muted autoPlay playsInline />;
}

export function linkSeguro(host: string, porta: number, chave: string): string {
  return `https://${host}:${porta}/remote?chave=${encodeURIComponent(chave)}&aba=camera`;
}

export function CameraPanel({ r }: { r: Remoto }) {
  const e = useEstadoDoEmissor(r);
  const d = r.doc;
  let corpo;
  if (!r.perto) {
    corpo = (
      <p className="nota">
        Usar o celular como câmera é do app do computador: o vídeo vai direto do telefone pro computador pela rede do
        lugar, sem internet.
      </p>
    );
  } else if (typeof window !== 'undefined' && !window.isSecureContext) {
    const porta = typeof d.httpsPorta === 'number' ? d.httpsPorta : null;
    corpo = (
      <>
        <p className="nota">
          O celular só libera a câmera em conexão segura. Ao abrir, ele vai avisar que a conexão "não é particular" — é
          o seu próprio computador, que não tem certificado de loja. Toque em <b>Avançado</b> (ou Mostrar detalhes) e
          siga em frente.
        </p>
        {porta !== null ? (
          <a className="pedal pedal-normal pedal-link" href={linkSeguro(location.hostname, porta, r.chave)}>
            <span className="led" aria-hidden="true" />
            <span className="pedal-rotulo">Abrir conexão segura</span>
            <span className="pedal-estado" />
          </a>
        ) : (
          <p className="nota">Este palco não abriu a porta segura. Reabra o app no computador.</p>
        )}
      </>
    );
  } else if (typeof RTCPeerConnection === 'undefined') {
    corpo = (
      <p className="nota" role="status">
        Este navegador não tem WebRTC, o jeito de mandar vídeo direto pro computador: a câmera deste celular não entra
        daqui. Abra esta página no Safari ou no Chrome do celular.
      </p>
    );
  } else if (!e.ligado) {
    corpo = (
      <>
        <p className="nota">
          A imagem desta câmera entra na projeção como camada — sem cabo e sem webcam. O vídeo vai direto pro computador
          pela rede do lugar.
        </p>
        <Pedal onClick={() => void r.emissor.abrir()} desativado={e.abrindo}>
          Usar a câmera deste celular
        </Pedal>
        {e.tomado && <p className="nota">Outro celular passou a ser a câmera do palco.</p>}
      </>
    );
  } else {
    const camadas = lista<{ kind?: string }>(d.camadas);
    const temCamera = camadas.some((c) => c.kind === 'camera');
    let status: string;
    if (d.cameraAtual === 'celular' && temCamera)
      status = `no ar · ${e.recebendo} tela${e.recebendo !== 1 ? 's' : ''} recebendo`;
    else status = e.recebendo > 0 ? 'conectada' : 'conectando ao palco…';
    corpo = (
      <>
        <Previa stream={e.stream} />
        <p className="status-camera" role="status">
          {status}
        </p>
        {camadas.length >= 4 && !temCamera && (
          <p className="nota">A pilha está cheia: tire uma camada na aba Visual pra câmera entrar.</p>
        )}
        {e.semTelaMs > SEM_TELA_AVISO_MS && (
          <p className="nota">
            O computador ainda não pegou a imagem. Confira se os dois estão na mesma rede e, no computador, se o
            firewall deixa o PRISMOTRON receber conexões da rede local.
          </p>
        )}
        <div className="grade grade-2">
          <Pedal onClick={() => void r.emissor.virar()} desativado={e.abrindo}>
            {e.frontal ? 'Traseira' : 'Frontal'}
          </Pedal>
          <Pedal variante="perigo" onClick={() => r.emissor.desligar(true)}>
            Desligar
          </Pedal>
        </div>
        <p className="nota">Deixe esta tela acesa: tela apagada, câmera parada.</p>
      </>
    );
  }
  return (
    <Placa titulo="Câmera deste celular">
      {corpo}
      {e.erro && (
        <p className="alerta" role="alert">
          {e.erro}
        </p>
      )}
    </Placa>
  );
}
