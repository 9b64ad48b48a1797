// Coral Vivo: a coral colony with spots on one side and a maze on the other, a cheap
// analogue of reaction-diffusion regimes. Bass swells the colonies, mid pushes the texture
// from spots to maze, treble adds skin grain, uComplexity refines the pattern, uWarp bends it.

vec2 coralDeform(vec2 p, float t) {
  float a = fbm(0.9 * p + vec2(0.0, 0.12 * t));
  float c = fbm(0.9 * p + vec2(5.2, 1.3) - vec2(0.09 * t, 0.0));
  return p + (vec2(a, c) - 0.5) * (0.55 + 2.2 * uWarp);
}

float coralPattern(vec2 q, float threshold, float regime, float freq) {
  float h = fbm(q);
  float spots = smoothstep(0.20, 0.0, abs(h - threshold));
  float maze = smoothstep(0.42, 0.96, 0.5 + 0.5 * sin((h - threshold) * freq));
  return mix(spots, maze, regime);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.35;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  vec2 q = coralDeform(uv, t) * (2.2 + 5.0 * uComplexity);
  float regime = clamp(1.7 * fbm(0.5 * uv + 9.7 + 0.05 * t) - 0.30 + 0.55 * uMid * uReactivity, 0.0, 1.0);
  float threshold = 0.5 - 0.09 * sin(0.5 * t) - 0.10 * b;
  float freq = 16.0 + 28.0 * uComplexity;

  float h = coralPattern(q, threshold, regime, freq);
  float hx = coralPattern(q + vec2(0.075, 0.0), threshold, regime, freq);
  float hy = coralPattern(q + vec2(0.0, 0.075), threshold, regime, freq);
  vec3 n = normalize(vec3(h - hx, h - hy, 0.5));
  float light = max(dot(n, normalize(vec3(-0.45, 0.62, 0.65))), 0.0);
  float skin = vnoise(9.0 * q + 1.5 * t);

  vec3 col = mix(palette(0.60 + 0.10 * regime + 0.03 * t) * 0.11,
    palette(0.02 + 0.45 * h + 0.30 * regime + 0.12 * n.x + 0.04 * t), h);
  col *= 0.30 + 0.95 * light + 0.25 * h;
  col += palette(0.18 + h + 0.2 * t) * h * h * h * (0.25 + 0.7 * b) * (0.5 + 0.7 * uIntensity);
  col += palette(0.45 + 0.3 * t) * skin * h * uTreble * 0.40 * uReactivity;
  col *= 0.85 + 0.45 * uIntensity;
  return col / (1.0 + 0.55 * col);
}

#define BASS_BOOST 1.5
