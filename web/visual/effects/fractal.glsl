// Animated Julia set with an orbit trap; smooth escape count spread over the palette.
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.2;
  float b = beat();
  uv *= 3.0 * uZoom;
  vec2 c = vec2(0.7885 * cos(t + 1.5 * b), 0.7885 * sin(1.1 * t + 1.5 * uTreble));
  vec2 z = uv;
  float trap = 1e9;
  float iter = 0.0;
  bool escaped = false;
  for (int i = 0; i < 120; i++) {
    z = vec2(z.x * z.x - z.y * z.y, 2.0 * z.x * z.y) + c;
    trap = min(trap, dot(z, z));
    iter = float(i);
    if (dot(z, z) > 4.0) {
      escaped = true;
      break;
    }
  }
  float sm = iter - log2(log2(max(dot(z, z), 1.001))) + 4.0;
  float v = clamp(sm / 26.0, 0.0, 1.0);
  v = pow(v, 0.45 + 0.5 * uIntensity);
  float filament = pow(clamp(1.0 - 1.6 * trap, 0.0, 1.0), 2.0 + 4.0 * uComplexity);
  vec3 col;
  if (escaped) {
    float fade = 1.0 - v;
    col = palette(1.35 * v + 0.15 * t + 0.25 * b) + palette(3.0 * v + 0.5) * uIntensity * 0.35 * fade * fade;
  } else {
    col = palette(0.5 + 2.0 * trap + 0.3 * t) * (0.10 + filament * (0.9 + 1.2 * uMid));
  }
  col *= 1.0 + 0.8 * uBass;
  return col;
}

#define BASS_BOOST 1.5
