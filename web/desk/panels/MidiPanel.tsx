// "MIDI": the controller's connection, learning a mapping for one target, and the mappings.
import { MIDI_TARGETS, useStore } from '../../shared/store';
import { Panel } from './Panel';

function Connection() {
  const connected = useStore((s) => s.midiConnected);
  const name = useStore((s) => s.midiDeviceName);
  const refused = useStore((s) => s.midiRefused);
  if (refused)
    return (
      <p className="midi-estado midi-recusado">
        Acesso ao MIDI recusado. Libere o MIDI para esta página nas permissões do navegador e recarregue.
      </p>
    );
  if (!connected) return <p className="midi-estado">Aguardando controlador MIDI…</p>;
  return (
    <p className="midi-estado">
      Conectado: <strong className="sinal">{name}</strong>
    </p>
  );
}

function Learn() {
  const armed = useStore((s) => s.midiLearnTarget);
  const setLearn = useStore((s) => s.setMidiLearnTarget);
  const target = MIDI_TARGETS.find((t) => t.id === armed);
  return (
    <>
      <h3>Aprender mapeamento</h3>
      <p className="dica">Escolha um alvo e gire um knob/aperte um pad no seu controlador.</p>
      {armed === null ? (
        <div className="midi-alvos">
          {MIDI_TARGETS.map((t) => (
            <button key={t.id} onClick={() => setLearn(t.id)}>
              {t.label}
            </button>
          ))}
        </div>
      ) : (
        <div className="midi-armado">
          <span className="selo selo-no-ar">armado</span>
          <span>
            gire um knob para <strong>{target?.label ?? armed}</strong>
          </span>
          <button className="remover" aria-label="Cancelar aprendizado MIDI" onClick={() => setLearn(null)}>
            Cancelar
          </button>
        </div>
      )}
    </>
  );
}

function Mappings() {
  const mappings = useStore((s) => s.midiMappings);
  const remove = useStore((s) => s.removeMidiMapping);
  return (
    <>
      <h3>Mapeamentos ({mappings.length})</h3>
      {mappings.length === 0 ? (
        <p className="dica">Nenhum mapeamento ainda.</p>
      ) : (
        <ul className="midi-mapeamentos">
          {mappings.map((m, i) => (
            <li key={`${m.target}-${m.channel}-${m.cc}`}>
              <span className="midi-controle">
                CH{m.channel + 1} · CC{m.cc}
              </span>
              <span className="midi-alvo">→ {m.label}</span>
              <button className="remover" aria-label={`Apagar mapeamento ${m.label}`} onClick={() => remove(i)}>
                ✕
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export function MidiPanel() {
  const supported = useStore((s) => s.midiSupported);
  return (
    <Panel id="midi" title="MIDI" summary="mapear controlador — uma vez por rig">
      {supported ? (
        <>
          <Connection />
          <Learn />
          <Mappings />
        </>
      ) : (
        <p className="dica">
          Seu navegador não suporta Web MIDI. Use Chrome/Edge no desktop para controlar os visuais com um controlador
          MIDI físico.
        </p>
      )}
    </Panel>
  );
}
