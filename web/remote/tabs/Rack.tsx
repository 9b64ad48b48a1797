import { ANALOG_PRESETS } from '../../model/analogRack';
import { numero, objeto, texto, type Remoto } from '../context';
import { Fader, Pedal, Placa } from '../parts';
import { casasDoFader, GRUPOS, MODULOS, type FaderDoRack } from './rackFaders';

export function FaderDoRackCtl({ r, f }: { r: Remoto; f: FaderDoRack }) {
  const rack = objeto(r.doc.rack);
  return (
    <Fader
      rotulo={f.rotulo}
      valor={numero(rack[f.key])}
      min={f.min}
      max={f.max}
      passo={f.passo}
      casas={casasDoFader(f.passo)}
      aoMudar={(v) => r.mudar({ rack: { [f.key]: v } }, true)}
    />
  );
}

export function ChaveDoRack({ r, k, rotulo }: { r: Remoto; k: string; rotulo: string }) {
  const ligado = objeto(r.doc.rack)[k] === true;
  return (
    <Pedal aceso={ligado} onClick={() => r.mudar({ rack: { [k]: !ligado } })}>
      {rotulo}
    </Pedal>
  );
}

export function Rack({ r }: { r: Remoto }) {
  const look = texto(r.doc.lookAtivo);
  return (
    <>
      <Placa titulo="Looks de um toque">
        <div className="grade grade-2">
          {ANALOG_PRESETS.slice(0, 12).map((l) => (
            <Pedal
              key={l.id}
              aceso={l.id === look}
              estado={r.estado('look', l.id)}
              onClick={() => r.comando('look', l.id)}
            >
              <span className="chip">{l.chip}</span>
              <span>{l.name}</span>
            </Pedal>
          ))}
        </div>
      </Placa>
      <Placa titulo="Módulos">
        <div className="grade grade-2">
          {MODULOS.map((m) => (
            <ChaveDoRack key={m.key} r={r} k={m.key} rotulo={m.rotulo} />
          ))}
          <Pedal estado={r.estado('feedback-limpar')} onClick={() => r.comando('feedback-limpar')}>
            Limpar rastro
          </Pedal>
          <Pedal variante="perigo" estado={r.estado('rack-zerar')} onClick={() => r.comando('rack-zerar')}>
            Zerar FX
          </Pedal>
        </div>
      </Placa>
      {GRUPOS.map((g) => (
        <Placa key={g.titulo} titulo={g.titulo}>
          {g.faders.map((f) => (
            <FaderDoRackCtl key={f.key} r={r} f={f} />
          ))}
        </Placa>
      ))}
    </>
  );
}
