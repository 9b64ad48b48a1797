import { useState } from 'react';
import { openProjection, toggleProjectionFullScreen } from '../bridge/native';

// Shown only inside the program: the projection window is a native window.
export function ProjectionPanel() {
  const [aberta, setAberta] = useState(false);
  return (
    <section aria-label="Projeção">
      <h2>Projeção</h2>
      <p>Abre uma janela só com os visuais — sem painel nenhum. Arraste pro projetor e mande pra tela cheia.</p>
      <button
        onClick={() => {
          void openProjection();
          setAberta(true);
        }}
      >
        {aberta ? 'Focar projeção' : 'Abrir projeção'}
      </button>
      {aberta && <button onClick={() => void toggleProjectionFullScreen()}>Tela cheia</button>}
    </section>
  );
}
