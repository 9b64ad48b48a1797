// "Controles": output quality, palette and the shape / colour / motion sliders.
import { useStore } from '../../shared/store';
import {
  COLOR_PALETTES,
  fmtDegrees,
  fmtKaleido,
  fmtPercent,
  PARAM_RANGES,
  summaryCor,
  summaryForma,
  summaryMovimento,
  type NumericParamKey,
} from '../../model/params';
import { RENDER_RES_OPTIONS } from '../../model/sizing';
import { Panel, Slider } from './Panel';

const two = (v: number) => v.toFixed(2);

const GROUPS: { title: string; summary: typeof summaryForma; sliders: [NumericParamKey, (v: number) => string][] }[] = [
  {
    title: 'Forma',
    summary: summaryForma,
    sliders: [
      ['zoom', two],
      ['warp', two],
      ['kaleido', fmtKaleido],
      ['complexity', two],
    ],
  },
  {
    title: 'Cor',
    summary: summaryCor,
    sliders: [
      ['hue', fmtDegrees],
      ['saturation', fmtPercent],
      ['contrast', fmtPercent],
      ['exposure', (v) => `${two(v)}×`],
      ['blend', two],
    ],
  },
  {
    title: 'Movimento',
    summary: summaryMovimento,
    sliders: [
      ['intensity', two],
      ['speed', (v) => `${two(v)}x`],
    ],
  },
];

export function ControlsPanel() {
  const params = useStore((s) => s.params);
  const setParam = useStore((s) => s.setParam);
  const renderRes = useStore((s) => s.renderRes);
  const setRenderRes = useStore((s) => s.setRenderRes);
  const transicao = useStore((s) => s.cutTransition);
  const setTransicao = useStore((s) => s.setCutTransition);
  const keystoneOn = useStore((s) => s.keystoneEnabled);
  const setKeystoneOn = useStore((s) => s.setKeystoneEnabled);
  const current = RENDER_RES_OPTIONS.find((o) => o.id === renderRes);
  const adaptativa = useStore((s) => s.adaptiveResolution);
  const setAdaptativa = useStore((s) => s.setAdaptiveResolution);

  return (
    <Panel id="controles" title="Controles" summary="saída, paleta, keystone — ajuste de antes do show">
      <h3>Qualidade de saída</h3>
      <div className="botoes-res" role="group" aria-label="Qualidade de saída">
        {RENDER_RES_OPTIONS.map((o) => (
          <button key={o.id} aria-pressed={o.id === renderRes} title={o.hint} onClick={() => setRenderRes(o.id)}>
            {o.label}
          </button>
        ))}
      </div>
      <p className="dica">{current?.hint}</p>
      <p className="dica">A prévia só exibe menor — a 2ª tela e a gravação saem nessa resolução.</p>
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          aria-label="Resolução adaptativa"
          checked={adaptativa}
          onChange={(e) => setAdaptativa(e.target.checked)}
        />
        Resolução adaptativa
      </label>
      <p className="dica">
        Desenha menor quando os quadros atrasam e volta aos poucos; nunca passa da qualidade escolhida.
      </p>

      <h3>Paleta de cores</h3>
      <div className="paletas">
        {COLOR_PALETTES.map((p) => (
          <button
            key={p.id}
            aria-pressed={p.id === params.colorMode}
            className={p.id === params.colorMode ? 'paleta paleta-ativa' : 'paleta'}
            onClick={() => setParam('colorMode', p.id)}
          >
            <span className="paleta-amostra" style={{ background: p.swatch }} />
            {p.name}
          </button>
        ))}
      </div>

      {GROUPS.map((g) => (
        <details key={g.title} className="grupo" open>
          <summary>
            <span>{g.title}</span>
            <span className="painel-resumo">{g.summary(params)}</span>
          </summary>
          {g.sliders.map(([key, format]) => {
            const r = PARAM_RANGES[key];
            return (
              <Slider
                key={key}
                label={r.label}
                value={params[key]}
                min={r.min}
                max={r.max}
                step={r.step}
                format={format}
                onChange={(v) => setParam(key, v)}
              />
            );
          })}
        </details>
      ))}

      <h3>TRANSIÇÃO</h3>
      <p className="dica">Impacto de zoom e cor a cada troca de efeito. Desligada: corte seco.</p>
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          aria-label="Transição coreografada entre presets"
          checked={transicao}
          onChange={(e) => setTransicao(e.target.checked)}
        />
      </label>

      <h3>MAPEAMENTO</h3>
      <p className="dica">Ajuste os cantos para alinhar à projeção</p>
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          aria-label="Ativar mapeamento keystone"
          checked={keystoneOn}
          onChange={(e) => setKeystoneOn(e.target.checked)}
        />
      </label>
    </Panel>
  );
}
