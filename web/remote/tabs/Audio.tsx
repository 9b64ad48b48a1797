import { LIVE_DWELL_MAX, LIVE_DWELL_MIN, SENSITIVITY_MAX, SENSITIVITY_MIN } from '../../shared/controlLimits';
import { lista, numero, objeto, texto, type Remoto } from '../contexto';
import { Fader, Pedal, Placa } from '../pecas';

const FONTES: readonly [string, string][] = [
  ['mic', 'Mic / interface'],
  ['file', 'Trilha'],
  ['demo', 'Demo'],
];

export function minutos(s: unknown): string {
  const n = Math.max(0, Math.floor(numero(s) ?? 0));
  return `${Math.floor(n / 60)}:${String(n % 60).padStart(2, '0')}`;
}

export function Audio({ r }: { r: Remoto }) {
  const d = r.doc;
  const audio = objeto(d.audio);
  const apps = lista<{ id: string; nome: string }>(audio.apps);
  const sistema = d.audioSource === 'system';
  const app = texto(audio.app) ?? '';
  const iniciado = d.audioStarted === true;
  return (
    <>
      <Placa titulo="Fonte">
        <div className="grade grade-3">
          {FONTES.map(([id, rotulo]) => (
            <Pedal key={id} aceso={d.audioSource === id} onClick={() => r.mudar({ audioSource: id })}>
              {rotulo}
            </Pedal>
          ))}
        </div>
        <Pedal variante={iniciado ? 'perigo' : 'normal'} onClick={() => r.mudar({ audioStarted: !iniciado })}>
          {iniciado ? 'Parar' : 'Iniciar'}
        </Pedal>
      </Placa>
      {audio.erro !== undefined && audio.erro !== null && (
        <Placa titulo="Som de programa bloqueado">
          <p className="nota">
            O computador não liberou a captura. No computador: abra o controle de volume do sistema, confira se o
            PRISMOTRON pode gravar o som dos programas e reabra o app.
          </p>
        </Placa>
      )}
      {apps.length > 0 && (
        <Placa titulo="Som de qual programa">
          <div className="grade grade-2">
            <Pedal
              aceso={sistema && !app}
              estado={r.estado('audio-app', '')}
              onClick={() => r.comando('audio-app', '')}
            >
              Tudo que toca no computador
            </Pedal>
            {apps.map((a) => (
              <Pedal
                key={a.id}
                aceso={sistema && app === a.id}
                estado={r.estado('audio-app', a.id)}
                onClick={() => r.comando('audio-app', a.id)}
              >
                {a.nome}
              </Pedal>
            ))}
          </div>
          <p className="nota">
            Se ficar tudo em zero, o computador ainda não liberou o som dos programas pro PRISMOTRON.
          </p>
        </Placa>
      )}
      {audio.demo === true && (
        <Placa titulo="Atenção">
          <p className="nota">
            A mesa está no gerador interno, não no microfone. A projeção anima, mas não está ouvindo o som da casa —
            libere o microfone no computador ou escolha outra fonte.
          </p>
        </Placa>
      )}
      {typeof audio.faixa === 'string' && (
        <Placa titulo="Trilha">
          <p className="faixa">{audio.faixa}</p>
          <Pedal estado={r.estado('trilha-play')} onClick={() => r.comando('trilha-play')}>
            {audio.tocando === true ? 'Pausar' : 'Tocar'}
          </Pedal>
          <p className="nota">
            {minutos(audio.tempo)} de {minutos(audio.duracao)}
          </p>
        </Placa>
      )}
      <Placa titulo="Sensibilidade">
        <Fader
          rotulo="Ganho do áudio"
          valor={numero(d.sensitivity)}
          min={SENSITIVITY_MIN}
          max={SENSITIVITY_MAX}
          passo={0.05}
          casas={2}
          aoMudar={(v) => r.mudar({ sensitivity: v }, true)}
        />
      </Placa>
      <Placa titulo="Modo ao vivo (VJ automático)">
        <Pedal aceso={d.liveMode === true} onClick={() => r.mudar({ liveMode: d.liveMode !== true })}>
          {d.liveMode === true ? 'Ligado — seguindo a banda' : 'Desligado'}
        </Pedal>
        {d.liveMode === true && (
          <Fader
            rotulo="Trocar no máx. a cada"
            valor={numero(d.liveDwellSec)}
            min={LIVE_DWELL_MIN}
            max={LIVE_DWELL_MAX}
            passo={5}
            casas={0}
            aoMudar={(v) => r.mudar({ liveDwellSec: v }, true)}
          />
        )}
      </Placa>
    </>
  );
}
