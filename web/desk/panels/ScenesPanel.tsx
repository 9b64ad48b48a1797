// "Biblioteca": the saved scenes — save, load, re-record, delete, export and import.
import { useRef, useState } from 'react';
import { exportScenes, importSceneFile } from '../../shared/scenes/sceneExport';
import { MAX_SCENE_NAME, type Scene } from '../../shared/scenes/sceneRecord';
import { useStore } from '../../shared/store';
import { presetById, thumbnailUrl } from '../../model/catalog';
import { ConfirmButton } from './ConfirmButton';
import { Panel } from './Panel';
import './scenes.css';

function summaryOf(scenes: Scene[], current: Scene | undefined): string {
  if (current) return `última solta: ${current.name}`;
  return scenes.length === 1 ? '1 cena — o visual de uma música' : `${scenes.length} cenas — o visual de cada música`;
}

function SceneEntry({ scene, current }: { scene: Scene; current: boolean }) {
  const loadShow = useStore((s) => s.loadShow);
  const deleteShow = useStore((s) => s.deleteShow);
  const n = scene.layers.length;
  return (
    <li className={current ? 'cena cena-atual' : 'cena'} data-cena={scene.id}>
      <button
        type="button"
        className="cena-soltar"
        title="Soltar esta cena"
        aria-current={current || undefined}
        onClick={() => loadShow(scene.id)}
      >
        <img
          className="cena-mini"
          src={thumbnailUrl(scene.preset)}
          alt=""
          width={36}
          height={36}
          onError={(e) => (e.currentTarget.style.visibility = 'hidden')}
        />
        <span className="cena-textos">
          <span className="cena-nome">{scene.name}</span>
          <span className="cena-detalhe">
            {presetById(scene.preset)?.name ?? scene.preset} · {n} {n > 1 ? 'camadas' : 'camada'}
          </span>
        </span>
      </button>
      <ConfirmButton label={`Excluir ${scene.name}`} className="cena-excluir" onConfirm={() => deleteShow(scene.id)}>
        ✕
      </ConfirmButton>
    </li>
  );
}

export function ScenesPanel() {
  const scenes = useStore((s) => s.savedShows);
  const currentId = useStore((s) => s.currentScene);
  const notStored = useStore((s) => s.scenesNotStored);
  const saveShow = useStore((s) => s.saveShow);
  const updateShow = useStore((s) => s.updateShow);
  const [name, setName] = useState('');
  const [status, setStatus] = useState('');
  const chooser = useRef<HTMLInputElement>(null);
  const current = currentId ? scenes.find((c) => c.id === currentId) : undefined;

  const save = () => {
    if (!name.trim()) return;
    saveShow(name);
    setName('');
  };

  return (
    <Panel id="shows" title="Biblioteca" summary={summaryOf(scenes, current)}>
      <div className="cenas-salvar">
        <input
          type="text"
          value={name}
          maxLength={MAX_SCENE_NAME}
          placeholder="Nome da música..."
          aria-label="Nome da cena"
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') save();
          }}
        />
        <button type="button" disabled={!name.trim()} onClick={save}>
          Salvar
        </button>
      </div>
      {notStored && (
        <p className="cenas-aviso" role="alert">
          Não consegui guardar as cenas neste computador: o que mudou some quando a mesa fechar. Exporte as cenas para
          não perdê-las.
        </p>
      )}
      {scenes.length === 0 ? (
        <div className="cenas-vazio">
          <p>Nenhuma cena ainda.</p>
          <p className="dica">
            Monte o visual de uma música — efeito, cores, camadas, FX — e salve com o nome dela. No show, é um toque pra
            soltar.
          </p>
        </div>
      ) : (
        <ul className="cenas">
          {scenes.map((c) => (
            <SceneEntry key={c.id} scene={c} current={c.id === currentId} />
          ))}
        </ul>
      )}
      {current && (
        <ConfirmButton
          label={`Regravar ${current.name} com o que está no ar`}
          className="cenas-regravar"
          onConfirm={() => updateShow(current.id)}
        >
          Regravar «{current.name}»
        </ConfirmButton>
      )}
      <div className="cenas-arquivo">
        <button
          type="button"
          title="Gera um arquivo com todas as cenas, pra levar a outra máquina"
          disabled={scenes.length === 0}
          onClick={() => void exportScenes().then(setStatus)}
        >
          Exportar
        </button>
        <button type="button" title="Traz as cenas de um arquivo exportado" onClick={() => chooser.current?.click()}>
          Importar
        </button>
        <input
          ref={chooser}
          type="file"
          accept="application/json,.json"
          hidden
          data-testid="importar-cenas"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = ''; // the same file can be chosen again
            if (!file) return;
            setStatus(''); // the line always shows this file's outcome, even when it repeats the last one
            void importSceneFile(file).then(setStatus);
          }}
        />
      </div>
      <p className="cenas-status" role="status" aria-live="polite">
        {status}
      </p>
    </Panel>
  );
}
