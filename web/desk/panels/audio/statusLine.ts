// The audio panel's status line: one text for the state of the sound source, and whether it
// is a warning (the beat stands in for the chosen source) or a signal.

export interface StatusInput {
  started: boolean;
  source: string;
  hasTrack: boolean;
  demoActive: boolean;
  insideProgram: boolean;
  // the application whose sound is captured, "" for the whole computer, null for none
  chosenApp: string | null;
  // the capture could not be listed or started (sound server unreachable, refused)
  appError: boolean;
  // why the beat stands in for the chosen source, when the engine knows
  problem: string | null;
}

export interface Status {
  text: string;
  warn: boolean;
}

export const SHARE_TICK = 'Compartilhar áudio do sistema';

const MIC_PROBLEMS: Record<string, string> = {
  negado: '⚙️ Microfone indisponível — usando batida demo. Conceda permissão de mic.',
  ausente:
    '⚙️ Microfone ou interface não encontrado — usando batida demo. Escolha outra entrada e toque em Mic de novo.',
  ocupado: '⚙️ Microfone ocupado por outro programa — usando batida demo. Libere-o e toque em Mic de novo.',
  desconectado:
    '⚙️ A entrada de áudio foi desconectada — usando batida demo. Reconecte a interface e toque em Mic de novo.',
};

export function statusLine(s: StatusInput): Status {
  const signal = (text: string): Status => ({ text, warn: false });
  const warn = (text: string): Status => ({ text, warn: true });
  if (!s.started) return signal('▶ Inicie o áudio para ativar a reatividade ao som');
  if (s.source === 'file') {
    return signal(
      s.hasTrack
        ? '🎵 Trilha carregada — os visuais reagem ao áudio do arquivo'
        : '🎵 Importe um mp3/wav para tocar a trilha',
    );
  }
  if (s.source === 'system' && s.insideProgram) {
    if (s.demoActive) {
      // a refused or unreachable capture is not "waiting for a choice"
      if (s.appError)
        return warn('🔊 O servidor de som não liberou a captura — enquanto isso segue a batida de demonstração.');
      if (s.problem === 'parado')
        return warn(
          '🔊 O som do aplicativo parou de chegar (pausado ou fechado) — enquanto isso segue a batida de demonstração.',
        );
      return signal('🔊 Escolha o aplicativo acima — enquanto isso segue a batida de demonstração.');
    }
    if (s.chosenApp) return signal('🔊 Reagindo ao som do aplicativo escolhido.');
    return signal('🔊 Reagindo ao som de tudo que toca no computador.');
  }
  if (s.source === 'system') {
    if (s.demoActive)
      return signal(`🔊 Compartilhamento de tela negado/sem áudio — usando demo. No seletor, marque "${SHARE_TICK}".`);
    return signal(
      '🔊 Áudio do sistema capturado. A tarja "Compartilhando…" é do Chrome e nenhuma página pode escondê-la — pra show, use o monitor da saída do servidor de som ("Monitor of …") e escolha ele em Mic/Interface.',
    );
  }
  if (s.source === 'demo')
    return warn('⚙️ Modo demo: batida sintética ativa. Use Mic, Sistema ou Trilha para som real.');
  if (s.demoActive) return warn(MIC_PROBLEMS[s.problem ?? ''] ?? MIC_PROBLEMS.negado);
  return signal('🎙️ Microfone ativo — capturando áudio do ambiente');
}
