// What the store asks of the page's devices. They do nothing until the page installs them
// (wiring/deviceControl.ts), and the undo puts these idle ones back; `initialDeskState()` leaves
// them as they are.

export interface DevicePorts {
  /** Stops the page's camera stream: the last camera layer went. */
  releaseCamera(): void;
  /** Whether a camera stream runs, so a scene's camera layer may come back. */
  isCameraLive(): boolean;
  /** The phone's play/pause of the imported track. */
  toggleAudioPlay(): void;
}

export const IDLE_DEVICE_PORTS: DevicePorts = {
  releaseCamera: () => {},
  isCameraLive: () => false,
  toggleAudioPlay: () => {},
};
