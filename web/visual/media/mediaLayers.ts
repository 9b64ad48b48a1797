// The renderer's media side: one resource per image, video or camera layer, kept in step with
// the layer list, and the media pass that draws a layer into its target.
import type { Layer } from '../../model/layers';
import { cameraHolder } from './cameraHolder';
import { MediaPass } from './mediaPass';
import { MediaResource, type MediaKind } from './mediaResource';

const isMedia = (l: Layer): l is Layer & { kind: MediaKind; src: string } =>
  l.kind !== 'shader' && typeof l.src === 'string' && l.src !== '';

export class MediaLayers {
  private pass: MediaPass;
  private readonly byId = new Map<string, MediaResource>();
  /** The same resources as a plain list, walked by the frame loop without allocating. */
  private list: MediaResource[] = [];
  private readonly unlisten: () => void;

  constructor(private readonly gl: WebGLRenderingContext) {
    this.pass = new MediaPass(gl);
    this.unlisten = cameraHolder.listen(() => this.reattachCamera());
  }

  /** Keeps a resource for each media layer with a source, rebuilding it when its source changed. */
  sync(layers: readonly Layer[]): void {
    const seen = new Set<string>();
    for (const l of layers) {
      if (!isMedia(l)) continue;
      seen.add(l.id);
      const kind: MediaKind = l.kind;
      const have = this.byId.get(l.id);
      if (have && have.url === l.src && have.kind === kind && have.animated === !!l.animated) continue;
      have?.dispose();
      this.byId.set(l.id, new MediaResource(this.gl, kind, l.src, !!l.animated));
    }
    for (const [id, r] of this.byId)
      if (!seen.has(id)) {
        r.dispose();
        this.byId.delete(id);
      }
    this.list = [...this.byId.values()];
  }

  /** After a lost context came back: the pass and every texture again, pictures re-sent from their elements. */
  restore(): void {
    this.pass = new MediaPass(this.gl);
    for (let i = 0; i < this.list.length; i++) this.list[i].restore();
  }

  reattachCamera(): void {
    for (let i = 0; i < this.list.length; i++) this.list[i].reattachCamera();
  }

  /** Whether the camera layer `id` has a picture. */
  ready(id: string): boolean {
    return this.byId.get(id)?.ready === true;
  }

  /**
   * Draws `layer` into the bound target (already cleared to transparent) at `nowMs`; draws
   * nothing while its resource is missing or has no picture. Returns whether it drew.
   */
  draw(layer: Layer, width: number, height: number, nowMs: number): boolean {
    const r = this.byId.get(layer.id);
    if (!r || !r.update(nowMs)) return false;
    this.pass.draw(r.texture, r.width, r.height, width, height, layer);
    return true;
  }

  /** Whether every resource has its picture (tests wait on this). */
  allReady(): boolean {
    return this.list.every((r) => r.ready);
  }

  /** How many resources are held (tests check that removed layers free theirs). */
  get size(): number {
    return this.byId.size;
  }

  dispose(): void {
    this.unlisten();
    for (const r of this.list) r.dispose();
    this.byId.clear();
    this.list = [];
    this.pass.dispose();
  }
}
