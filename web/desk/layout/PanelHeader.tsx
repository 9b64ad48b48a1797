import type { ReactNode } from 'react';

const ICONES: Record<string, string> = {
  audio: '🎧',
  visuais: '✦',
  camadas: '☰',
  rack: '⚡',
  controles: '🎛',
  legenda: '💬',
  gravar: '⏺',
  midi: '🎹',
  shows: '📚',
  comunidade: '🌐',
};

/** A panel's header: icon, title, the one-line summary and the chevron that turns when open. */
export function PanelHeader({
  id,
  title,
  summary,
  children,
}: {
  id: string;
  title: string;
  summary: string;
  children?: ReactNode;
}) {
  return (
    <summary>
      <span className="painel-icone" aria-hidden>
        {ICONES[id] ?? '•'}
      </span>
      <span className="painel-textos">
        <span className="painel-titulo">{title}</span>
        <span className="painel-resumo">{summary}</span>
      </span>
      {children}
      <span className="painel-chevron" aria-hidden>
        ›
      </span>
    </summary>
  );
}
