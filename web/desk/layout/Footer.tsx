export function Footer() {
  return (
    <footer className="mesa-rodape">
      <strong>PRISMOTRON</strong> — sintetizador visual ao vivo: ouve o som, desenha em cima dele e manda a imagem pro
      projetor.
    </footer>
  );
}
