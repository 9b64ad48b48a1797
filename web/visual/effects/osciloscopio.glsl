// Osciloscópio: a phosphor trace sweeping the tube, older sweeps burnt in behind it until they
// fade. The waveform is synthesised from the bands (bass the slow swing, mid a faster wave,
// treble a fine ripple); uComplexity keeps more sweeps and a longer tail, uWarp bulges the glass.

float osciloOnda(float x, float s) {
  return sin(2.4 * x + 1.7 * s) * (0.09 + 0.36 * uBass * uReactivity)
    + sin(x * (6.0 + 7.0 * uMid) - 2.3 * s) * (0.025 + 0.15 * uMid * uReactivity)
    + sin(x * (33.0 + 44.0 * uComplexity) + 9.0 * s) * uTreble * 0.05 * uReactivity;
}

float osciloGraticula(vec2 uv) {
  vec2 g = abs(fract(4.0 * uv + 0.5) - 0.5);
  float divisions = smoothstep(0.020, 0.004, min(g.x, g.y));
  float axes = smoothstep(0.010, 0.002, min(abs(uv.x), abs(uv.y)));
  vec2 tk = abs(fract(20.0 * uv + 0.5) - 0.5);
  float marks = smoothstep(0.09, 0.02, tk.x) * smoothstep(0.030, 0.006, abs(uv.y))
    + smoothstep(0.09, 0.02, tk.y) * smoothstep(0.030, 0.006, abs(uv.x));
  return 0.28 * divisions + 0.50 * axes + 0.60 * marks;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed;
  float b = beat();
  uv *= uZoom;
  uv *= 1.0 + 0.22 * uWarp * dot(uv, uv);
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float sweeps = 8.0 + floor(8.0 * uComplexity);
  float tail = 0.30 + 0.55 * uComplexity;
  float inc = (osciloOnda(uv.x + 0.015, t) - osciloOnda(uv.x, t)) / 0.015;
  float w = inversesqrt(1.0 + inc * inc);
  float halo = 0.0;
  float core = 0.0;
  for (int i = 0; i < 16; i++) {
    float fi = float(i);
    if (fi >= sweeps) break;
    float age = fi / sweeps;
    float d = abs(uv.y - osciloOnda(uv.x, t - age * tail)) * w;
    float decay = exp(-3.4 * age);
    halo += decay / (1.0 + 3600.0 * d * d);
    core += decay / (1.0 + 46000.0 * d * d);
  }
  float norm = 1.05 / (0.3 + 0.28 * sweeps);
  halo *= norm;
  core *= norm;

  float sx = fract(0.22 * t) * 2.6 - 1.3;
  vec2 ds = uv - vec2(sx, osciloOnda(sx, t));
  float spot = 0.0009 / (0.0009 + dot(ds, ds));

  float box = length(max(abs(uv) - vec2(1.10, 0.64), 0.0)) - 0.10;
  float face = smoothstep(0.015, -0.010, box);
  float bezel = smoothstep(0.075, 0.020, abs(box));

  vec3 phosphor = palette(0.34 + 0.06 * uMid * uReactivity);
  vec3 white = vec3(1.0);
  vec3 col = face * (phosphor * 0.018
    + phosphor * osciloGraticula(uv) * (0.13 + 0.26 * uIntensity + 0.18 * b)
    + phosphor * halo * (1.0 + 1.4 * uIntensity)
    + mix(phosphor, white, 0.6) * core * (0.6 + 0.6 * uIntensity)
    + phosphor * halo * halo * 0.18
    + mix(phosphor, white, 0.5) * spot * (0.5 + 0.8 * uIntensity));

  float level = 0.22 * uBass * uReactivity;
  float trigger = smoothstep(0.004, 0.0, abs(uv.y - level)) * step(0.5, fract(26.0 * uv.x));
  col += phosphor * trigger * (0.20 + 0.55 * b) * face;
  col += phosphor * (hash21(floor(260.0 * uv) + 17.0 * timeSeed(t, 26.0)) - 0.5) * uTreble * 0.30 * uReactivity * face;
  col += vec3(0.16, 0.17, 0.19) * bezel * (0.35 + 0.2 * uIntensity);

  col *= 0.86 + 0.14 * sin(1.4 * uv.y * uResolution.y);
  col *= 1.0 - 0.28 * dot(uv, uv);
  return col / (1.0 + 0.35 * col);
}

#define BASS_BOOST 1.5
