import { useState } from 'react';
import { abrirProjecao, projecaoAlternarTelaCheia } from '../shared/desktop';

// Shown only inside the program: the projection window is a native window.
export function ProjecaoPanel() {
  const [aberta, setAberta] = useState(false);
  return (
    <section aria-label="Projeção">
      <h2>Projeção</h2>
      <p>Abre uma janela só com os visuais — sem painel nenhum. Arraste pro projetor e mande pra tela cheia.</p>
      <button
        onClick={() => {
          void abrirProjecao();
          setAberta(true);
        }}
      >
        {aberta ? 'Focar projeção' : 'Abrir projeção'}
      </button>
      {aberta && <button onClick={() => void projecaoAlternarTelaCheia()}>Tela cheia</button>}
    </section>
  );
}
