// "FX ao vivo": the analog rack — looks, the master mix, quick sliders and the fine controls.
import type { ReactNode } from 'react';
import { useStore } from '../../shared/store';
import {
  activeLook,
  ANALOG_PRESETS,
  CRT_COLOR_MODES,
  MIXER_MODES,
  modulesOn,
  RACK_RANGES,
  type AnalogRack,
  type RackNumberKey,
} from '../../visual/analogRack';
import { usePainelDetalhes } from '../layout/paineis';
import { PainelCabeca } from '../layout/PainelCabeca';
import { Slider } from './Panel';

type NumKey = RackNumberKey;
type Fmt = (v: number) => string;

const pct: Fmt = (v) => `${Math.round(v * 100)}%`;
const two: Fmt = (v) => v.toFixed(2);

const LOOK_ICONS: Record<string, string> = {
  'camera-feedback': '📹',
  'dirty-time-warp': '⚡',
  'tape-glitch': '📼',
  'feedback-wipes': '🌀',
  'acid-crt': '🧪',
  'vhs-home-video': '🏠',
  'camcorder-y2k': '📷',
  super8: '🎞️',
  'security-cam': '🛰️',
  'mtv-90s': '📺',
  datamosh: '🫠',
  'clean-analog': '✨',
};

interface SliderDef {
  key: NumKey;
  label: string;
  min?: number;
  max?: number;
  step?: number;
  fmt?: Fmt;
}
const s = (key: NumKey, label: string, more: Omit<SliderDef, 'key' | 'label'> = {}): SliderDef => ({
  key,
  label,
  ...more,
});

interface Group {
  title: string;
  switchKey: 'feedbackEnabled' | 'mixerEnabled' | 'dirtyEnabled' | 'crtEnabled' | 'enhancerEnabled';
  hover: string;
  summary: (r: AnalogRack) => string;
  sliders: SliderDef[];
  extra?: (r: AnalogRack, set: (p: Partial<AnalogRack>) => void) => ReactNode;
}

