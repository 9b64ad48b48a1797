// The seven stops of the desk tour: which part of the desk each one points at, and what it says.
import { PRESETS } from '../../model/catalog';
import { MAX_LAYERS } from '../../model/layers';

export interface PassoTour {
  ancora: string | null;
  titulo: string;
  texto: string;
}

export function tourSteps(): PassoTour[] {
  return [
    {
      ancora: null,
      titulo: 'PRISMOTRON em um minuto',
      texto:
        'Um sintetizador visual: ele ouve o som que entra e desenha em cima dele. São seis paradas. Esc fecha quando quiser.',
    },
    {
      ancora: 'audio',
      titulo: 'O som entra aqui',
      texto:
        'Escolha a fonte — Mic, Sistema, Trilha ou a batida Demo — e clique em Iniciar áudio. Pode clicar agora, o tour espera. Depois, a tecla Espaço liga e desliga.',
    },
    {
      ancora: 'visuais',
      titulo: `${PRESETS.length} efeitos`,
      texto: 'Clique em qualquer um e ele vai pro ar na hora. No teclado, 1 a 9 chamam os nove primeiros.',
    },
    {
      ancora: 'tela',
      titulo: 'O que a plateia vê',
      texto: 'Tudo que você mexe na mesa aparece aqui. É esta imagem, e só ela, que vai pro projetor.',
    },
    {
      ancora: 'camadas',
      titulo: 'Camadas',
      texto: `Até ${MAX_LAYERS} empilhadas — efeito, imagem, vídeo ou câmera —, cada uma com opacidade e modo de mistura. O FX ao vivo, logo abaixo, age na camada selecionada.`,
    },
    {
      ancora: 'saida',
      titulo: 'Na hora do show',
      texto:
        '2ª tela abre uma janela só com a imagem, pra pôr no projetor. Palco (tecla F) põe esta janela em tela cheia; Esc volta.',
    },
    {
      ancora: 'tour',
      titulo: 'Pra rever',
      texto:
        'Este botão refaz o tour. O resto da mesa — Controles, Legenda, Gravar, MIDI, e a Biblioteca com o visual de cada música — abre clicando no título de cada painel.',
    },
  ];
}
