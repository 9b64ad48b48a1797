import { useState } from 'react';

export function KeyScreen({ guardar }: { guardar(chave: string): void }) {
  const [texto, setTexto] = useState('');
  return (
    <main className="tela-chave">
      <h1>Este palco pede chave</h1>
      <p>Aponte a câmera pro QR code que aparece no computador — ele já traz a chave. Ou digite abaixo.</p>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          guardar(texto);
        }}
      >
        <input
          className="campo"
          value={texto}
          placeholder="chave do palco"
          aria-label="chave do palco"
          autoCapitalize="none"
          autoCorrect="off"
          autoComplete="off"
          spellCheck={false}
          enterKeyHint="go"
          onChange={(e) => setTexto(e.target.value)}
        />
        <button type="submit" className="pedal pedal-normal">
          <span className="led" aria-hidden="true" />
          <span className="pedal-rotulo">Conectar</span>
          <span className="pedal-estado" />
        </button>
      </form>
    </main>
  );
}
