// The preview's status line: frames a second and the drawing scale of the desk's renderer.
import { statsText, useRenderStats } from '../visual/renderStats';

export function PreviewStatus() {
  const stats = useRenderStats();
  return (
    <div className="previa-status" role="status" aria-label="Desempenho da prévia">
      {statsText(stats)}
    </div>
  );
}
