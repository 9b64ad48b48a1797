import { useState } from 'react';
import { PRESETS, thumbnailUrl } from '../../model/catalog';
import { BLEND_MODES, MAX_LAYERS } from '../../model/layers';
import { COLOR_PALETTES } from '../../model/params';
import { lista, numero, objeto, texto, type Doc, type Remoto } from '../context';
import { Thumbnail } from '../Thumbnail';
import { Fader, Pedal, Placa } from '../parts';

interface CamadaResumo {
  id: string;
  kind: string;
  preset: string;
  enabled: boolean;
  opacity: number;
  blendMode: string;
  nome?: string;
}

export const PARAMETROS: readonly { key: string; rotulo: string; min: number; max: number; passo: number }[] = [
  { key: 'intensity', rotulo: 'Intensidade', min: 0, max: 1, passo: 0.01 },
  { key: 'speed', rotulo: 'Velocidade', min: 0, max: 2, passo: 0.01 },
  { key: 'hue', rotulo: 'Matiz', min: 0, max: 1, passo: 0.01 },
  { key: 'reactivity', rotulo: 'Reatividade', min: 0, max: 1, passo: 0.01 },
  { key: 'zoom', rotulo: 'Zoom', min: 0.5, max: 3, passo: 0.01 },
  { key: 'warp', rotulo: 'Distorção', min: 0, max: 1, passo: 0.01 },
  { key: 'complexity', rotulo: 'Complexidade', min: 0, max: 1, passo: 0.01 },
  { key: 'kaleido', rotulo: 'Simetria', min: 0, max: 32, passo: 1 },
  { key: 'saturation', rotulo: 'Saturação', min: 0, max: 2, passo: 0.01 },
  { key: 'contrast', rotulo: 'Contraste', min: 0, max: 2, passo: 0.01 },
  { key: 'exposure', rotulo: 'Brilho', min: 0.25, max: 4, passo: 0.01 },
];

const NOME_DO_TIPO: Record<string, string> = { camera: 'Câmera', video: 'Vídeo', image: 'Imagem' };

export function nomeDoEfeito(id: unknown): string {
  return PRESETS.find((p) => p.id === id)?.name ?? (typeof id === 'string' ? id : '');
}

function nomeDaCamada(c: CamadaResumo): string {
  if (c.kind === 'shader') return nomeDoEfeito(c.preset);
  return texto(c.nome) || NOME_DO_TIPO[c.kind] || 'Imagem';
}

export function camadasDe(doc: Doc): CamadaResumo[] {
  return lista<CamadaResumo>(doc.camadas).filter((c) => typeof c.id === 'string');
}

