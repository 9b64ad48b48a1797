import { mountPage } from './mount';

mountPage(
  <main style={{ padding: 32 }}>
    <h1>404</h1>
    <p>Página não encontrada.</p>
  </main>,
);
