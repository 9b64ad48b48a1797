// The application picker of the "system" source inside the program: which application's sound
// is captured, or everything that plays on the computer.
import type { AudioAppEntry } from '../../../bridge/native';

export const WHOLE_COMPUTER = '__tudo';

export interface PickerState {
  apps: AudioAppEntry[];
  // the captured application's id, "" for the whole computer, null when nothing is captured
  chosen: string | null;
  error: string;
}

export function AppPicker({ state, onChoose }: { state: PickerState; onChoose: (id: string) => void }) {
  // The whole computer is remembered as "", which matches no item, so the placeholder shows;
  // an application that is no longer listed shows the placeholder too.
  const value = state.chosen && state.apps.some((a) => a.id === state.chosen) ? state.chosen : '';
  return (
    <div className="audio-caixa audio-apps">
      <label htmlFor="audio-app">De qual aplicativo vem o som</label>
      <select
        id="audio-app"
        value={value}
        onChange={(e) => onChoose(e.target.value === WHOLE_COMPUTER ? '' : e.target.value)}
      >
        <option value="" disabled>
          Escolha o aplicativo
        </option>
        <option value={WHOLE_COMPUTER}>Tudo que toca no computador</option>
        {state.apps.map((a) => (
          <option key={a.id} value={a.id}>
            {a.nome}
          </option>
        ))}
      </select>
      {state.error ? (
        <p className="audio-msg audio-aviso">
          ⚠️ O computador não liberou a captura. Confira se o servidor de som (PulseAudio ou PipeWire) está rodando para
          este usuário e reabra o app — a captura só volta a valer a partir do próximo início.
        </p>
      ) : (
        <p className="audio-msg">Sem cabo e sem microfone: o áudio sai direto do aplicativo pro visual.</p>
      )}
    </div>
  );
}
