// "Legenda": text over the projection, fixed or synchronised with the track's lyrics.
import { useState } from 'react';
import { useStore } from '../../shared/store';
import { CAPTION_POSITIONS, CAPTION_SIZE } from '../../visual/captionText';
import { formatLrc, parseLrc, type Cue } from '../lrc';
import { Panel, Slider } from './Panel';

const POSITIONS = CAPTION_POSITIONS;

const LYRICS_PLACEHOLDER = '[00:00.00] primeira linha\n[00:04.50] segunda linha';

export function LegendaPanel() {
  const enabled = useStore((s) => s.captionEnabled);
  const mode = useStore((s) => s.captionMode);
  const text = useStore((s) => s.captionText);
  const cues = useStore((s) => s.captionCues) as unknown as Cue[];
  const position = useStore((s) => s.captionPosition);
  const size = useStore((s) => s.captionSize);
  const color = useStore((s) => s.captionColor);
  const actions = useStore.getState();
  // The lyrics area keeps what was typed; it starts from the stored cues when the panel opens.
  const [lyrics, setLyrics] = useState(() => formatLrc(cues));

  const summary = text ? `"${text}"` : 'sem texto na projeção';
  return (
    <Panel id="legenda" title="Legenda" summary={summary}>
      <div className="legenda-ativa">
        <span>
          Legenda ativa <kbd>L</kbd>
        </span>
        <label className="interruptor">
          <input
            type="checkbox"
            role="switch"
            aria-label="Ativar legenda"
            checked={enabled}
            onChange={(e) => actions.setCaptionEnabled(e.target.checked)}
          />
        </label>
      </div>
      <div className="abas" role="tablist">
        <button role="tab" aria-selected={mode === 'manual'} onClick={() => actions.setCaptionMode('manual')}>
          Manual
        </button>
        <button role="tab" aria-selected={mode === 'lyrics'} onClick={() => actions.setCaptionMode('lyrics')}>
          Letra sincronizada
        </button>
      </div>
      {mode === 'lyrics' ? (
        <>
          <textarea
            className="legenda-letra"
            aria-label="Letra sincronizada"
            placeholder={LYRICS_PLACEHOLDER}
            value={lyrics}
            rows={6}
            onChange={(e) => {
              setLyrics(e.target.value);
              actions.setCaptionCues(parseLrc(e.target.value) as unknown as Record<string, unknown>[]);
            }}
          />
          <p className="dica">
            Formato .lrc — {cues.length}
            {cues.length === 1 ? ' linha' : ' linhas'} · sincroniza com a trilha
          </p>
        </>
      ) : (
        <textarea
          aria-label="Texto da legenda"
          placeholder="Texto a exibir sobre a projeção…"
          value={text}
          rows={3}
          onChange={(e) => actions.setCaptionText(e.target.value)}
        />
      )}
      <h3>Posição</h3>
      <div className="botoes-res" role="group" aria-label="Posição">
        {POSITIONS.map((p) => (
          <button
            key={p.id}
            title={p.title}
            aria-label={`Legenda no ${p.title.toLowerCase()}`}
            aria-pressed={position === p.id}
            onClick={() => actions.setCaptionPosition(p.id)}
          >
            {p.title}
          </button>
        ))}
      </div>
      <Slider
        label="Tamanho"
        value={size}
        min={CAPTION_SIZE.min}
        max={CAPTION_SIZE.max}
        step={0.005}
        format={(v) => String(Math.round(100 * v))}
        onChange={actions.setCaptionSize}
      />
      <label className="legenda-cor">
        Cor
        <input
          type="color"
          aria-label="Cor do texto da legenda"
          title="Cor do texto"
          value={color}
          onChange={(e) => actions.setCaptionColor(e.target.value)}
        />
        <code>{color}</code>
      </label>
    </Panel>
  );
}
