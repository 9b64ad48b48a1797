// The page's video devices: the constraints a camera is opened with, the list of video
// inputs, and the operator's words for why a device would not open.

const ERRORS = {
  permission: 'Permissão negada. Autorize a câmera no navegador — na primeira vez isso é feito no computador.',
  missing: 'Nenhuma câmera encontrada.',
  busy: 'A câmera está ocupada em outro aplicativo.',
  other: 'Não foi possível abrir o sinal. Confira a conexão HDMI/USB e tente novamente.',
};

export function cameraErrorText(e: unknown): string {
  const name = (e as { name?: string } | null)?.name ?? '';
  if (name === 'NotAllowedError' || name === 'SecurityError' || name === 'PermissionDeniedError')
    return ERRORS.permission;
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'DevicesNotFoundError')
    return ERRORS.missing;
  if (name === 'NotReadableError' || name === 'TrackStartError' || name === 'AbortError') return ERRORS.busy;
  return ERRORS.other;
}

export function cameraConstraints(deviceId: string | null | undefined): MediaStreamConstraints {
  const video: MediaTrackConstraints = { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 } };
  if (deviceId && deviceId !== 'default') video.deviceId = { exact: deviceId };
  return { audio: false, video };
}

export interface CameraDevice {
  deviceId: string;
  label: string;
}

/** The video inputs, labelled "Câmera N" where the system gives no label. */
export async function listCameras(): Promise<CameraDevice[]> {
  try {
    const all = await navigator.mediaDevices.enumerateDevices();
    return all
      .filter((d) => d.kind === 'videoinput')
      .map((d, i) => ({ deviceId: d.deviceId, label: d.label || `Câmera ${i + 1}` }));
  } catch {
    return [];
  }
}
