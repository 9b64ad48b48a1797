import { lista, objeto, texto, type Remoto } from '../context';
import { CameraPanel } from '../camera/CameraPanel';
import { Pedal, Placa } from '../parts';
import { ChaveDoRack, FaderDoRackCtl } from './Rack';
import { grupo } from './rackFaders';

export function Camera({ r }: { r: Remoto }) {
  const d = r.doc;
  const atual = texto(d.cameraAtual);
  const cameras = lista<{ id: string; nome: string }>(d.cameras).filter((c) => typeof c.id === 'string');
  const fonteB = objeto(d.rack).mixerSourceB;
  return (
    <>
      <CameraPanel r={r} />
      <Placa titulo="Câmera do computador">
        <p className="nota">
          Liga a câmera do computador e joga na projeção como camada. Na primeira vez, o navegador do computador pede
          permissão — depois disso, dá pra ligar daqui.
        </p>
        <div className="grade grade-2">
          <Pedal
            aceso={d.cameraLigada === true && atual !== 'celular'}
            estado={r.estado('camera-ligar')}
            onClick={() => r.comando('camera-ligar')}
          >
            Ligar
          </Pedal>
          <Pedal variante="perigo" estado={r.estado('camera-desligar')} onClick={() => r.comando('camera-desligar')}>
            Desligar
          </Pedal>
        </div>
      </Placa>
      <Placa titulo="Qual câmera">
        <p className="nota">
          Webcam, capturadora HDMI, o que estiver ligado no computador. Os nomes só aparecem depois que a câmera foi
          autorizada lá uma vez.
        </p>
        <Pedal estado={r.estado('camera-listar')} onClick={() => r.comando('camera-listar')}>
          Buscar câmeras
        </Pedal>
        <div className="grade grade-1">
          {cameras.map((c) => (
            <Pedal
              key={c.id}
              aceso={c.id === atual}
              estado={r.estado('camera-ligar', c.id)}
              onClick={() => r.comando('camera-ligar', c.id)}
            >
              {typeof c.nome === 'string' ? c.nome : c.id}
            </Pedal>
          ))}
        </div>
      </Placa>
      <Placa titulo="Câmera com feedback">
        <p className="nota">
          O feedback repete o frame anterior em cima do atual — é o efeito de rastro infinito apontando a câmera pra
          própria projeção.
        </p>
        <Pedal estado={r.estado('camera-com-feedback')} onClick={() => r.comando('camera-com-feedback')}>
          Câmera + feedback
        </Pedal>
        <div className="grade grade-2">
          <ChaveDoRack r={r} k="feedbackEnabled" rotulo="Feedback" />
          <ChaveDoRack r={r} k="feedbackFreeze" rotulo="Congelar" />
        </div>
        {grupo('Feedback').map((f) => (
          <FaderDoRackCtl key={f.key} r={r} f={f} />
        ))}
        <Pedal estado={r.estado('feedback-limpar')} onClick={() => r.comando('feedback-limpar')}>
          Limpar rastro
        </Pedal>
      </Placa>
      <Placa titulo="Mixer A/B (câmera como fonte B)">
        <div className="grade grade-2">
          <ChaveDoRack r={r} k="mixerEnabled" rotulo="Mixer" />
          <Pedal
            aceso={fonteB === 'camera'}
            onClick={() => r.mudar({ rack: { mixerSourceB: fonteB === 'camera' ? 'none' : 'camera' } })}
          >
            Fonte B: câmera
          </Pedal>
        </div>
        {grupo('Mixer A/B').map((f) => (
          <FaderDoRackCtl key={f.key} r={r} f={f} />
        ))}
      </Placa>
    </>
  );
}
