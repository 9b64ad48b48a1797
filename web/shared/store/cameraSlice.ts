// The camera the operator picked and the video inputs the page found.
import type { SetFields } from './sliceTypes';

export type VideoDevice = { deviceId: string; label: string };

export interface CameraState {
  videoDeviceId: string;
  videoDevices: VideoDevice[];
}

export interface CameraActions {
  setVideoDeviceId(id: string): void;
  setVideoDevices(list: VideoDevice[]): void;
}

export function initialCameraState(): CameraState {
  return { videoDeviceId: 'default', videoDevices: [] };
}

export function cameraSlice(set: SetFields<CameraState>): CameraActions {
  return {
    setVideoDeviceId: (id) => set({ videoDeviceId: id }),
    setVideoDevices: (list) => set({ videoDevices: list }),
  };
}
