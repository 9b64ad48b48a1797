// What the desk and the projection page connect before they mount: the phone's camera
// receiver, the page's devices (camera, audio engine) behind the store and the remote state,
// and the page's part in the remote state. One call, one undo.
import { installRemoteParticipation } from '../shared/remote/participation';
import { installDeviceControl } from './deviceControl';
import { installPhoneCamera } from './phoneCamera';

export function installPageWiring(): () => void {
  const undo = [installPhoneCamera(), installDeviceControl(), installRemoteParticipation()];
  return () => undo.reverse().forEach((f) => f());
}
