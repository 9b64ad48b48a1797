import type { Remoto } from '../context';
import { Pedal, Placa } from '../parts';

const RESOLUCOES: readonly [string, string][] = [
  ['auto', 'Auto'],
  ['1080', '1080'],
  ['1440', '1440'],
  ['2160', '4K'],
];

export function ProjectionTab({ r }: { r: Remoto }) {
  const d = r.doc;
  return (
    <>
      <Placa titulo="Projeção">
        <div className="grade grade-2">
          <Pedal estado={r.estado('palco-entrar')} onClick={() => r.comando('palco-entrar')}>
            Tela cheia
          </Pedal>
          <Pedal estado={r.estado('palco-sair')} onClick={() => r.comando('palco-sair')}>
            Sair
          </Pedal>
        </div>
        <Pedal estado={r.estado('projecao-abrir')} onClick={() => r.comando('projecao-abrir')}>
          Abrir janela de projeção
        </Pedal>
      </Placa>
      <Placa titulo="Qualidade de saída">
        <div className="grade grade-4">
          {RESOLUCOES.map(([id, rotulo]) => (
            <Pedal key={id} aceso={d.renderRes === id} onClick={() => r.mudar({ renderRes: id })}>
              {rotulo}
            </Pedal>
          ))}
        </div>
      </Placa>
      <Placa titulo="Transição entre efeitos">
        <Pedal aceso={d.transicaoCorte === true} onClick={() => r.mudar({ transicaoCorte: d.transicaoCorte !== true })}>
          {d.transicaoCorte === true ? 'Coreografada' : 'Corte seco'}
        </Pedal>
      </Placa>
      {r.chave && (
        <p className="chave-do-palco">
          chave do palco: <code>{r.chave}</code>
        </p>
      )}
    </>
  );
}
