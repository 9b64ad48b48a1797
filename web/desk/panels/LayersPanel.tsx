// "Camadas": the layer stack.
import { useEffect, useRef, useState } from 'react';
import { useStore } from '../../shared/store';
import { presetById, PRESETS, thumbnailUrl } from '../../model/catalog';
import { BLEND_MODES, MAX_LAYERS, type Layer } from '../../model/layers';
import { importMediaFile } from '../../visual/media/importMedia';
import { usePanelDetails } from '../layout/panelState';
import { PanelHeader } from '../layout/PanelHeader';
import { SortableLayers, slotDe, useCartaoOrdenavel } from './SortableLayers';
import { CameraBox } from './CameraBox';
import { MediaControls } from './MediaControls';

const MEDIA_ICON: Record<string, string> = { image: '🖼️', video: '🎞️', camera: '📹' };

function layerName(l: Layer): string {
  if (l.kind === 'shader') return presetById(l.preset)?.name ?? l.preset;
  return l.mediaName || (l.kind === 'video' ? 'Vídeo' : 'Imagem');
}

function RemoveButton({ layer, slot }: { layer: Layer; slot: string }) {
  const removeLayer = useStore((s) => s.removeLayer);
  const [confirming, setConfirming] = useState(false);
  const timer = useRef<number | null>(null);
  useEffect(() => () => void (timer.current !== null && window.clearTimeout(timer.current)), []);
  return (
    <button
      className={confirming ? 'remover remover-confirma' : 'remover'}
      aria-label={`Remover camada ${slot}`}
      onClick={() => {
        if (confirming) {
          if (timer.current !== null) window.clearTimeout(timer.current);
          setConfirming(false);
          removeLayer(layer.id);
          return;
        }
        setConfirming(true);
        timer.current = window.setTimeout(() => setConfirming(false), 3000);
      }}
    >
      {confirming ? 'Confirmar?' : '✕'}
    </button>
  );
}

function LayerCard({ layer, index }: { layer: Layer; index: number }) {
  const updateLayer = useStore((s) => s.updateLayer);
  const setPreset = useStore((s) => s.setPreset);
  const slot = slotDe(index);
  const base = index === 0;
  const { setNodeRef, style, isDragging, alca } = useCartaoOrdenavel(layer.id, base);
  const classes = ['camada', layer.enabled ? '' : 'camada-apagada', isDragging ? 'camada-arrastando' : ''];
  return (
    <li ref={setNodeRef} style={style} className={classes.filter(Boolean).join(' ')} data-camada={slot}>
      <div className="camada-topo">
        {base ? (
          <span className="alca" title="Camada base — fixa no fundo da pilha" aria-hidden>
            ▣
          </span>
        ) : (
          <button
            type="button"
            className="alca"
            title="Arrastar para reordenar"
            {...alca}
            aria-label={`Reordenar camada ${slot}`}
          >
            ⠿
          </button>
        )}
        <span className="camada-slot">{slot}</span>
        {layer.kind !== 'shader' && <span aria-hidden>{MEDIA_ICON[layer.kind]}</span>}
        <span className="camada-nome">{layerName(layer)}</span>
        <label className="chave">
          <input
            type="checkbox"
            role="switch"
            aria-label="Ativar camada"
            checked={layer.enabled}
            onChange={(e) => updateLayer(layer.id, { enabled: e.target.checked })}
          />
        </label>
        {!base && <RemoveButton layer={layer} slot={slot} />}
      </div>
      {layer.kind === 'shader' && (
        <div className="camada-efeitos">
          {PRESETS.map((p) => (
            <button
              key={p.id}
              title={p.name}
              aria-pressed={p.id === layer.preset}
              className={p.id === layer.preset ? 'mini mini-ativo' : 'mini'}
              onClick={() => (base ? setPreset(p.id) : updateLayer(layer.id, { preset: p.id }))}
            >
              <img
                src={thumbnailUrl(p.id)}
                alt=""
                loading="lazy"
                onError={(e) => (e.currentTarget.style.display = 'none')}
              />
              <span aria-hidden>{p.icon}</span>
            </button>
          ))}
        </div>
      )}
      {layer.kind !== 'shader' && <MediaControls layer={layer} />}
      <div className="camada-mistura">
        <label>
          Blend{' '}
          <select value={layer.blendMode} onChange={(e) => updateLayer(layer.id, { blendMode: e.target.value })}>
            {BLEND_MODES.map((b) => (
              <option key={b.id} value={b.id}>
                {b.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          Opac{' '}
          <input
            type="range"
            min={0}
            max={1}
            step={0.01}
            value={layer.opacity}
            aria-label="Opac"
            onChange={(e) => updateLayer(layer.id, { opacity: Number(e.target.value) })}
          />
          <output>{Math.round(layer.opacity * 100)}%</output>
        </label>
      </div>
    </li>
  );
}

export function LayersPanel() {
  const layers = useStore((s) => s.layers);
  const addLayer = useStore((s) => s.addLayer);
  const addMediaLayer = useStore((s) => s.addMediaLayer);
  const fileRef = useRef<HTMLInputElement>(null);
  const full = layers.length >= MAX_LAYERS;
  const enabled = layers.filter((l) => l.enabled).length;
  const detalhes = usePanelDetails('camadas');

  const [importError, setImportError] = useState<string | null>(null);
  const importFile = async (file: File) => {
    setImportError(null);
    const get = useStore.getState;
    const err = await importMediaFile(file, {
      add: (...a) => addMediaLayer(...a),
      has: (url) => get().layers.some((l) => l.src === url),
      room: () => get().layers.length < MAX_LAYERS,
    });
    setImportError(err);
  };

  return (
    <details className="painel" data-painel="camadas" {...detalhes}>
      <PanelHeader id="camadas" title="Camadas" summary={`${enabled} de ${layers.length} ativas`} />
      <div className="painel-corpo">
        <p className="dica">
          Arraste pelo <span aria-hidden>⠿</span> para reordenar a mistura
        </p>
        <SortableLayers layers={layers} nome={layerName}>
          <ol className="camadas">
            {layers.map((l, i) => (
              <LayerCard key={l.id} layer={l} index={i} />
            ))}
          </ol>
        </SortableLayers>
        <div className="camadas-acoes">
          <button disabled={full} onClick={() => addLayer()}>
            Shader
          </button>
          <button
            disabled={full}
            title="Imagem, vídeo ou GIF (PNG transparente / WebM com alpha). Sem áudio."
            onClick={() => fileRef.current?.click()}
          >
            Mídia
          </button>
          <input
            ref={fileRef}
            type="file"
            accept="image/*,video/*"
            hidden
            onChange={(e) => {
              const f = e.target.files?.[0];
              if (f) void importFile(f);
              e.target.value = '';
            }}
          />
        </div>
        {importError && (
          <p role="alert" className="alerta">
            {importError}
          </p>
        )}
        <CameraBox />
        <span className="contagem">{`${layers.length}/${MAX_LAYERS} camadas`}</span>
      </div>
    </details>
  );
}
