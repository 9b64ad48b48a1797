// Hiperespaço: an organic polar tunnel (no ray marching); uComplexity deepens the wobble of
// its ribs.

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.5;
  float b = beat();
  uv *= uZoom;
  float r = length(uv);
  float a = atan(uv.y, uv.x);
  float depth = 0.7 / max(r, 0.025) + 2.5 * t - 1.2 * b;

  float w = 0.5 * sin(3.0 * a + 0.8 * depth + t) + 0.5;
  w = mix(1.0, w, 0.4 + 0.4 * uComplexity);

  float rings = abs(fract(depth) - 0.5);
  float ribs = abs(fract(a * w * 2.5 / 6.28318) - 0.5);
  float grid = smoothstep(0.07, 0.0, min(rings, ribs));
  float fog = r / (r + 0.15);

  vec3 col = palette(0.12 * depth + 0.1 * t + 0.3 * b) * grid * (1.0 + 1.5 * b) * fog
    + palette(0.06 * depth + 0.4) * grid * grid * uIntensity * 0.6 * fog
    + palette(t + uTreble) * fog * uTreble * 1.8 * uReactivity
    + palette(t + b) * smoothstep(0.18, 0.0, r) * (0.5 + b);

  col *= 0.85 + 0.4 * uIntensity;
  return col / (1.0 + 0.35 * col);
}

#define BASS_BOOST 1.2
