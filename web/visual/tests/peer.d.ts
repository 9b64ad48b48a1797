// The benchmark peer ships no types; only what bench.ts calls is declared.
declare module 'butterchurn' {
  interface Visualizer {
    connectAudio(node: AudioNode): void;
    loadPreset(preset: unknown, blendTime: number): void;
    render(): void;
  }
  const butterchurn: {
    createVisualizer(
      ctx: AudioContext,
      canvas: HTMLCanvasElement,
      opts: { width: number; height: number; pixelRatio?: number },
    ): Visualizer;
  };
  export default butterchurn;
}
declare module 'butterchurn-presets' {
  const presets: { getPresets(): Record<string, unknown> };
  export default presets;
}
