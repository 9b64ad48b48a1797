// Moiré: two fine line gratings turning over each other (and, above complexity 0.34, a third
// of Fresnel rings); the wide fringes are true interference. Gratings finer than a pixel fade
// to their mean tone instead of aliasing. Bass turns grating B, hence the fringe size.

float moireStep(float f, float px) {
  return max(abs(f) * px, 0.0008);
}

float moireGrade(float phase, float width, float st) {
  float d = abs(fract(phase + 0.5) - 0.5);
  float line = smoothstep(width + st, max(width - st, 0.0), d);
  float mean = clamp(2.0 * width, 0.0, 1.0);
  return mix(mean, line, smoothstep(0.42, 0.12, st));
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.18;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float r2 = dot(uv, uv);
  vec2 p = uv * (1.0 + 0.9 * uWarp * r2);
  float px = (uZoom / uResolution.y) * (1.0 + 1.6 * uWarp * r2);
  float r = length(p);

  float width = 0.27 - 0.11 * uTreble * uReactivity;
  float fA = 26.0 + 74.0 * uComplexity;
  float angA = 0.35 * t;
  float angB = angA + 0.035 + 0.16 * uBass * uReactivity;
  float fB = fA * (1.0 + 0.014 + 0.035 * b);

  float phaseA = (rot(angA) * p).x * fA;
  float phaseB = (rot(angB) * p).x * fB;
  float transmission = (1.0 - moireGrade(phaseA, width, moireStep(fA, px)))
    * (1.0 - moireGrade(phaseB, width, moireStep(fB, px)));

  if (uComplexity > 0.34) {
    float fZ = 10.0 + 26.0 * uComplexity;
    float phaseC = r * r * fZ - 0.6 * t + 0.9 * uMid * uReactivity;
    transmission *= 1.0 - moireGrade(phaseC, width, moireStep(2.0 * r * fZ, px));
  }

  float env = cos(6.28318 * (phaseA - phaseB));
  float tone = 0.12 * env + 0.15 * t + 0.32 * uMid * uReactivity;
  vec3 col = palette(tone) * transmission * (0.3 + 1.15 * uIntensity)
    + palette(tone) * 0.05
    + palette(tone + 0.5) * (0.02 + 0.055 * (0.5 * env + 0.5))
    + palette(t + 0.3) * uTreble * uReactivity * 0.3 * transmission * transmission;
  col *= 1.0 - 0.32 * smoothstep(0.7, 1.7, r);
  return col / (1.0 + col);
}

#define BASS_BOOST 1.5
