// Mandala of rotated interference: 6 to 18 mirrored slices in steps of two with intensity.
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.25;
  float b = beat();
  uv *= 1.3 * uZoom;
  float segs = 6.0 + 2.0 * floor(6.0 * uIntensity);
  float angle = mod(atan(uv.y, uv.x), 6.2831 / segs);
  angle = abs(angle - 3.1415 / segs);
  vec2 p = vec2(cos(angle), sin(angle)) * length(uv);
  p = rot(t + b) * p;
  float d = 0.0;
  for (int i = 0; i < 4; i++) {
    float fi = float(i);
    p = rot(0.5 + 0.2 * fi + 0.3 * b) * p * 1.2;
    d += sin(p.x * (3.0 + fi) + t) * cos(p.y * (3.0 - fi) - t);
  }
  d = 0.25 * abs(d);
  float rings = sin(18.0 * length(uv) - 3.0 * t - 6.0 * b);
  d += 0.15 * rings;
  float v = fract(1.5 * d + t + 0.3 * b);
  vec3 col = palette(v) * (0.5 + 0.5 * rings) + palette(length(uv) + t) * uIntensity * 0.3;
  col *= 1.0 + 0.6 * uBass;
  return col;
}

#define BASS_BOOST 1.5
