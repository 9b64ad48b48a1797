// Folded kaleidoscopic fractal under eightfold symmetry, with arches and a slow clock.
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.18;
  float b = 0.5 * beat();
  float vol = 0.4 * uVolume * uReactivity;
  uv *= 1.1 * uZoom;
  float ang = 6.2831 / 8.0;
  vec2 p = rot(abs(mod(atan(uv.y, uv.x) + ang / 2.0, ang) - ang / 2.0)) * uv;
  float d = 1.0;
  float scale = 1.0;
  for (int i = 0; i < 5; i++) {
    p = abs(p) / clamp(dot(p, p), 0.35, 1.0) - vec2(0.85 + 0.1 * b, 0.5);
    p = rot(0.2 * t + 0.4 * float(i)) * p;
    scale *= 0.82;
    d = min(d, length(p) * scale);
  }
  float rad = length(uv);
  float arch = 1.0 - smoothstep(0.0, 0.04, abs(0.5 * sin(9.0 * rad - 1.5 * t)) - 0.42);
  float v = d + 0.4 * arch;
  float inv = 1.0 - clamp(v, 0.0, 1.0);
  vec3 col = palette(0.6 * v + t + 0.2 * b) * smoothstep(0.0, 0.5, 1.0 - v) * (0.8 + vol);
  col += palette(v + 0.5 * t) * inv * inv * inv * inv * uIntensity * 0.8;
  col *= 0.6 + 0.4 * (1.0 - smoothstep(0.0, 1.2, rad));
  col *= 1.0 + 0.2 * uWarp * sin(4.0 * rad + t);
  return col;
}

#define BASS_BOOST 0.8
