// Cordilheira: a flight over a ridged fractal range with the sun low on the horizon and
// aerial perspective. The march walks the coarse height (a cone step on the vertical
// clearance) and pays the detail octave only within the detail margin, where it is added to
// the coarse relief already taken at that point rather than walking those octaves again;
// rays climbing above the highest possible peak stop at once; the ridges take vnoiseShared.
// The flight's path and the clock-only colours come worked out once a frame.
// Bass pumps the range, mid raises and tints the sun, treble lifts the detail and the snow
// glitter, uWarp banks the turns.

// Worked out once a frame on the CPU (cordilheira.ts): where the flight is, its heading (the
// turn, the pitch and the bank in one matrix), and the sun's, the sky's and the snow's colours.
uniform vec3 uCordOrigem;
uniform mat3 uCordRumo;
uniform vec3 uCordCores[3];

const float ESC = 0.022;
const float ALT = 9.0;
const float DETALHE_MAX = 0.07;
const float PASSO = 0.75;

float ridge(vec2 p) {
  return 1.0 - abs(2.0 * vnoiseShared(p) - 1.0);
}

float relevo(vec2 p, float lod) {
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  float h = ridge(p);
  p = m * p;
  h += 0.46 * ridge(p);
  if (lod > 0.01) {
    p = m * p;
    h += 0.21 * lod * ridge(p);
  }
  return h / 1.67;
}

float molda(float h) {
  return h * h * (0.55 + 0.45 * h) * ALT * (1.0 + 0.35 * beat());
}

// The full height from the coarse relief `h` already taken at xz: adds the detail octave.
float comDetalhe(float h, vec2 xz, float lod) {
  if (lod > 0.01) {
    h += ridge(9.0 * ESC * xz) * DETALHE_MAX * uComplexity * (0.35 + 1.3 * uTreble * uReactivity) * lod;
  }
  return molda(h);
}

float alturaTotal(vec2 xz, float lod) {
  return comDetalhe(relevo(ESC * xz, lod), xz, lod);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.5;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);
  uv *= uZoom;

  float sunH = 0.06 + 0.22 * uMid * uReactivity;
  vec3 sunDir = normalize(vec3(0.42, sunH, 1.0));
  vec3 sun = uCordCores[0];
  vec3 sky = uCordCores[1];

  vec3 ro = uCordOrigem;
  vec3 rd = uCordRumo * normalize(vec3(uv, 1.4));

  float detMax = DETALHE_MAX * uComplexity * (0.35 + 1.3 * uTreble * uReactivity);
  float peak = molda(1.0 + detMax);
  float ceiling = rd.y > 0.0 ? peak : 1e9;
  float margin = peak - molda(1.0);
  float steps = 34.0 + floor(14.0 * uComplexity);
  float dist = 0.8;
  float prevDist = dist;
  float prevClear = 1e4;
  bool hit = false;
  for (int i = 0; i < 48; i++) {
    if (float(i) >= steps) break;
    vec3 p = ro + rd * dist;
    if (p.y > ceiling) break;
    float lod = smoothstep(115.0, 35.0, dist);
    float coarse = relevo(ESC * p.xz, lod);
    float clearance = p.y - molda(coarse);
    if (clearance < margin * lod) clearance = p.y - comDetalhe(coarse, p.xz, lod);
    if (clearance < 0.0025 * dist) {
      dist = mix(prevDist, dist, prevClear / max(prevClear - clearance, 1e-4));
      hit = true;
      break;
    }
    prevDist = dist;
    prevClear = clearance;
    dist += PASSO * clearance + 0.02 * dist;
    if (dist > 200.0) break;
  }

  float sunDot = max(dot(rd, sunDir), 0.0);
  vec3 col;
  if (hit) {
    vec3 p = ro + rd * dist;
    float lod = smoothstep(115.0, 35.0, dist);
    float e = 0.06 + 0.006 * dist;
    float dx = alturaTotal(p.xz + vec2(e, 0.0), lod) - alturaTotal(p.xz - vec2(e, 0.0), lod);
    float dz = alturaTotal(p.xz + vec2(0.0, e), lod) - alturaTotal(p.xz - vec2(0.0, e), lod);
    vec3 n = normalize(vec3(-dx, 2.0 * e, -dz));
    float diffuse = max(dot(n, sunDir), 0.0);
    float fill = 0.5 + 0.5 * n.y;
    float y = p.y;
    float rock = smoothstep(0.0, 0.8 * ALT, y);
    vec3 base = mix(palette(0.72 + 0.18 * rock), palette(0.12 + 0.25 * rock), rock);
    float snow = smoothstep(0.55, 0.85, n.y) * smoothstep(0.85 * ALT, 1.25 * ALT, y);
    vec3 snowCol = mix(uCordCores[2], vec3(0.92, 0.95, 1.0), 0.6);
    vec3 ground = mix(base, snowCol, snow) * (0.09 + 0.95 * diffuse * (0.6 + 0.7 * uIntensity) + 0.22 * fill);
    ground += snowCol * snow * uTreble * uReactivity * 0.6 * smoothstep(0.7, 1.0, hash21(mod(floor(3.0 * p.xz), 256.0) + timeSeed(t, 9.0)));
    vec3 air = mix(0.45 * sky, 0.7 * sun, sunDot * sunDot * sunDot);
    col = mix(ground, air, 1.0 - exp(-0.011 * dist));
  } else {
    col = mix(0.55 * sky, 0.14 * sky, smoothstep(0.0, 0.7, max(rd.y, 0.0)))
      + sun * pow(sunDot, 8.0) * (0.5 + 0.9 * uIntensity)
      + sun * smoothstep(0.9986, 0.9995, dot(rd, sunDir)) * 1.6;
    vec2 plane = rd.xz / max(rd.y, 0.09) * 6.0 + vec2(0.0, 1.2 * t);
    float cloud = smoothstep(0.45, 0.95, fbm(0.25 * plane));
    col = mix(col, 0.9 * sky + 0.4 * sun, cloud * smoothstep(0.02, 0.35, rd.y) * 0.55);
  }

  col = mix(col, 0.6 * sky, 0.5 * smoothstep(0.06, -0.12, rd.y) * exp(-0.25 * max(ro.y - 2.0, 0.0)));
  return col / (1.0 + 0.38 * col);
}

#define BASS_BOOST 1.5
