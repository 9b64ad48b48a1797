// Analisador de Espectro: a wall-sized rack of LED columns with falling peak markers and a
// reflection on the floor. The shader cannot read the spectrum, so each column's level is
// synthesised from the bands (bass on the left, treble on the right), and the peak marker
// re-evaluates ten past levels instead of keeping state between frames.

const float HALF_W = 0.86;
const float TOP_Y = 0.50;
const float BOT_Y = -0.42;

float espectroNivel(float idx, float n, float time) {
  float f = (idx + 0.5) / n;
  float wB = smoothstep(0.42, 0.0, f);
  float wM = exp(-((f - 0.48) * 3.1) * ((f - 0.48) * 3.1));
  float wT = smoothstep(0.52, 1.0, f);
  float lv = uBass * wB + 1.05 * uMid * wM + 1.15 * uTreble * wT;
  lv *= 0.55 + 0.70 * vnoiseLoopY(vec2(1.7 * idx, 2.2 * time), 256.0);
  return clamp(lv * uReactivity * (0.75 + 0.7 * uIntensity), 0.0, 1.0);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed;
  float b = beat();
  uv *= uZoom;
  uv.x /= max(0.35, 1.0 + 0.55 * uWarp * uv.y);
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float n = 8.0 + floor(24.0 * uComplexity);
  float rows = 12.0 + floor(16.0 * uComplexity);

  vec3 col = palette(0.55 + 0.02 * t) * 0.035 * (1.0 - 0.6 * length(uv)) * (1.0 + 0.5 * b);

  if (abs(uv.x) <= HALF_W) {
    float u = (uv.x + HALF_W) / (2.0 * HALF_W);
    float idx = floor(u * n);
    float cx = fract(u * n);
    bool reflexo = uv.y < BOT_Y;
    float yy = reflexo ? (BOT_Y - uv.y) / 0.92 * 1.5 : (uv.y - BOT_Y) / 0.92;
    if (yy >= 0.0 && yy <= 1.0) {
      float level = espectroNivel(idx, n, t);
      float fall = 0.075 * max(uSpeed, 0.15);
      float spacing = 0.10 / max(uSpeed, 0.15);
      float peak = level;
      for (int k = 1; k < 10; k++) {
        float fk = float(k);
        peak = max(peak, espectroNivel(idx, n, t - fk * spacing) - fk * fall);
      }
      peak = clamp(peak, 0.0, 1.0);

      float cel = floor(yy * rows);
      float fy = fract(yy * rows);
      float h = (cel + 0.5) / rows;
      float led = smoothstep(0.44, 0.33, abs(cx - 0.5)) * smoothstep(0.44, 0.30, abs(fy - 0.5))
        * (1.0 - 0.28 * uTreble * uReactivity * hash21(vec2(idx, cel) + timeSeed(t, 22.0)));
      vec3 colour = palette(0.06 + 0.30 * h);
      float lit = clamp(level * rows - cel, 0.0, 1.0);
      float pk = abs(peak * rows - cel - 0.5) <= 0.5 ? 1.0 : 0.0;
      vec3 bars = colour * led * (0.045 + 0.85 * lit) * (0.8 + 0.8 * uIntensity)
        + colour * led * lit * lit * 0.55
        + mix(colour, vec3(1.0), 0.45) * led * pk * (0.65 + 0.5 * uIntensity)
        + colour * exp(-11.0 * abs(yy - level)) * (0.10 + 0.25 * uIntensity);
      if (reflexo) bars *= exp(-2.4 * yy) * 0.30;
      col += bars;
    }
  }

  if (abs(uv.x) <= HALF_W + 0.07 && abs(uv.y - 0.04) <= 0.60) {
    float frame = smoothstep(0.035, 0.010, abs(abs(uv.x) - (HALF_W + 0.035)))
      + smoothstep(0.030, 0.008, abs(uv.y - TOP_Y - 0.03))
      + smoothstep(0.030, 0.008, abs(uv.y - BOT_Y + 0.03));
    col += vec3(0.16, 0.17, 0.20) * frame * (0.5 + 0.3 * uIntensity);
    float ticks = smoothstep(0.006, 0.0, abs(fract((uv.y - BOT_Y) / 0.92 * 8.0) - 0.5) - 0.42)
      * smoothstep(0.055, 0.020, abs(abs(uv.x) - (HALF_W + 0.05)));
    col += vec3(0.45 * 0.5) * ticks;
  }
  vec2 clipL = vec2(-(HALF_W + 0.05), TOP_Y + 0.08);
  vec2 clipR = vec2(HALF_W + 0.05, TOP_Y + 0.08);
  float clip = smoothstep(0.022, 0.010, length(uv - clipL)) + smoothstep(0.022, 0.010, length(uv - clipR));
  col += palette(0.02) * clip * (0.12 + 2.2 * b);

  vec2 v = uv * vec2(0.65, 1.0);
  col *= 1.0 - 0.30 * dot(v, v);
  return col / (1.0 + 0.30 * col);
}

#define BASS_BOOST 1.5
