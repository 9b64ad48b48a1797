// Tinta na Água: drops of ink in water, found by walking each pixel back along a slow vortex
// flow (3 to 9 steps by complexity). Bass swells the drops, mid stirs the flow, treble adds
// fibres and lights the ink's edge; uWarp lengthens the walk.

vec2 tintaFlow(vec2 p, float time, float stir) {
  vec2 v = vec2(sin(2.3 * p.y + 0.7 * time), cos(2.1 * p.x - 0.6 * time))
    + 0.55 * vec2(sin(4.9 * p.y - 1.1 * time), cos(5.3 * p.x + 0.9 * time)) * stir
    + (vnoise(1.6 * p + 0.15 * time) - 0.5) * 1.6;
  v.y += 0.30;
  return v;
}

float tintaSource(vec2 p, float t, float b) {
  float d = 0.88 * smoothstep(0.26, 0.86, fbm(1.3 * p + vec2(0.0, -0.22 * t)));
  for (int i = 0; i < 4; i++) {
    float f = float(i) / 4.0;
    vec2 centre = vec2(0.75 * sin(0.37 * t + 5.1 * f), 0.55 * cos(0.29 * t + 3.7 * f));
    float radius = 0.26 + 0.11 * sin(0.8 * t + 6.0 * f) + 0.10 * b;
    d = max(d, 0.92 * smoothstep(radius, 0.45 * radius, length(p - centre)));
  }
  return clamp(d, 0.0, 1.0);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.3;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float steps = 3.0 + floor(6.0 * uComplexity);
  float dt = 0.075 * (0.55 + 0.9 * uWarp);
  float stir = 0.5 + 1.4 * uMid * uReactivity;
  vec2 p = uv;
  for (int i = 0; i < 9; i++) {
    float fi = float(i);
    if (fi >= steps) break;
    p -= tintaFlow(p, t - 0.35 * fi, stir) * dt;
  }

  float stretch = length(p - uv);
  float dens = tintaSource(p, t, b);
  float fibre = fbm(p * (5.0 + 14.0 * uTreble * uReactivity) + 0.4 * t);
  dens = clamp(dens * (0.70 + 0.55 * fibre), 0.0, 1.0);

  vec3 water = palette(0.58 + 0.02 * t) * (0.06 + 0.05 * exp(-0.9 * length(uv)));
  vec3 ink = palette(0.04 + 1.1 * stretch + 0.25 * dens + 0.05 * t);
  vec3 col = mix(water, ink, dens);
  col += palette(0.20 + 0.15 * t) * pow(dens, 5.0) * (0.30 + 0.55 * uIntensity);
  float edge = 4.0 * dens * (1.0 - dens);
  col += palette(0.75 + 0.6 * stretch + 0.2 * t) * edge * (0.20 + 0.8 * uTreble * uReactivity);
  col *= 0.75 + 0.40 * uIntensity;
  return col / (1.0 + 0.80 * col);
}

#define BASS_BOOST 1.4
