precision highp float;

uniform float uTime;
uniform vec2 uResolution;
uniform float uBass;
uniform float uMid;
uniform float uTreble;
uniform float uVolume;
uniform float uIntensity;
uniform float uSpeed;
uniform float uHue;
uniform float uReactivity;
uniform int uColorMode;
uniform float uBlend;
uniform float uZoom;
uniform float uWarp;
uniform float uKaleido;
uniform float uComplexity;
uniform float uSaturation;
uniform float uContrast;
uniform float uExposure;

// Radial symmetry: segs slices, each mirrored about its centre line. Below 1.5 slices the
// coordinate is returned untouched, so kaleido 0 and 1 both mean "off".
vec2 kaleidoFold(vec2 uv, float segs) {
  if (segs <= 1.5) return uv;
  float angle = atan(uv.y, uv.x);
  float radius = length(uv);
  float slice = 6.28318 / segs;
  angle = mod(angle, slice);
  angle = abs(angle - slice / 2.0);
  return vec2(cos(angle), sin(angle)) * radius;
}

// Saturation around luma, contrast around mid-grey, clamp, then the exposure curve, which
// is skipped at exactly 1 so the default picture is untouched.
vec3 colorGrade(vec3 c) {
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(luma), c, uSaturation);
  c = (c - 0.5) * uContrast + 0.5;
  c = clamp(c, 0.0, 1.0);
  if (uExposure != 1.0) c = 1.0 - pow(1.0 - c, vec3(uExposure));
  return c;
}

// The colour mode's palette, looked up on the CPU once a frame (paletteForms.ts): a cosine wave
// 0.5 + 0.5 cos(6.2831 (scale t + phase) + add), or a ramp through five evenly spaced stops,
// given as the first stop and the four steps between stops. Both are computed and one is
// selected, in plain arithmetic: software GL runs every arm of a branch, a ?: chain or a uniform
// array access at a high price on every call.
uniform vec3 uPalPhase;
uniform vec3 uPalAdd;
uniform vec2 uPalForm; // x: the wave's scale; y: 1 for a ramp
uniform vec3 uPalRamp0;
uniform vec3 uPalRamp1;
uniform vec3 uPalRamp2;
uniform vec3 uPalRamp3;
uniform vec3 uPalRamp4;

vec3 palette(float t) {
  t = fract(t + uHue);
  vec3 wave = 0.5 + 0.5 * cos(6.2831 * (uPalForm.x * t + uPalPhase) + uPalAdd);
  float s = 4.0 * t;
  vec3 ramp = uPalRamp0 + uPalRamp1 * clamp(s, 0.0, 1.0) + uPalRamp2 * clamp(s - 1.0, 0.0, 1.0)
    + uPalRamp3 * clamp(s - 2.0, 0.0, 1.0) + uPalRamp4 * clamp(s - 3.0, 0.0, 1.0);
  return uPalForm.y > 0.5 ? ramp : wave;
}

// rot(a) * p = (cos a x + sin a y, -sin a x + cos a y)
mat2 rot(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat2(c, -s, s, c);
}

float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 345.45));
  p += dot(p, p + 34.345);
  return fract(p.x * p.y);
}

// hash21 keeps its fractional bits only while its input stays within about a thousand. Seeds
// that grow with show time (floor(rate * t), a scrolling row) turn grain into stripes and then
// into a flat colour after minutes or hours, so time reaches the hashes through these helpers.

// A step count (an integer-valued float such as floor(rate * t)) as a small hash offset: its
// residues mod 61 and 53 run 3233 steps before the pair repeats, and neither passes 60.
vec2 stepSeed(float s) {
  return vec2(mod(s, 61.0), mod(s, 53.0));
}

vec2 timeSeed(float t, float rate) {
  return stepSeed(floor(rate * t));
}

