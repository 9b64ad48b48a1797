// Eclipse Solar: a black moon over a raying corona, expanding shock rings, solar wind
// particles and a flash on strong bass.

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.25;
  float b = beat();
  uv *= uZoom;
  float rad = length(uv);
  float ang = atan(uv.y, uv.x);
  float moonR = 0.28 + 0.05 * b;
  float moon = smoothstep(moonR + 0.005, moonR, rad);
  float corona = smoothstep(moonR + 0.4 + 0.2 * b, moonR, rad) * smoothstep(moonR - 0.01, moonR + 0.04, rad);

  float rays = 0.5 + 0.5 * sin(ang * (16.0 + 12.0 * uIntensity) + 2.0 * t);
  vec3 col = palette(0.1 + 0.1 * t) * corona * (0.6 + 1.2 * rays)
    + palette(0.08 + 0.05 * t) * smoothstep(moonR + 1.0, moonR, rad) * 0.18 * uIntensity;

  for (int i = 0; i < 3; i++) {
    float fi = float(i);
    float w = fract(1.5 * rad - 1.5 * t - 0.33 * fi);
    col += palette(0.5 + 0.2 * fi + t) * smoothstep(0.06, 0.0, abs(w - 0.5)) * (1.0 - moon)
      * (0.3 + uVolume * uReactivity);
  }

  vec2 cell = floor(vec2(ang / 6.2831 + t, rad) * vec2(40.0, 20.0));
  float part = step(0.93, hash21(cell)) * smoothstep(moonR + 0.1, moonR + 0.9, rad);
  col += palette(t + uTreble) * part * (0.4 + 2.0 * uTreble * uReactivity);

  col += palette(0.02) * smoothstep(0.6, 1.0, b) * smoothstep(moonR + 0.3, moonR, rad) * 0.5;

  col *= 1.0 - moon;
  col += palette(rad + t) * corona * uWarp * 0.3 * rays;
  return col;
}

#define BASS_BOOST 1.2
