import { useState } from 'react';
import { thumbnailUrl } from '../../model/catalog';
import { lista, texto, type Remoto } from '../context';
import { Thumbnail } from '../Thumbnail';
import { Pedal, Placa } from '../parts';

interface CenaResumo {
  id: string;
  nome: string;
  preset: string;
}

export function ScenesTab({ r }: { r: Remoto }) {
  const [nome, setNome] = useState('');
  const cenas = lista<CenaResumo>(r.doc.cenas).filter((c) => typeof c.id === 'string');
  const ativa = texto(r.doc.cenaAtiva);
  function guardar() {
    const n = nome.trim();
    if (!n) return;
    r.comando('cena-salvar', n);
    setNome('');
  }
  return (
    <>
      <Placa titulo="Cenas">
        {cenas.length === 0 ? (
          <p className="nota">
            Nenhuma cena na biblioteca do palco. Monte o visual de uma música — na aba Visual ou no computador — e
            guarde aqui embaixo com o nome dela. No show, é um toque pra soltar.
          </p>
        ) : (
          <div className="grade grade-2">
            {cenas.map((c) => (
              <Pedal
                key={c.id}
                className="pedal-cena"
                aceso={c.id === ativa}
                estado={r.estado('cena', c.id)}
                onClick={() => r.comando('cena', c.id)}
              >
                <Thumbnail src={typeof c.preset === 'string' ? thumbnailUrl(c.preset) : undefined} />
                <span>{typeof c.nome === 'string' ? c.nome : c.id}</span>
              </Pedal>
            ))}
          </div>
        )}
      </Placa>
      <Placa titulo="Guardar o que está no ar">
        <p className="nota">Vira uma cena nova com efeito, camadas, cores e FX de agora.</p>
        <form
          className="linha-campo"
          onSubmit={(e) => {
            e.preventDefault();
            guardar();
          }}
        >
          <input
            className="campo"
            value={nome}
            maxLength={60}
            placeholder="nome da música"
            aria-label="Nome da cena"
            enterKeyHint="done"
            onChange={(e) => setNome(e.target.value)}
          />
          <Pedal onClick={guardar} estado={r.estadoQueComeca('cena-salvar:')} className="pedal-enviar">
            Guardar cena
          </Pedal>
        </form>
      </Placa>
    </>
  );
}
