// Sinal Perdido: a TV test card rolling out of sync, with a line tear, misaligned chroma and
// snow. Bass jolts the roll and widens the tear, mid shakes the lines and splits the chroma,
// treble brings the snow; uComplexity sets the number of bars (5 to 14), uWarp bulges the tube.

vec3 sinalCarta(vec2 q) {
  float bars = 5.0 + floor(9.0 * uComplexity);
  float x = clamp(q.x, 0.0, 0.9999);
  float bi = floor(x * bars);
  vec3 c = palette(0.92 * bi / bars) * (1.0 - 0.28 * bi / bars);
  if (q.y < 0.20) {
    c = vec3(floor(x * (5.0 + floor(9.0 * uComplexity))) / (4.0 + floor(9.0 * uComplexity)) * 0.82);
  }
  if (q.y < 0.08) {
    float k = floor(4.0 * x);
    c = vec3(k > 2.5 ? 0.72 : 0.03 + 0.05 * k);
  }
  if (q.y > 0.88) {
    c = palette(0.5 * fract(3.0 * x) + 0.25) * 0.75;
  }
  return c;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed;
  float b = beat();
  uv *= uZoom;
  uv *= 1.0 + 0.20 * uWarp * dot(uv, uv);
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float jolt = (hash21(vec2(0.0, 7.0) + timeSeed(t, 3.0)) - 0.5) * (0.12 + 0.85 * b);
  float y = fract((uv.y + 0.55 + 0.22 * t + jolt) / 1.10);

  float line = floor(240.0 * y);
  float jitter = (vnoiseLoopY(vec2(0.7 * line, 6.0 * t), 256.0) - 0.5) * (0.015 + 0.16 * uMid * uReactivity);
  float tear = smoothstep(0.035 + 0.09 * uBass * uReactivity, 0.0, abs(y - fract(0.37 * t)));
  jitter += tear * (hash21(vec2(0.0, 1.0) + timeSeed(t, 9.0)) - 0.5) * 0.45;
  float x = (uv.x + jitter + 0.90) / 1.80;

  float cs = 0.003 + 0.020 * uMid * uReactivity;
  vec3 col = vec3(sinalCarta(vec2(x + cs, y)).r, sinalCarta(vec2(x, y)).g, sinalCarta(vec2(x - cs, y)).b);

  float n = hash21(floor(vec2(420.0 * uv.x, 250.0 * uv.y)) + 13.0 * timeSeed(t, 26.0));
  float loss = clamp(1.25 * uTreble * uReactivity, 0.0, 1.0);
  float bandLoss = step(0.70, vnoiseLoopY(vec2(y * (14.0 + 34.0 * uComplexity), 2.4 * t), 256.0)) * loss;
  col = mix(col, vec3(0.85 * n), clamp(0.40 * loss + 0.65 * bandLoss, 0.0, 0.92));

  float seam = smoothstep(0.045, 0.0, min(y, 1.0 - y));
  col *= 1.0 - 0.88 * seam;
  col += palette(0.0) * seam * (0.05 + 0.30 * b);
  col = mix(col, vec3(0.6 * n), 0.8 * smoothstep(0.075, 0.0, y) * step(0.5, n));

  col *= 0.80 + 0.20 * sin(1.5 * uv.y * uResolution.y);
  col += 0.045 * sin(0.8 * uv.x * uResolution.x + 18.0 * t) * uMid * uReactivity;
  if (hash21(760.0 * uv + timeSeed(t, 60.0)) >= 0.988 - 0.04 * uTreble * uReactivity) {
    col += vec3(0.7) * uTreble * uReactivity * 0.45;
  }

  float box = length(max(abs(uv) - vec2(1.05, 0.58), 0.0)) - 0.12;
  col *= smoothstep(0.02, -0.01, box);
  col += vec3(0.14, 0.15, 0.17) * smoothstep(0.07, 0.02, abs(box)) * (0.35 + 0.25 * uIntensity);
  col *= 0.60 + 0.50 * uIntensity;
  col *= 1.0 - 0.26 * dot(uv, uv);
  return col / (1.0 + 0.35 * col);
}

#define BASS_BOOST 1.5
