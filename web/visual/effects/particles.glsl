// Flow-advected particle grids over an fbm nebula. The layer count (6 to 14) follows
// complexity; the exposure is normalised to that of 11.6 layers. Its noise shares the lattice
// hash's per-axis work between the four corners of a cell (vnoiseShared): the same hash, at
// about two thirds of the arithmetic.

// vnoise with hash21's per-axis work shared between the four corners: a corner's hash takes
// fract(i * k) and then q (q + 34.345) on each axis, and each of those is common to two corners.
float hashAxes(vec2 q, vec2 r) {
  q += r.x + r.y;
  return fract(q.x * q.y);
}

float vnoiseShared(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  vec2 k0 = fract(i * vec2(123.34, 345.45));
  vec2 k1 = fract((i + 1.0) * vec2(123.34, 345.45));
  vec2 r0 = k0 * (k0 + 34.345);
  vec2 r1 = k1 * (k1 + 34.345);
  float a = hashAxes(k0, r0);
  float b = hashAxes(vec2(k1.x, k0.y), vec2(r1.x, r0.y));
  float c = hashAxes(vec2(k0.x, k1.y), vec2(r0.x, r1.y));
  float d = hashAxes(k1, r1);
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Three octaves of fbm, rescaled so its range matches the five-octave version.
float fbm3(vec2 p) {
  float v = 0.0;
  float a = 0.5;
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  for (int i = 0; i < 3; i++) {
    v += a * vnoiseShared(p);
    p = m * p;
    a *= 0.5;
  }
  return v * 1.1071;
}

// The preamble's fbm over vnoiseShared.
float fbm5(vec2 p) {
  float v = 0.0;
  float a = 0.5;
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  for (int i = 0; i < 5; i++) {
    v += a * vnoiseShared(p);
    p = m * p;
    a *= 0.5;
  }
  return v;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.3;
  float b = beat();
  float x = uComplexity;
  float layers = 6.0 + 8.0 * x * (1.8 - 0.8 * x);
  uv *= 1.4 * uZoom;
  vec2 nb = uv + 0.2 * t;
  vec3 col = palette(fbm5(nb) + 0.1 * t) * (0.15 + 0.12 * uIntensity) + palette(fbm5(1.7 * nb - 0.15 * t) + 0.3) * 0.10;
  vec3 parts = vec3(0.0);
  for (int i = 0; i < 14; i++) {
    float fl = float(i);
    if (fl >= layers) break;
    float fi = fl / layers;
    vec2 flow = vec2(fbm3(0.6 * uv + vec2(0.5 * t, 3.0 * fi)), fbm3(0.6 * uv + vec2(3.0 * fi, 0.5 * t))) * 2.0 - 1.0;
    vec2 p = uv + flow * (0.4 + 0.5 * fi);
    vec2 g = fract(p * (4.0 + 3.0 * fi)) - 0.5;
    float size = 0.11 + 0.05 * sin(2.0 * t + 6.0 * fi) + 0.06 * b;
    float pt = 1.0 - smoothstep(0.3 * size, size, length(g));
    if (pt <= 0.0) continue;
    parts += palette(fi + 0.3 * t + 0.2 * b) * pt * (1.0 + fi) + palette(fi) * pt * pt * (0.6 + uIntensity);
  }
  col += parts * 11.6 / layers;
  col *= 1.0 + 0.6 * uBass;
  col = col / (1.0 + 0.2 * col);
  return col;
}

void main() {
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
  vec3 col = effect(uv);
  col = mix(col, col * (1.0 + uBass * 1.5), uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
