// Desk and projection pages install this once: the remote state client then gives each of them
// a camera receiver, whose phone video becomes the page's camera (origin "celular"); the desk
// also adds the camera layer. When the video goes away, a camera that came from the phone is
// dropped (the desk removes its camera layers; the projection's layers follow the desk's).
import { registerCameraReceiver, type Doc, type Role } from '../shared/remote';
import { camera } from '../shared/remote/cameraControl';
import { useStore } from '../shared/store';
import { CameraReceiver } from '../shared/remote/cameraReceiver';

declare global {
  var __receptorDeCamera: CameraReceiver | undefined;
  var __cameraDaPagina: (() => boolean) | undefined;
}

/** Gives the remote state client a camera receiver for this page; returns the undo. */
export function installPhoneCamera(): () => void {
  // the end-to-end tests ask whether the page has a camera holder to install phone video in
  globalThis.__cameraDaPagina = () => camera() !== null;
  registerCameraReceiver(receiverFor);
  return () => registerCameraReceiver(null);
}

function receiverFor(papel: Role, escrever: (patch: Doc) => Promise<Doc | null>): CameraReceiver | null {
  if (papel === 'controle') return null;
  let instalado = false;
  const receptor = new CameraReceiver({
    enviar: escrever,
    aoVideo: (stream) => {
      const c = camera();
      if (!c) return;
      c.instalarStream(stream, 'celular');
      instalado = true;
      if (papel === 'mesa') useStore.getState().addCameraLayer();
    },
    aoPerder: () => {
      const c = camera();
      if (!c || !instalado) return;
      instalado = false;
      // the phone's tracks have ended by now, so a camera no longer live was ours too
      const origem = c.cameraNoAr();
      if (origem !== null && origem !== 'celular') return;
      if (papel === 'mesa') c.desligarCamera();
      else c.pararCamera();
    },
  });
  // the end-to-end tests read the link's statistics through it
  globalThis.__receptorDeCamera = receptor;
  return receptor;
}