const GROUPS: Group[] = [
  {
    title: 'Feedback',
    switchKey: 'feedbackEnabled',
    hover:
      'Rastro temporal recursivo (ping-pong). Gera túnel infinito, espirais e repetição. Reseta pra limpar o acumulado.',
    summary: (r) => `${pct(r.feedbackAmount)} · zoom ${r.feedbackZoom.toFixed(2)}×`,
    sliders: [
      s('feedbackAmount', 'Quantidade', { max: 0.95, fmt: pct }),
      s('feedbackZoom', 'Zoom', { min: 0.9, max: 1.1, step: 0.005 }),
      s('feedbackRotate', 'Rotação', { min: -1, fmt: (v) => `${v.toFixed(2)}rad` }),
      s('feedbackX', 'Offset X', { min: -0.3, max: 0.3, step: 0.005 }),
      s('feedbackY', 'Offset Y', { min: -0.3, max: 0.3, step: 0.005 }),
      s('feedbackWarp', 'Distorção'),
      s('feedbackBlur', 'Blur'),
      s('feedbackPosterize', 'Posterizar'),
      s('feedbackColorShift', 'Shift de matiz', { min: -1 }),
    ],
  },
  {
    title: 'Mixer A/B',
    switchKey: 'mixerEnabled',
    hover:
      'Transição entre o composite (A) e a câmera (B): cut, crossfade, wipes, luma/chroma key. Posição pode ser modulada pelo áudio.',
    summary: (r) => `${r.mixerMode} · câmera ${pct(r.mixerPosition)}`,
    sliders: [
      s('mixerPosition', 'Posição A→B'),
      s('mixerSoftness', 'Suavidade'),
      s('mixerAudioMod', 'Modulação por áudio'),
    ],
    extra: (r, set) => (
      <>
        <label className="rack-menu">
          Modo de transição{' '}
          <select value={r.mixerMode} onChange={(e) => set({ mixerMode: e.target.value })}>
            {MIXER_MODES.map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <p className="dica">Source B: câmera ao vivo (adicione uma camada de câmera).</p>
      </>
    ),
  },
  {
    title: 'Dirty Mix',
    switchKey: 'dirtyEnabled',
    hover:
      'Glitch de sincronismo analógico: tearing, vertical roll, color bleed, tracking error. Colisão de sinais, não ruído aleatório.',
    summary: (r) => `${pct(r.dirtyAmount)} · tear ${pct(r.horizontalTear)}`,
    sliders: [
      s('dirtyAmount', 'Quantidade'),
      s('syncDrift', 'Sync drift'),
      s('horizontalTear', 'Tearing horizontal'),
      s('verticalRoll', 'Vertical roll'),
      s('lineJitter', 'Line jitter'),
      s('phaseOffset', 'Fase de cor', { min: -1 }),
      s('colorBleed', 'Color bleed'),
      s('trackingError', 'Tracking error'),
    ],
  },
  {
    title: 'CRT / VHS',
    switchKey: 'crtEnabled',
    hover:
      'Pós-processamento analógico modular: scanlines, curvatura, vinheta, ruído, aberração cromática, ghosting, jitter de fita, dropout.',
    summary: (r) => `${pct(r.crtIntensity)} · RGB ${pct(r.chromaAberration)}`,
    sliders: [
      s('crtIntensity', 'Intensidade'),
      s('scanlines', 'Scanlines'),
      s('curvature', 'Curvatura'),
      s('vignette', 'Vinheta'),
      s('lumaNoise', 'Ruído luma'),
      s('chromaNoise', 'Ruído croma'),
      s('chromaAberration', 'Aberração cromática'),
      s('ghosting', 'Ghosting'),
      s('tapeJitter', 'Jitter de fita'),
      s('trackingLines', 'Tracking lines'),
      s('dropout', 'Dropout'),
      s('crtPosterize', 'Posterizar'),
      s('halation', 'Halation (glow)'),
      s('chromaBleed', 'Sangria de croma'),
      s('scanlineCount', 'Linhas (contagem)', { min: 180, max: 1080, step: 10, fmt: (v) => String(Math.round(v)) }),
    ],
    extra: (r, set) => (
      <label className="rack-menu">
        Modo de cor{' '}
        <select value={r.crtColorMode} onChange={(e) => set({ crtColorMode: Number(e.target.value) })}>
          {CRT_COLOR_MODES.map((name, i) => (
            <option key={name} value={i}>
              {name}
            </option>
          ))}
        </select>
      </label>
    ),
  },
  {
    title: 'Enhancer',
    switchKey: 'enhancerEnabled',
    hover: 'Correção de cor que estimula o loop de feedback. Brilho, gamma, RGB gain individual e pulse por áudio.',
    summary: (r) =>
      `brilho ${r.brightness.toFixed(2)} · RGB ${[r.rgbGainR, r.rgbGainG, r.rgbGainB].map((g) => g.toFixed(1)).join('/')}`,
    sliders: [
      s('brightness', 'Brilho', { min: -1 }),
      s('gamma', 'Gamma', { min: 0.2, max: 3 }),
      s('blackLevel', 'Black level', { max: 0.5 }),
      s('whiteClip', 'White clip', { min: 0.5 }),
      s('rgbGainR', 'Gain R', { max: 2 }),
      s('rgbGainG', 'Gain G', { max: 2 }),
      s('rgbGainB', 'Gain B', { max: 2 }),
      s('enhancerAudioPulse', 'Pulse por áudio'),
    ],
    extra: (r, set) => (
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          checked={r.enhancerInvert}
          aria-label="Inverter cor"
          onChange={(e) => set({ enhancerInvert: e.target.checked })}
        />
        Inverter cor
      </label>
    ),
  },
];

function ModuleGroup({ g, rack, set }: { g: Group; rack: AnalogRack; set: (p: Partial<AnalogRack>) => void }) {
  const on = rack[g.switchKey];
  return (
    <details className="rack-grupo" title={g.hover} data-modulo={g.switchKey}>
      <summary>
        <span>{g.title}</span>
        <span className="painel-resumo">{g.summary(rack)}</span>
      </summary>
      <label className="chave">
        <input
          type="checkbox"
          role="switch"
          aria-label={g.title}
          checked={on}
          // a module switched on puts the rack on; switched off, the rack stays as it is
          onChange={(e) => set(e.target.checked ? { [g.switchKey]: true, enabled: true } : { [g.switchKey]: false })}
        />
        {g.title}
      </label>
      {g.extra?.(rack, set)}
      {g.sliders.map((d) => (
        <Slider
          key={d.key}
          label={d.label}
          value={rack[d.key]}
          min={d.min ?? RACK_RANGES[d.key].min}
          max={d.max ?? RACK_RANGES[d.key].max}
          step={d.step ?? 0.01}
          format={d.fmt ?? two}
          onChange={(v) => set({ [d.key]: v })}
        />
      ))}
    </details>
  );
}

export function RackPanel() {
  const rack = useStore((st) => st.analogRack);
  const set = useStore((st) => st.setAnalogParams);
  const resetAnalog = useStore((st) => st.resetAnalog);
  const applyLook = useStore((st) => st.applyAnalogPreset);
  const resetFeedback = useStore((st) => st.resetFeedback);
  const toggleFreeze = useStore((st) => st.toggleFeedbackFreeze);
  const current = activeLook(rack)?.id ?? null;
  const n = modulesOn(rack);
  const summary = rack.enabled ? `${n} módulos ativos · feedback, RGB e VHS` : 'Presets rápidos de feedback, RGB e VHS';
  const loopOn = rack.enabled && rack.feedbackEnabled;
  const detalhes = usePainelDetalhes('rack');
  // quick sliders show 0 while their module (or the rack) is off, and switch both on when moved
  const quick: {
    label: string;
    key: NumKey;
    module: 'feedbackEnabled' | 'dirtyEnabled' | 'crtEnabled';
    max: number;
  }[] = [
    { label: 'Rastro', key: 'feedbackAmount', module: 'feedbackEnabled', max: 0.95 },
    { label: 'Glitch', key: 'dirtyAmount', module: 'dirtyEnabled', max: 1 },
    { label: 'RGB Shift', key: 'chromaAberration', module: 'crtEnabled', max: 1 },
    { label: 'VHS', key: 'crtIntensity', module: 'crtEnabled', max: 1 },
  ];

  return (
    <details className="painel painel-rack" data-painel="fx" {...detalhes}>
      <PainelCabeca id="rack" title="FX ao vivo" summary={summary}>
        <button
          className={rack.enabled ? 'no-ar no-ar-ligado' : 'no-ar'}
          aria-label={rack.enabled ? 'Desligar efeitos ao vivo' : 'Ligar efeitos ao vivo'}
          onClick={(e) => {
            e.preventDefault();
            set({ enabled: !rack.enabled });
          }}
        >
          {rack.enabled ? 'No ar' : 'Ligar'}
        </button>
      </PainelCabeca>
      <div className="painel-corpo">
        <div className="rack-cabeca">
          <div>
            <strong>Looks de um toque</strong>
            <small>Aplica no que estiver na tela, câmera inclusa</small>
          </div>
          <button title="Desligar todos os módulos de FX" onClick={resetAnalog}>
            Zerar FX
          </button>
        </div>
        <div className="looks">
          {ANALOG_PRESETS.map((l) => (
            <button
              key={l.id}
              title={`${l.name} — ${l.description}`}
              aria-pressed={l.id === current}
              className={l.id === current ? 'look look-ativo' : 'look'}
              onClick={() => applyLook(l.id)}
            >
              <span aria-hidden>{LOOK_ICONS[l.id]}</span>
              <span>{l.chip}</span>
            </button>
          ))}
        </div>
        <Slider
          label="Mescla (limpo → FX)"
          value={rack.mix}
          min={0}
          max={1}
          step={0.01}
          format={pct}
          onChange={(v) => set({ mix: v, enabled: true })}
        />
        <p className="dica">Dose o look inteiro sem perder o ajuste — 0% entrega o sinal limpo da câmera.</p>
        {quick.map((q) => (
          <Slider
            key={q.label}
            label={q.label}
            value={rack.enabled && rack[q.module] ? rack[q.key] : 0}
            min={0}
            max={q.max}
            step={0.01}
            format={pct}
            onChange={(v) => set({ enabled: true, [q.module]: true, [q.key]: v })}
          />
        ))}
        <div className="rack-botoes">
          <button title="Limpar o rastro acumulado" disabled={!loopOn} onClick={resetFeedback}>
            Limpar rastro
          </button>
          <button title="Congelar ou continuar o feedback" disabled={!loopOn} onClick={toggleFreeze}>
            {rack.feedbackFreeze ? 'Continuar' : 'Congelar'}
          </button>
        </div>
        <details className="rack-grupo" data-grupo="ajuste-fino">
          <summary>Ajuste fino</summary>
          <Slider
            label="Glide (suavidade dos controles)"
            value={rack.glide}
            min={0}
            max={0.6}
            step={0.01}
            format={(v) => (v < 0.005 ? 'instantâneo' : `${Math.round(v * 1000)}ms`)}
            onChange={(v) => set({ glide: v })}
          />
          <p className="dica">Tempo que knob e troca de look levam pra chegar no valor. Corta o degrau ao vivo.</p>
          {GROUPS.map((g) => (
            <ModuleGroup key={g.title} g={g} rack={rack} set={set} />
          ))}
        </details>
      </div>
    </details>
  );
}
