// Faceted neon tunnel: rings in depth, 6 to 12 facets with intensity; its clock speeds up with volume.
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * (0.6 + uVolume * 1.2 * uReactivity);
  float b = beat();
  float r = length(uv) * uZoom;
  float a = atan(uv.y, uv.x);
  float depth = 0.6 / max(r, 0.02) + 2.0 * t - 1.5 * b;
  float facets = 6.0 + floor(6.0 * uIntensity);
  float af = abs(mod(a, 6.2831 / facets) - 3.1415 / facets);
  float rings = abs(fract(depth) - 0.5);
  float ribs = af * (3.0 + 4.0 * uIntensity);
  float line = (1.0 - smoothstep(0.0, 0.05, min(rings, ribs))) * (1.6 + 2.0 * b);
  vec3 P = palette(0.15 * depth + 0.1 * t + 0.3 * b);
  vec3 col = P * (0.18 + 0.12 * (1.0 - smoothstep(0.0, 1.5, r)));
  col += P * line;
  col += palette(0.1 * depth + 0.4) * line * line * (0.8 + uIntensity);
  col += palette(t + b) * (1.0 - smoothstep(0.0, 0.25, r)) * (0.6 + b);
  col += palette(t + uTreble) * uTreble * 2.0 * uReactivity;
  col *= 0.9 + 0.5 * uIntensity;
  col = col / (1.0 + 0.2 * col);
  return col;
}

#define BASS_BOOST 1.5
