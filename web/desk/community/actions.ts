// What the "Comunidade" panel does with the store: fetch the list, publish the current look,
// like one, and load one onto the desk.
import { create } from 'zustand';
import { insideProgram } from '../../bridge/native';
import { useStore } from '../../shared/store';
import { curtirVisual, listarVisuais, publicarVisual } from './service';
import type { VisualCompartilhado } from './sharedLook';

// Whether a shared-looks service answers here: never asked inside the program, which serves no
// such routes; in a browser, known after the first list request.
export const useServicoComunidade = create<{ disponivel: boolean | null }>()(() => ({
  disponivel: insideProgram() ? false : null,
}));

export const visuaisDaComunidade = () => useStore.getState().community as VisualCompartilhado[];

export async function carregarComunidade(): Promise<void> {
  if (insideProgram()) return;
  const s = useStore.getState();
  s.setCommunityLoading(true);
  try {
    const lista = await listarVisuais();
    if (lista) useStore.getState().setCommunity(lista);
    useServicoComunidade.setState({ disponivel: lista !== null });
  } finally {
    useStore.getState().setCommunityLoading(false);
  }
}

export async function publicarVisualAtual(nome: string, autor: string): Promise<string | null> {
  const s = useStore.getState();
  const erro = await publicarVisual({
    name: nome.trim() || 'Visual sem nome',
    author: autor.trim() || 'Anônimo',
    preset: s.preset,
    params: s.params,
    keystone: s.keystone,
    layers: s.layers.filter((l) => l.kind === 'shader'),
  });
  if (erro === null) void carregarComunidade();
  return erro;
}

export async function curtir(id: string): Promise<void> {
  const likes = await curtirVisual(id);
  if (likes === null) return;
  const s = useStore.getState();
  s.setCommunity(visuaisDaComunidade().map((v) => (v.id === id ? { ...v, likes } : v)));
}

export function carregarVisual(v: VisualCompartilhado): void {
  const s = useStore.getState();
  if (v.preset) s.setPreset(v.preset);
  s.setParams(v.params);
  s.setKeystone(v.keystone);
  if (v.layers.length > 0) s.setLayers(v.layers.map((l) => ({ ...l })));
}
