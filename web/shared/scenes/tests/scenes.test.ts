// Scene actions and the import rules, on the store itself (no page needed).
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDeskState, useStore } from '../../store';
import { sceneFileText } from '../sceneFile';

const st = () => useStore.getState();

// A storage that keeps texts, and can be told to refuse writes as a full one does.
function fakeStorage() {
  const data = new Map<string, string>();
  const storage = {
    full: false,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => {
      if (storage.full) throw new DOMException('quota', 'QuotaExceededError');
      data.set(k, v);
    },
    removeItem: (k: string) => void data.delete(k),
  };
  return storage;
}

let storage: ReturnType<typeof fakeStorage>;
beforeEach(() => {
  storage = fakeStorage();
  vi.stubGlobal('localStorage', storage);
  useStore.setState(initialDeskState());
});
afterEach(() => vi.unstubAllGlobals());

describe('saving', () => {
  it('names blank saves "Cena N", keeps 50 newest first, and persists', () => {
    for (let i = 0; i < 3; i++) st().saveShow(`s${i}`);
    st().saveShow('   ');
    expect(st().savedShows[0].name).toBe('Cena 4');
    expect(st().currentScene).toBe(st().savedShows[0].id);
    for (let i = 0; i < 47; i++) st().saveShow(`t${i}`);
    expect(st().savedShows).toHaveLength(50);
    expect(st().savedShows[49].name).toBe('s1'); // s0, the oldest, fell off
    expect(JSON.parse(storage.getItem('prismotron:saved-shows')!)).toHaveLength(50);
  });

  it('a refused write still changes the list and raises the warning until a write succeeds', () => {
    storage.full = true;
    st().saveShow('Perdida?');
    expect(st().savedShows.map((s) => s.name)).toEqual(['Perdida?']);
    expect(st().scenesNotStored).toBe(true);
    storage.full = false;
    st().deleteShow(st().savedShows[0].id);
    expect(st().scenesNotStored).toBe(false);
    expect(st().currentScene).toBeNull();
  });
});

describe('importing', () => {
  const scene = (over: Record<string, unknown> = {}): Record<string, unknown> => ({
    name: 'A',
    preset: 'waves',
    ...over,
  });
  const imported = (data: unknown) => [st().importShows(data), st().savedShows] as const;

  it.each([
    [
      'text params keep the default',
      { cenas: [scene({ params: { speed: '1', hue: Infinity, zoom: 2 } })] },
      (s: any) => [s.params.speed, s.params.hue, s.params.zoom],
      [1, 0.5, 2],
    ],
    ['blank name', [scene({ name: '  ' })], (s: any) => s.name, 'Cena importada'],
    [
      'long name and id are cut',
      [scene({ name: 'n'.repeat(80), id: 'i'.repeat(90) })],
      (s: any) => [s.name.length, s.id.length],
      [60, 64],
    ],
    [
      'at most four layers, opacity clamped, unknown blend normal',
      [scene({ layers: [...Array(6)].map(() => ({ kind: 'shader', preset: 'waves', opacity: -3, blendMode: 'x' })) })],
      (s: any) => s.layers.map((l: any) => [l.opacity, l.blendMode]),
      Array(4).fill([0, 'normal']),
    ],
    [
      'non-shader layers dropped, one layer of the preset when none is left',
      [scene({ layers: [{ kind: 'image', src: 'blob:x', id: 'i' }] })],
      (s: any) => s.layers.map((l: any) => [l.kind, l.preset]),
      [['shader', 'waves']],
    ],
    [
      'rack values of another type ignored',
      [scene({ analogRack: { enabled: 1, mix: 0.2, nope: 3 } })],
      (s: any) => [s.analogRack.enabled, s.analogRack.mix, 'nope' in s.analogRack],
      [false, 0.2, false],
    ],
  ])('%s', (_what, data, pick, expected) => {
    const [n, list] = imported(data);
    expect(n).toBe(1);
    expect(pick(list[0])).toEqual(expected);
  });

  it('replaces scenes with the same id, keeps the others after the imported ones, cuts to 50, leaves cenaAtual', () => {
    st().saveShow('velha');
    st().saveShow('fica');
    const [fica, velha] = st().savedShows;
    const n = st().importShows([scene({ id: velha.id, name: 'nova' }), scene({ id: 'x' })]);
    expect(n).toBe(2);
    expect(st().savedShows.map((s) => s.name)).toEqual(['nova', 'A', 'fica']);
    expect(st().currentScene).toBe(fica.id);
    const sixty = [...Array(60)].map((_, i) => scene({ id: `k${i}` }));
    expect(st().importShows({ cenas: sixty })).toBe(50);
    expect(st().savedShows.map((s) => s.id)).toEqual(sixty.slice(0, 50).map((s) => s.id));
  });

  it('an exported file imports back to the same text', () => {
    st().setPreset('waves');
    st().addLayer('glitch');
    st().saveShow('Um');
    st().addMediaLayer('image', 'blob:y', 'a.png', 4, 4);
    st().saveShow('Dois');
    const text = sceneFileText(st().savedShows);
    useStore.setState(initialDeskState());
    expect(st().importShows(JSON.parse(text))).toBe(2);
    expect(sceneFileText(st().savedShows)).toBe(text);
  });
});

describe('loading', () => {
  it('keeps only playable layers, and the current ones when none can play', () => {
    st().addMediaLayer('image', 'blob:held', 'a.png', 4, 4);
    st().saveShow('com imagem');
    const id = st().savedShows[0].id;
    useStore.setState({ layers: [st().layers[0]] }); // the image is gone from the page
    const current = st().layers;
    st().loadShow(id);
    expect(st().layers.map((l) => l.kind)).toEqual(['shader']);
    useStore.setState({
      savedShows: [{ ...st().savedShows[0], layers: [{ id: 'v', kind: 'image', src: 'blob:gone' } as any] }],
    });
    st().loadShow(id);
    expect(st().layers.map((l) => l.id)).toEqual(current.map((l) => l.id));
    expect(st().currentScene).toBe(id);
  });
});
