// Desk store rules: layers, dwell clamp, setters that must not clamp, immutable updates.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ANALOG_DEFAULTS, ANALOG_PRESETS, initialDeskState, MAX_LAYERS, PRESETS, useStore } from '..';

const st = () => useStore.getState();
const ids = () => st().layers.map((l) => l.id);

beforeEach(() => useStore.setState(initialDeskState()));
afterEach(() => vi.restoreAllMocks());

describe('layers', () => {
  it('starts with one shader layer running fractal, normal at full opacity', () => {
    expect(st().preset).toBe('fractal');
    expect(st().layers).toEqual([
      expect.objectContaining({ kind: 'shader', preset: 'fractal', enabled: true, opacity: 1, blendMode: 'normal' }),
    ]);
    expect(st().layers[0].id).toMatch(/^\d+-[0-9a-z]{5}$/);
  });

  it('adds screen/0.8 layers running the catalogue entry at the layer count, and refuses a fifth', () => {
    st().addLayer();
    st().addLayer('glitch');
    st().addLayer();
    expect(st().layers.map((l) => [l.preset, l.blendMode, l.opacity])).toEqual([
      ['fractal', 'normal', 1],
      [PRESETS[1].id, 'screen', 0.8],
      ['glitch', 'screen', 0.8],
      [PRESETS[3].id, 'screen', 0.8],
    ]);
    const before = st().layers;
    st().addLayer();
    st().addCameraLayer();
    st().addMediaLayer('image', 'blob:x', 'a.png', 10, 10);
    expect(st().layers).toBe(before);
    expect(st().layers).toHaveLength(MAX_LAYERS);
  });

  it('an empty list gets a normal layer at full opacity', () => {
    useStore.setState({ layers: [] });
    st().addLayer();
    expect(st().layers[0]).toMatchObject({ preset: PRESETS[0].id, blendMode: 'normal', opacity: 1 });
  });

  it('refuses to remove the last layer and removes others', () => {
    const only = st().layers;
    st().removeLayer(only[0].id);
    expect(st().layers).toBe(only);
    st().addLayer();
    const second = st().layers[1].id;
    st().removeLayer(second);
    expect(ids()).toEqual([only[0].id]);
  });

  it('reorders among layers 1 and up, never moving the base', () => {
    st().addLayer('waves');
    st().addLayer('glitch');
    st().addLayer('particles');
    const [b, l1, l2, l3] = ids();
    st().reorderLayers(l3, l1);
    expect(ids()).toEqual([b, l3, l1, l2]);
    for (const [moved, target] of [
      [b, l2],
      [l2, b],
      [l2, l2],
      ['nope', l1],
    ]) {
      const before = st().layers;
      st().reorderLayers(moved, target);
      expect(st().layers, `${moved} → ${target}`).toBe(before);
    }
  });

  it('setPreset also changes layer 0 (whatever its kind); applyPresetToBase does not', () => {
    st().setPreset('waves');
    expect([st().preset, st().layers[0].preset]).toEqual(['waves', 'waves']);
    st().applyPresetToBase('glitch');
    expect([st().preset, st().layers[0].preset]).toEqual(['glitch', 'waves']);
  });

  it('allows one camera layer at most', () => {
    st().addCameraLayer();
    st().addCameraLayer();
    expect(st().layers.filter((l) => l.kind === 'camera')).toHaveLength(1);
  });

  it('replaces changed lists and records with new objects', () => {
    const { layers, params, analogRack } = st();
    st().updateLayer(layers[0].id, { opacity: 0.3 });
    expect(st().layers).not.toBe(layers);
    expect(layers[0].opacity).toBe(1);
    st().setParam('zoom', 2);
    expect(st().params).not.toBe(params);
    expect(params.zoom).toBe(1);
    st().setAnalogParam('mix', 0.5);
    expect(st().analogRack).not.toBe(analogRack);
  });
});

describe('setters', () => {
  it.each([
    [2, 5],
    [500, 120],
    [30, 30],
  ])('setLiveDwellSec(%s) stores %s', (n, want) => {
    st().setLiveDwellSec(n);
    expect(st().liveDwellSec).toBe(want);
  });

  it('parameter setters store out-of-range values unchanged', () => {
    st().setParams({ zoom: 99, intensity: -3 });
    expect(st().params).toMatchObject({ zoom: 99, intensity: -3, speed: 1 });
  });

  it('setLiveMode clears the live status', () => {
    st().setLiveStatus({ x: 1 });
    st().setLiveMode(true);
    expect([st().liveMode, st().liveStatus]).toEqual([true, null]);
  });

  it('rack looks replace the record; unknown looks and reset behave', () => {
    st().applyAnalogPreset('tape-glitch');
    expect(st().analogRack).toEqual(ANALOG_PRESETS.find((l) => l.id === 'tape-glitch')!.params);
    expect(st().analogRack).toMatchObject({
      enabled: true,
      crtEnabled: true,
      crtIntensity: 0.8,
      dirtyAmount: 0.4,
      mix: 1,
    });
    const before = st().analogRack;
    st().applyAnalogPreset('no-such-look');
    expect(st().analogRack).toBe(before);
    st().toggleFeedbackFreeze();
    expect(st().analogRack.feedbackFreeze).toBe(true);
    st().resetAnalog();
    expect(st().analogRack).toEqual(ANALOG_DEFAULTS);
  });

  it('setAudioFile makes the source "file" and resets the progress', () => {
    st().setAudioProgress(12, 100, true);
    st().setAudioFile('a.mp3', 'blob:a');
    expect(st()).toMatchObject({
      audioFileName: 'a.mp3',
      audioFileUrl: 'blob:a',
      audioSource: 'file',
      audioTime: 0,
      audioDuration: 0,
      audioPlaying: false,
    });
  });

  it('object URLs are released by the action that drops them, and only then', () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    st().setAudioFile('a.mp3', 'blob:a');
    st().setAudioFile('a.mp3', 'blob:a'); // same file again: kept
    expect(revoke).not.toHaveBeenCalled();
    st().setAudioFile('b.mp3', 'blob:b');
    expect(revoke.mock.calls).toEqual([['blob:a']]);
    st().clearAudioFile();
    expect(revoke.mock.calls).toEqual([['blob:a'], ['blob:b']]);
    expect(st()).toMatchObject({ audioFileName: null, audioFileUrl: null });

    st().addMediaLayer('video', 'blob:v', 'v.webm', 640, 360);
    st().removeLayer(st().layers[1].id);
    expect(revoke.mock.calls[revoke.mock.calls.length - 1]).toEqual(['blob:v']);
  });
});
