// The twelve looks: the active-look mark recognises a look key by key, and the settled rack
// of each look is what the passes draw from.
import { describe, expect, it } from 'vitest';
import { activeLook, ANALOG_DEFAULTS, ANALOG_PRESETS, type AnalogRack } from '../../../model/analogRack';
import { useStore } from '../../../shared/store';
import { settledRack, SmoothedRack } from '../glide';

const KEYS = Object.keys(ANALOG_DEFAULTS) as (keyof AnalogRack)[];
const nudge = (v: unknown) => (typeof v === 'number' ? v + 0.01 : typeof v === 'boolean' ? !v : `${v}-x`);

describe('looks', () => {
  it.each(ANALOG_PRESETS.map((l) => [l.id]))('%s is applied whole and recognised until any key changes', (id) => {
    const s = useStore.getState();
    s.resetAnalog();
    s.applyAnalogPreset(id);
    const rack = useStore.getState().analogRack;
    expect(activeLook(rack)?.id).toBe(id);
    for (const k of KEYS) expect(activeLook({ ...rack, [k]: nudge(rack[k]) })?.id ?? null, k).not.toBe(id);
    expect(activeLook({ ...rack, enabled: false })).toBeNull();
  });

  it('an unknown look id changes nothing', () => {
    const s = useStore.getState();
    s.applyAnalogPreset('super8');
    const before = useStore.getState().analogRack;
    s.applyAnalogPreset('nenhum');
    expect(useStore.getState().analogRack).toBe(before);
  });

  it('gliding from one look to another ends on the second look, with its switches at once', () => {
    const [a, b] = [ANALOG_PRESETS[1].params, ANALOG_PRESETS[0].params];
    const s = new SmoothedRack(a);
    s.step(b, { dt: 0.016 });
    let c = s.snapshot();
    // booleans and the mixer's mode and source switch at once; numbers are on their way
    expect([c.mixerEnabled, c.mixerSourceB, c.feedbackEnabled]).toEqual([true, 'camera', true]);
    expect(c.feedbackAmount).toBeGreaterThan(0);
    expect(c.feedbackAmount).toBeLessThan(b.feedbackAmount);
    for (let i = 0; i < 400; i++) s.step(b, { dt: 0.016 });
    c = s.snapshot();
    expect(c).toEqual(settledRack(b));
    // the dirty module of the first look faded out and left the chain
    expect([c.dirtyEnabled, c.dirtyAmount]).toEqual([false, 0]);
  });
});
