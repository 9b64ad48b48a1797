import { noApp } from '../shared/desktop';
import { ProjecaoPanel } from './ProjecaoPanel';

export function DeskApp() {
  return (
    <div className="mesa">
      <header style={{ padding: '12px 20px', borderBottom: '1px solid #ffffff22' }}>
        <strong>PRISMOTRON</strong>
      </header>
      <main style={{ padding: 20 }}>{noApp() && <ProjecaoPanel />}</main>
    </div>
  );
}
