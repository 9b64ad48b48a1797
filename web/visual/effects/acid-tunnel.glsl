// Túnel Ácido: a twisted polygonal wormhole; uComplexity sets the facet count (3 to 12).

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.6;
  float b = beat();
  uv *= uZoom;
  float r = length(uv);
  float a = atan(uv.y, uv.x);
  float n = 3.0 + floor(9.0 * uComplexity);
  float slice = 6.28318 / n;
  float q = a + 3.0 * r - 1.5 * t;
  float fa = abs(mod(q, slice) - slice / 2.0);
  float faceId = floor(q / slice);

  float depth = 0.6 / max(r, 0.025) + 3.0 * t - b;
  float rings = abs(fract(depth) - 0.5);
  float grid = smoothstep(0.06, 0.0, min(rings, fa * n));

  vec3 col = palette(0.13 * faceId + 0.08 * depth + 0.2 * t) * (0.16 + 0.10 * smoothstep(1.5, 0.0, r))
    + palette(0.13 * faceId + 0.08 * depth + 0.2 * t + 0.4 * b) * grid * (1.4 + 1.8 * b)
    + palette(0.13 * faceId + t) * grid * grid * (0.7 + uIntensity)
    + palette(2.0 * t) * smoothstep(0.2, 0.0, r) * (0.6 + 1.5 * b)
    + palette(t + uTreble) * uTreble * 1.6 * uReactivity;

  col *= 0.9 + 0.4 * uIntensity;
  return col / (1.0 + 0.2 * col);
}

#define BASS_BOOST 1.3
