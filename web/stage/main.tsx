import { mountPage } from '../shared/mount';
import { loadSavedShows } from '../shared/store';
import { VisualCanvas } from '../visual/VisualCanvas';

loadSavedShows();
mountPage(
  <div style={{ position: 'fixed', inset: 0, background: '#000' }}>
    <VisualCanvas stage />
  </div>,
);
