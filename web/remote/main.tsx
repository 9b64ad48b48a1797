import { mountPage } from '../shared/mount';

mountPage(
  <main style={{ padding: 24 }}>
    <h1>PRISMOTRON</h1>
    <p>Controle do palco</p>
  </main>,
);
