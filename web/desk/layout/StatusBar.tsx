// The line under the preview: key hints on the left, the show's state on the right.
import { useStore } from '../../shared/store';
import { PreviewStatus } from '../PreviewStatus';

export function StatusBar() {
  const ativas = useStore((s) => s.layers.reduce((n, l) => n + (l.enabled ? 1 : 0), 0));
  const preset = useStore((s) => s.preset);
  const audio = useStore((s) => s.audioStarted);
  const gravando = useStore((s) => s.recording);
  return (
    <div className="barra-status" role="status" aria-label="Estado da mesa">
      <span className="barra-dicas">
        <span>
          <kbd>Espaço</kbd> áudio
        </span>
        <span>
          <kbd>F</kbd> palco
        </span>
        <span>
          <kbd>1-9</kbd> preset
        </span>
      </span>
      <span className="barra-estado">
        <span>{`camadas: ${ativas}`}</span>
        <span>{`preset: ${preset}`}</span>
        <span className={audio ? 'barra-ao-vivo' : undefined}>{audio ? '● ao vivo' : '○ parado'}</span>
        {gravando && <span className="barra-rec">● REC</span>}
        <PreviewStatus />
      </span>
    </div>
  );
}
