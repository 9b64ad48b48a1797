// Mounts one renderer on a canvas and keeps it in step with the desk store.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useStore } from '../shared/store';
import { AudioOverlay, useAudioEngine } from './AudioWiring';
import { attachPageCut } from './pageCut';
import { engineHolder } from '../visual/engineHolder';
import { captionFor, sameCaption } from '../model/captionText';
import { useRenderStats } from '../visual/renderStats';
import { renderHeightFor } from '../model/sizing';
import { VisualEngine } from '../visual/VisualEngine';

export interface VisualCanvasProps {
  /** On the stage: no rounded border, fills the viewport. */
  stage?: boolean;
  /** The "connect the microphone" box while audio is off; never on the projector. */
  audioOverlay?: boolean;
  /** Drawn over the picture outside its clip, never on the stage (the desk's keystone handles). */
  handles?: ReactNode;
}

export function VisualCanvas({ stage = false, audioOverlay = !stage, handles }: VisualCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const engineRef = useRef<VisualEngine | null>(null);
  // A lost context that never came back: the next generation is a new canvas and renderer.
  const [generation, setGeneration] = useState(0);
  // Each audio frame goes to this renderer, the store's level display and the live director.
  useAudioEngine(() => engineRef.current);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    let engine: VisualEngine;
    try {
      engine = new VisualEngine(canvas);
    } catch (e) {
      console.error('[visual] renderer indisponível:', e instanceof Error ? e.message : e);
      return;
    }
    engineRef.current = engine;
    engineHolder.set(engine);
    engine.onContextGiveUp = () => setGeneration((g) => g + 1);
    engine.onStats = (st) => useRenderStats.setState({ fps: st.fps, scale: st.scale, adaptive: st.adaptive });

    const s = useStore.getState();
    engine.setLayers(s.layers);
    engine.setParams(s.params);
    engine.setAnalogConfig(s.analogRack);
    engine.setKeystone(s.keystone);
    engine.setKeystoneEnabled(s.keystoneEnabled);
    engine.setRenderHeight(renderHeightFor(s.renderRes));
    engine.setAdaptive(s.adaptiveResolution);
    // The caption goes to the renderer only when its text or look changes, not per audio tick.
    let caption = captionFor(s);
    engine.setCaption(caption);
    engine.start();
    const detachCut = attachPageCut(useStore, (terms) => engine.setTransicao(terms));

    // Forward every change of what the renderer draws from.
    const unsubscribe = useStore.subscribe((next, prev) => {
      const c = captionFor(next);
      if (!sameCaption(c, caption)) engine.setCaption((caption = c));
      if (next.layers !== prev.layers) engine.setLayers(next.layers);
      if (next.params !== prev.params) engine.setParams(next.params);
      if (next.analogRack !== prev.analogRack) engine.setAnalogConfig(next.analogRack);
      if (next.renderRes !== prev.renderRes) engine.setRenderHeight(renderHeightFor(next.renderRes));
      if (next.adaptiveResolution !== prev.adaptiveResolution) engine.setAdaptive(next.adaptiveResolution);
      if (next.keystone !== prev.keystone) engine.setKeystone(next.keystone);
      if (next.keystoneEnabled !== prev.keystoneEnabled) engine.setKeystoneEnabled(next.keystoneEnabled);
      if (next.feedbackResets !== prev.feedbackResets) engine.resetFeedback();
    });

    return () => {
      detachCut();
      unsubscribe();
      engine.onStats = null;
      engine.onContextGiveUp = null;
      engineHolder.clear(engine);
      engine.dispose();
      engineRef.current = null;
    };
  }, [generation]);

  return (
    <div
      className={stage ? 'visual-canvas visual-canvas--stage' : 'visual-canvas'}
      style={{ position: 'relative', width: '100%', height: '100%' }}
    >
      <div
        style={{
          position: 'absolute',
          inset: 0,
          background: '#000',
          borderRadius: stage ? 0 : 12,
          border: stage ? 'none' : '1px solid #ffffff22',
          overflow: 'hidden',
        }}
      >
        {/* Out of the flow: the drawing buffer's own size must never feed back into the layout. */}
        <canvas
          key={generation}
          ref={canvasRef}
          data-testid="visual-canvas"
          style={{ position: 'absolute', inset: 0, display: 'block', width: '100%', height: '100%' }}
        />
        {audioOverlay && <AudioOverlay />}
      </div>
      {/* The corner handles belong to the desk's page, never to the projected picture; they sit
          outside the rounded clip so a handle on a corner of the frame stays whole. */}
      {!stage && handles && <div style={{ position: 'absolute', inset: 1, pointerEvents: 'none' }}>{handles}</div>}
    </div>
  );
}