export function Visual({ r }: { r: Remoto }) {
  const [selecionada, setSelecionada] = useState<string | null>(null);
  const camadas = camadasDe(r.doc);
  const idx = Math.max(
    0,
    camadas.findIndex((c) => c.id === selecionada),
  );
  const sel = camadas[idx] as CamadaResumo | undefined;
  const params = objeto(r.doc.params);
  const temParams = r.doc.params !== undefined && r.doc.params !== null;

  const comCamada = (id: string, mudar: Partial<CamadaResumo>) =>
    camadas.map((c) => (c.id === id ? { ...c, ...mudar } : c));

  function escolherEfeito(id: string) {
    if (!sel || idx === 0) {
      const patch: Record<string, unknown> = { preset: id };
      if (sel) patch.camadas = comCamada(sel.id, { preset: id });
      r.mudar(patch);
    } else {
      r.mudar({ camadas: comCamada(sel.id, { preset: id }) });
    }
  }
  const efeitoAtual = !sel || idx === 0 ? r.doc.preset : sel.preset;

  return (
    <>
      {camadas.length > 0 && (
        <Placa titulo="Camadas">
          <ul className="camadas">
            {camadas.map((c, i) => {
              const nome = nomeDaCamada(c);
              return (
                <li key={c.id} className="camada">
                  <Pedal
                    variante="ciano"
                    className="pedal-camada"
                    aceso={i === idx}
                    onClick={() => setSelecionada(c.id)}
                  >
                    <Thumbnail src={c.kind === 'shader' ? thumbnailUrl(c.preset) : undefined} icone="📷" />
                    <span className="camada-nome">{nome}</span>
                    <span className="camada-pos">{i === 0 ? 'base' : i + 1}</span>
                  </Pedal>
                  <Pedal
                    className="pedal-chave"
                    aceso={c.enabled !== false}
                    rotuloAcessivel={`${nome}: ${c.enabled !== false ? 'no ar' : 'desligada'}`}
                    onClick={() => r.mudar({ camadas: comCamada(c.id, { enabled: c.enabled === false }) })}
                  >
                    {c.enabled !== false ? 'On' : 'Off'}
                  </Pedal>
                </li>
              );
            })}
          </ul>
          {camadas.length < MAX_LAYERS ? (
            <Pedal estado={r.estado('camada-adicionar')} onClick={() => r.comando('camada-adicionar')}>
              Camada
            </Pedal>
          ) : (
            <p className="nota">{`${MAX_LAYERS} de ${MAX_LAYERS} — pilha cheia`}</p>
          )}
        </Placa>
      )}

      {sel && (
        <Placa titulo={idx === 0 ? 'Camada base' : `Camada ${idx + 1}`}>
          <Fader
            rotulo="Opacidade"
            valor={numero(sel.opacity)}
            min={0}
            max={1}
            passo={0.01}
            casas={2}
            aoMudar={(v) => r.mudar({ camadas: comCamada(sel.id, { opacity: v }) }, true)}
          />
          <div className="grade grade-3">
            {BLEND_MODES.map((b) => (
              <Pedal
                key={b.id}
                aceso={sel.blendMode === b.id}
                onClick={() => r.mudar({ camadas: comCamada(sel.id, { blendMode: b.id }) })}
              >
                {b.name}
              </Pedal>
            ))}
          </div>
          {idx > 0 && (
            <div className="grade grade-3">
              <Pedal estado={r.estado('camada-subir', sel.id)} onClick={() => r.comando('camada-subir', sel.id)}>
                Subir
              </Pedal>
              <Pedal estado={r.estado('camada-descer', sel.id)} onClick={() => r.comando('camada-descer', sel.id)}>
                Descer
              </Pedal>
              <Pedal
                variante="perigo"
                estado={r.estado('camada-remover', sel.id)}
                onClick={() => r.comando('camada-remover', sel.id)}
              >
                Tirar
              </Pedal>
            </div>
          )}
        </Placa>
      )}

      {(!sel || sel.kind === 'shader') && (
        <Placa titulo={!sel || idx === 0 ? 'Efeito' : `Efeito da camada ${idx + 1}`}>
          <div className="grade grade-3 efeitos">
            {PRESETS.map((p) => (
              <Pedal
                key={p.id}
                className="pedal-efeito"
                aceso={efeitoAtual === p.id}
                onClick={() => escolherEfeito(p.id)}
              >
                <Thumbnail src={thumbnailUrl(p.id)} />
                <span>{p.name}</span>
              </Pedal>
            ))}
          </div>
        </Placa>
      )}

      <Placa titulo="Paleta">
        <div className="grade grade-2">
          {COLOR_PALETTES.map((p) => (
            <Pedal
              key={p.id}
              aceso={params.colorMode === p.id}
              onClick={() => r.mudar({ params: { colorMode: p.id } })}
            >
              <span className="amostra" style={{ background: p.swatch }} />
              <span>{p.name}</span>
            </Pedal>
          ))}
        </div>
      </Placa>

      {temParams && (
        <Placa titulo="Parâmetros">
          {PARAMETROS.map((p) => (
            <Fader
              key={p.key}
              rotulo={p.rotulo}
              valor={numero(params[p.key]) ?? 0}
              min={p.min}
              max={p.max}
              passo={p.passo}
              casas={p.key === 'kaleido' ? 0 : 2}
              aoMudar={(v) => r.mudar({ params: { [p.key]: v } }, true)}
            />
          ))}
        </Placa>
      )}
    </>
  );
}
