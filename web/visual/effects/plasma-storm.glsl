// Tempestade de Plasma: storm clouds split by lightning. Bass and treble raise the discharge
// energy, mid drives the wind and the cloud's hue, uComplexity the cloud octaves (2 to 5)
// and the number of discharges, uWarp the cloud's deformation. Unlit discharges are skipped,
// so silence costs about the cloud alone.

const float RAIOS_MAX = 4.0;
const float TAXA_BASE = 2.2;
const float DECAIMENTO = 7.0;
const float NUCLEO = 0.00016;
const float HALO = 0.055;
const float PULSO_GRAVE = 0.25;
const float BIFURCA_ALTURA = 0.35;
const float ENERGIA_MINIMA = 0.10;

float fbmN(vec2 p, float n) {
  float v = 0.0, a = 0.5;
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  for (int i = 0; i < 5; i++) {
    if (float(i) >= n) break;
    v += a * vnoise(p);
    p = m * p;
    a *= 0.5;
  }
  return v;
}

float canal(float y, float seed, float n, float t) {
  return (fbmN(vec2(seed, 1.4 * y - 0.35 * t), n) * 2.0 - 1.0) * 1.1;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float oit = 2.0 + floor(3.0 * uComplexity);
  vec2 p = uv * vec2(2.6, 4.2);
  float q1 = fbmN(p + vec2(0.0, 0.10 * t), oit);
  float q2 = fbmN(p + vec2(3.7, -0.13 * t), oit);
  vec2 def = (vec2(q1, q2) - 0.5) * (1.4 + 2.6 * uWarp + PULSO_GRAVE * b);
  float wind = t * (0.12 + 0.10 * uMid * uReactivity);
  float cloud = fbmN(p + def + vec2(wind, 0.0), oit);
  float crest = pow(1.0 - abs(2.0 * cloud - 1.0), 1.6 + 2.4 * uIntensity);
  float dens = 0.55 * cloud + 0.60 * crest;

  vec3 col = palette(0.52 + 0.14 * dens + 0.08 * uMid * uReactivity + 0.005 * t)
    * pow(dens, 2.2) * (0.70 + 1.10 * uIntensity);

  float count = 2.0 + floor(2.0 * uComplexity);
  float energy = clamp(ENERGIA_MINIMA + (0.65 * uBass + 0.35 * uTreble) * uReactivity * 2.0, 0.0, 1.0);
  float crackle = ((vnoiseLoopY(vec2(17.0 * uv.y, 19.0 * t), 256.0) - 0.5) + 0.5 * (vnoiseLoopY(vec2(44.0 * uv.y, 31.0 * t), 256.0) - 0.5))
    * uTreble * 0.30 * uReactivity;

  float total = 0.0;
  for (int k = 0; k < 4; k++) {
    float i = float(k);
    if (i >= min(count, RAIOS_MAX)) break;
    float phase = TAXA_BASE * t + 0.41 * i;
    float cell = floor(phase);
    float life = phase - cell;
    // The discharge's seeds stay small however long the show: its hashes take the cell wrapped
    // at 241, its channel's shape the cell wrapped at 61 and a clock that restarts with it
    // (equal to t for the first 61 cells), so the sequence repeats only after 14701 cells.
    float shape = mod(cell, 61.0);
    float tb = (shape + life - 0.41 * i) / TAXA_BASE;
    cell = mod(cell, 241.0);
    float fires = step(1.0 - 0.95 * energy, hash21(vec2(cell, 7.3 * i)));
    float flash = fires * exp(-DECAIMENTO * life);
    if (flash < 0.004) continue;
    float x0 = (hash21(vec2(1.7 * cell, i)) - 0.5) * 2.2;
    float cx = x0 + canal(uv.y, 3.1 * shape + 13.7 * i, 4.0, tb) + crackle;
    float d = abs(uv.x - cx);
    float yb = (hash21(vec2(cell, i + 5.0)) - 0.5) * 1.6;
    float band = smoothstep(BIFURCA_ALTURA, 0.0, abs(uv.y - yb));
    float pg = cx + 0.45 * canal(2.5 * uv.y, 3.1 * shape + 13.7 * i + 91.0, 3.0, tb);
    float dg = mix(9.0, abs(uv.x - pg), band);
    float light = NUCLEO / (NUCLEO + d * d) + 0.30 * HALO / (HALO + d)
      + 0.55 * band * (NUCLEO / (NUCLEO + dg * dg) + 0.30 * HALO / (HALO + dg));
    light *= smoothstep(1.3, 0.2, abs(uv.y));
    total += light * flash;
  }

  col += mix(palette(0.08 + 0.15 * uTreble * uReactivity), vec3(1.0), clamp(total, 0.0, 1.0))
    * total * (1.4 + 1.8 * uIntensity);
  col += palette(0.62) * dens * total * 0.9 * (0.55 + 0.45 * uTreble * uReactivity);

  col += palette(0.01 * t + 0.3) * (0.03 + 0.06 * uVolume * uReactivity);
  return col / (1.0 + 0.30 * col);
}

#define BASS_BOOST 1.3
