// The desk's output keys (keystone, mapping switch, caption of the moment) in the snapshot, and
// the projection window applying them; phones and the desk leave them alone.
import { beforeEach, describe, expect, it } from 'vitest';
import { initialDeskState, useStore } from '../../store';
import { applyRemoteDocument } from '../applyDocument';
import { deskSnapshot } from '../snapshot';

const st = () => useStore.getState();
beforeEach(() => useStore.setState(initialDeskState()));

const MAPPED = { tl: [0.1, 0.1], tr: [0.9, 0], bl: [0, 1], br: [1, 0.8] };
const CAPTION = { text: 'boa noite', position: 'top', size: 0.05, color: '#ffee00' };

describe('desk output keys', () => {
  it('the snapshot carries the corners, the switch and the caption shown now', () => {
    st().setKeystone({ tl: [0.1, 0.1] });
    st().setKeystoneEnabled(true);
    expect(deskSnapshot(st(), true)).toMatchObject({
      keystone: { ...initialDeskState().keystone, tl: [0.1, 0.1] },
      keystoneEnabled: true,
      legenda: null,
    });
    useStore.setState({ captionEnabled: true, captionText: '   ' });
    expect(deskSnapshot(st(), true).legenda).toBeNull();
    useStore.setState({
      captionMode: 'lyrics',
      captionCues: [
        { time: 0, text: 'primeira' },
        { time: 4.5, text: 'segunda' },
      ],
      audioTime: 5,
      captionPosition: 'center',
    });
    expect(deskSnapshot(st(), true).legenda).toEqual({
      text: 'segunda',
      position: 'center',
      size: 0.07,
      color: '#ffffff',
    });
  });

  it('the projection window maps and captions like the desk', () => {
    applyRemoteDocument({ keystone: MAPPED, keystoneEnabled: true, legenda: CAPTION }, null, 'espelho');
    const s = st();
    expect([s.keystone, s.keystoneEnabled]).toEqual([MAPPED, true]);
    expect([s.captionEnabled, s.captionMode, s.captionText, s.captionPosition, s.captionSize, s.captionColor]).toEqual([
      true,
      'manual',
      'boa noite',
      'top',
      0.05,
      '#ffee00',
    ]);
    applyRemoteDocument({ keystone: MAPPED, keystoneEnabled: false, legenda: null }, null, 'espelho');
    expect([st().keystoneEnabled, st().captionEnabled, st().keystone]).toEqual([false, false, MAPPED]);
  });

  it.each<[string, Record<string, unknown>]>([
    ['without the keys (an older desk)', { preset: 'waves' }],
    [
      'a corner that is no pair of numbers',
      { keystone: { ...MAPPED, br: [1, 'x'] }, keystoneEnabled: 'sim', legenda: 'texto' },
    ],
    ['a missing corner', { keystone: { tl: [0, 0], tr: [1, 0], bl: [0, 1] } }],
    ['a corner that is not finite', { keystone: { ...MAPPED, tl: [null, 0.1] } }],
  ])('%s leaves the projection window as it was', (_n, doc) => {
    const before = st();
    applyRemoteDocument(doc, null, 'espelho');
    const s = st();
    expect([s.keystone, s.keystoneEnabled, s.captionEnabled, s.captionText]).toEqual([
      before.keystone,
      before.keystoneEnabled,
      before.captionEnabled,
      before.captionText,
    ]);
  });

  it('the desk does not take them back from the document', () => {
    applyRemoteDocument({ keystone: MAPPED, keystoneEnabled: true, legenda: CAPTION }, null, 'mesa');
    const s = st();
    expect([s.keystone, s.keystoneEnabled, s.captionEnabled]).toEqual([initialDeskState().keystone, false, false]);
  });
});
