// Cáustica: pool caustics from the Jacobian of a sum of plane waves (gradient and Hessian in
// closed form, the Hessian reused over five wavelengths), over a tiled floor seen through
// the water. Bass deepens the pool, mid raises the waves, treble sharpens the net,
// uComplexity adds waves, uWarp stretches them and spreads the colours.

float causticaJoint(vec2 q, float s) {
  vec2 dd = abs(fract(q) - 0.5);
  float m = max(dd.x, dd.y);
  return smoothstep(0.44 - s, min(0.44 + s, 0.499), m) * smoothstep(0.30, 0.08, s);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.35;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  vec2 p = 2.2 * uv;
  float px = (uZoom / uResolution.y) * 2.2;
  float n = 3.0 + floor(4.0 * uComplexity);
  float freq = 3.4 + 2.0 * uComplexity + 1.6 * uTreble * uReactivity;
  float amp = 0.075 * (1.0 + 0.9 * uMid * uReactivity);
  float anis = 1.0 + 0.5 * uWarp;

  vec2 grad = vec2(0.0);
  vec3 hess = vec3(0.0); // xx, yy, xy
  for (int k = 0; k < 7; k++) {
    float i = float(k);
    if (i >= n) break;
    float a = 2.39996 * i;
    vec2 kv = vec2(cos(a) * anis, sin(a) / anis) * freq * (1.0 + 0.34 * i);
    float ai = amp / (1.0 + 0.5 * i);
    float f = dot(kv, p) + t * (0.7 + 0.29 * i);
    grad += ai * kv * cos(f);
    hess -= ai * sin(f) * vec3(kv.x * kv.x, kv.y * kv.y, kv.x * kv.y);
  }

  float depth = 0.55 + 0.7 * uBass * uReactivity + 0.3 * uIntensity;
  float dispersion = 0.10 + 0.55 * uWarp;
  float eps = max(0.055 / (1.0 + 1.6 * uTreble * uReactivity), px * freq * freq * depth * 0.25);
  float gain = 0.06 * (0.7 + 1.1 * uIntensity) * (1.0 + 0.5 * b);

  vec3 light = vec3(0.0);
  for (int k = 0; k < 5; k++) {
    float lambda = float(k) * 0.25;
    float d = depth * (1.0 + dispersion * (lambda - 0.5));
    float det = (1.0 + d * hess.x) * (1.0 + d * hess.y) - d * d * hess.z * hess.z;
    light += palette(0.16 * lambda + 0.05 * t + 0.25 * uMid * uReactivity) * gain / (abs(det) + eps);
  }
  light *= 0.2;
  light = light / (1.0 + light);

  vec2 pc = p + grad * depth * 1.6;
  float j = causticaJoint(pc, px * (1.0 + 2.0 * depth));
  vec3 floorCol = palette(0.62 + 0.02 * t) * (0.10 + 0.07 * fbm(0.8 * pc + 0.1 * t)) * (1.0 - 0.55 * j);

  vec3 col = floorCol + light * (1.0 - 0.45 * j);
  float crest = clamp(-grad.y / (0.6 + length(grad)) + 0.1, 0.0, 1.0);
  col += palette(0.1 * t + 0.35) * crest * crest * crest * uTreble * uReactivity * 0.45;
  col *= 1.0 - 0.3 * smoothstep(0.6, 1.6, length(uv));
  return col / (1.0 + 0.5 * col);
}

#define BASS_BOOST 1.5