float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash21(i);
  float b = hash21(i + vec2(1.0, 0.0));
  float c = hash21(i + vec2(0.0, 1.0));
  float d = hash21(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// vnoise with hash21's per-axis work shared between the four corners: a corner's hash takes
// fract(i * k) and then q (q + 34.345) on each axis, and each of those is common to two corners.
// The same noise as vnoise at about two thirds of its arithmetic, which software GL does not
// find on its own.
float hashAxes(vec2 q, vec2 r) {
  q += r.x + r.y;
  return fract(q.x * q.y);
}

// hash21 at a lattice cell's four corners (i, i + x, i + y, i + xy), each axis's share of the
// work done once for the cell.
vec4 latticeCorners(vec2 i) {
  vec2 k0 = fract(i * vec2(123.34, 345.45));
  vec2 k1 = fract((i + 1.0) * vec2(123.34, 345.45));
  vec2 r0 = k0 * (k0 + 34.345);
  vec2 r1 = k1 * (k1 + 34.345);
  return vec4(hashAxes(k0, r0), hashAxes(vec2(k1.x, k0.y), vec2(r1.x, r0.y)),
              hashAxes(vec2(k0.x, k1.y), vec2(r0.x, r1.y)), hashAxes(k1, r1));
}

float vnoiseShared(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  vec4 h = latticeCorners(i);
  return mix(mix(h.x, h.y, u.x), mix(h.z, h.w, u.x), u.y);
}

// vnoise whose lattice repeats every `period` rows along y, for noise scrolled along y by time:
// the same picture as vnoise while y < period, and continuous across the wrap.
float vnoiseLoopY(vec2 p, float period) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float y0 = mod(i.y, period);
  float y1 = mod(i.y + 1.0, period);
  float a = hash21(vec2(i.x, y0));
  float b = hash21(vec2(i.x + 1.0, y0));
  float c = hash21(vec2(i.x, y1));
  float d = hash21(vec2(i.x + 1.0, y1));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// fbm's turn between octaves: M p = (1.6 x - 1.2 y, 1.2 x + 1.6 y).
const mat2 FBM_TURN = mat2(1.6, 1.2, -1.2, 1.6);

// Five octaves; the amplitudes sum to 0.96875. The octaves are written out, here and below:
// software GL runs a loop as a loop, paying its counter and branch at every octave.
float fbm(vec2 p) {
  float v = 0.5 * vnoise(p);
  p = FBM_TURN * p;
  v += 0.25 * vnoise(p);
  p = FBM_TURN * p;
  v += 0.125 * vnoise(p);
  p = FBM_TURN * p;
  v += 0.0625 * vnoise(p);
  p = FBM_TURN * p;
  return v + 0.03125 * vnoise(p);
}

// fbm's first three octaves over vnoiseShared (x: their sum; yz: where the fourth is taken).
vec3 fbmShared3(vec2 p) {
  float v = 0.5 * vnoiseShared(p);
  p = FBM_TURN * p;
  v += 0.25 * vnoiseShared(p);
  p = FBM_TURN * p;
  v += 0.125 * vnoiseShared(p);
  return vec3(v, FBM_TURN * p);
}

// fbm's first four octaves over vnoiseShared.
float fbmShared4(vec2 p) {
  vec3 f = fbmShared3(p);
  return f.x + 0.0625 * vnoiseShared(f.yz);
}

// fbm over vnoiseShared: the same sums as fbm's, for the effects that take the cheaper noise.
float fbmShared5(vec2 p) {
  vec3 f = fbmShared3(p);
  return f.x + 0.0625 * vnoiseShared(f.yz) + 0.03125 * vnoiseShared(FBM_TURN * f.yz);
}

float beat() {
  return uBass * uReactivity;
}

float smin(float a, float b, float k) {
  float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

mat3 rot3(float yaw, float pitch) {
  float cy = cos(yaw);
  float sy = sin(yaw);
  float cp = cos(pitch);
  float sp = sin(pitch);
  mat3 ry = mat3(cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy);
  mat3 rp = mat3(cp, -sp, 0.0, sp, cp, 0.0, 0.0, 0.0, 1.0);
  return ry * rp;
}
