// "Gravar": records the desk's picture with its sound (an application's captured sound
// included), and lists the takes.
import { useEffect, useState } from 'react';
import { noApp } from '../../shared/desktop';
import { useStore } from '../../shared/store';
import {
  discardTake,
  prepareRecordingAudio,
  startRecording,
  stopRecording,
  useRecordingStatus,
  type TakeEntry,
} from '../recording/recorder';
import { ConfirmButton } from './ConfirmButton';
import { Panel } from './Panel';
import './scenes.css';

const two = (n: number) => String(n).padStart(2, '0');

/** Minutes and seconds, two digits each: 65 s gives 01:05. */
export function clock(ms: number): string {
  const s = Math.floor(ms / 1000);
  return `${two(Math.floor(s / 60))}:${two(s % 60)}`;
}

export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

function TakeRow({ take, onStatus }: { take: TakeEntry; onStatus: (m: string) => void }) {
  const download = () => {
    if (take.path) onStatus(`Salvo em ${take.path}`);
    else if (take.url) {
      const a = document.createElement('a');
      a.href = take.url;
      a.download = `${take.name.replace(/:/g, '-')}.webm`;
      a.click();
    }
  };
  return (
    <li className="gravacao" data-gravacao={take.id}>
      <span aria-hidden>🎞️</span>
      <span className="gravacao-textos">
        <span className="gravacao-nome">{take.name}</span>
        <span className="gravacao-detalhe">
          {clock(take.duration)} · {sizeText(take.size)}
        </span>
      </span>
      <button type="button" title="Baixar" aria-label={`Baixar ${take.name}`} onClick={download}>
        ⬇
      </button>
      <ConfirmButton label={`Descartar ${take.name}`} onConfirm={() => discardTake(take)}>
        ✕
      </ConfirmButton>
    </li>
  );
}

export function RecordPanel() {
  const recording = useStore((s) => s.recording);
  const elapsed = useStore((s) => s.recordElapsed);
  const takes = useStore((s) => s.recordings) as TakeEntry[];
  const { message, saving, fps } = useRecordingStatus();
  const [note, setNote] = useState('');
  useEffect(() => void prepareRecordingAudio(), []);
  return (
    <Panel id="gravar" title="Gravar" summary={recording ? 'gravando agora' : 'pronto pra gravar'}>
      <button
        type="button"
        className={recording ? 'gravar-botao no-ar' : 'gravar-botao'}
        onClick={recording ? stopRecording : startRecording}
      >
        {recording ? 'Parar gravação' : 'Gravar performance'}
      </button>
      {recording && (
        <p className="gravar-rec">
          <span className="gravar-ponto" aria-hidden />
          <span>REC {clock(elapsed)}</span>
          <span className="gravar-formato">WebM · 60fps</span>
          {fps > 0 && <span className="gravar-real">gravando {fps} fps</span>}
        </p>
      )}
      {noApp() && <p className="dica">Cada gravação vai direto para a pasta Downloads enquanto grava.</p>}
      <h3>Gravações ({takes.length})</h3>
      {takes.length === 0 ? (
        <p className="gravacoes-vazio">
          <span aria-hidden>🎞️</span> Nenhuma gravação ainda.
        </p>
      ) : (
        <ul className="gravacoes">
          {takes.map((t) => (
            <TakeRow key={t.id} take={t} onStatus={setNote} />
          ))}
        </ul>
      )}
      {saving > 0 && <p className="dica">Concluindo a gravação…</p>}
      <p className="cenas-status" role="status" aria-live="polite">
        {message || note}
      </p>
    </Panel>
  );
}

/** "● REC" in the desk's status bar while a take runs. */
export function RecChip() {
  const recording = useStore((s) => s.recording);
  return recording ? <span className="selo selo-no-ar rec-chip">● REC</span> : null;
}
