// Cristal: stained glass. Voronoi cells in a curved space, dark lead on the cell borders with
// a lit edge beside it, and the background seen through each pane refracted over five
// wavelengths. Edges narrower than about a pixel fade out instead of blurring.
// Software GL runs a loop as a loop (counter, branch, arrays in memory) and finds no work
// shared between expressions, so the nine neighbours and the five wavelengths are written out,
// and the neighbours' hashes take their per-axis shares once per row and column: the same
// arithmetic with less of it. The lit edge's colours are looked up only in quads that have a
// pixel near a border (a loop that such quads alone stay in).

// The pane centre of the cell at (ax, ay), from its two hashes: hash21(cell) and
// hash21(cell + 7.13), each given by its per-axis shares (k, k (k + 34.345)), which the three
// cells of a row or column have in common.
vec2 cristalCentre(float ax, float ay, vec4 hx, vec4 hy, float t) {
  float h1 = hashAxes(vec2(hx.x, hy.x), vec2(hx.y, hy.y));
  float h2 = hashAxes(vec2(hx.z, hy.z), vec2(hx.w, hy.w));
  return vec2(ax, ay) + 0.5 + 0.36 * vec2(sin(0.5 * t + 6.28318 * h1), cos(0.43 * t + 6.28318 * h2));
}

// A coordinate's shares of hash21 (k and k (k + 34.345)) for a cell and for the cell + 7.13.
vec4 cristalAxis(float a, float scale) {
  float k = fract(a * scale);
  float j = fract((a + 7.13) * scale);
  return vec4(k, k * (k + 34.345), j, j * (j + 34.345));
}

void cristalNearest(vec2 r, vec2 cc, inout float best, inout vec2 m, inout vec2 cell) {
  float dd = dot(r, r);
  if (dd < best) { best = dd; m = r; cell = cc; }
}

float cristalBorder(float e, vec2 m, vec2 r) {
  vec2 dr = r - m;
  if (dot(dr, dr) > 1e-4) e = min(e, dot(0.5 * (m + r), normalize(dr)));
  return e;
}

// One wavelength of the pane: the background refracted through it.
vec3 cristalPane(float lambda, vec2 p, vec2 m, float thickness, float dispersion, float bgPhase,
                 float id, float face) {
  vec2 pc = p - m * thickness * (1.0 + dispersion * (lambda - 0.5));
  float field = 2.6 * length(0.35 * pc) - bgPhase;
  return palette(0.09 * field + 0.1 * lambda + 0.1 * id + 0.3 * uMid * uReactivity) * (0.22 + 0.5 * face);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.25;
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float dens = 2.2 + 5.5 * uComplexity;
  vec2 p = uv * dens;
  p += vec2(sin(0.6 * p.y + 0.3 * t), cos(0.55 * p.x - 0.25 * t)) * 0.9 * uWarp;
  float px = (uZoom / uResolution.y) * dens;

  // The nine neighbouring centres are found once: the nearest picks the pane (ties to the
  // first, row by row), then the same nine give the distance to its border.
  vec2 base = floor(p);
  float x0 = base.x - 1.0, x1 = base.x, x2 = base.x + 1.0;
  float y0 = base.y - 1.0, y1 = base.y, y2 = base.y + 1.0;
  vec4 hx0 = cristalAxis(x0, 123.34), hx1 = cristalAxis(x1, 123.34), hx2 = cristalAxis(x2, 123.34);
  vec4 hy0 = cristalAxis(y0, 345.45), hy1 = cristalAxis(y1, 345.45), hy2 = cristalAxis(y2, 345.45);
  vec2 r0 = cristalCentre(x0, y0, hx0, hy0, t) - p;
  vec2 r1 = cristalCentre(x1, y0, hx1, hy0, t) - p;
  vec2 r2 = cristalCentre(x2, y0, hx2, hy0, t) - p;
  vec2 r3 = cristalCentre(x0, y1, hx0, hy1, t) - p;
  vec2 r4 = cristalCentre(x1, y1, hx1, hy1, t) - p;
  vec2 r5 = cristalCentre(x2, y1, hx2, hy1, t) - p;
  vec2 r6 = cristalCentre(x0, y2, hx0, hy2, t) - p;
  vec2 r7 = cristalCentre(x1, y2, hx1, hy2, t) - p;
  vec2 r8 = cristalCentre(x2, y2, hx2, hy2, t) - p;
  vec2 m = vec2(8.0);
  vec2 cell = base;
  float best = 1e9;
  cristalNearest(r0, vec2(x0, y0), best, m, cell);
  cristalNearest(r1, vec2(x1, y0), best, m, cell);
  cristalNearest(r2, vec2(x2, y0), best, m, cell);
  cristalNearest(r3, vec2(x0, y1), best, m, cell);
  cristalNearest(r4, vec2(x1, y1), best, m, cell);
  cristalNearest(r5, vec2(x2, y1), best, m, cell);
  cristalNearest(r6, vec2(x0, y2), best, m, cell);
  cristalNearest(r7, vec2(x1, y2), best, m, cell);
  cristalNearest(r8, vec2(x2, y2), best, m, cell);
  float e = 8.0;
  e = cristalBorder(e, m, r0);
  e = cristalBorder(e, m, r1);
  e = cristalBorder(e, m, r2);
  e = cristalBorder(e, m, r3);
  e = cristalBorder(e, m, r4);
  e = cristalBorder(e, m, r5);
  e = cristalBorder(e, m, r6);
  e = cristalBorder(e, m, r7);
  e = cristalBorder(e, m, r8);

  float id = hash21(cell + 3.3);
  float thickness = 0.22 + 0.35 * uBass * uReactivity;
  float dispersion = 0.25 + 0.55 * uWarp;
  float edgeW = 0.055 - 0.026 * uTreble * uReactivity;
  float leadW = 0.45 * edgeW;
  float sharp = smoothstep(1.0, 0.35, px / max(edgeW, 1e-4));
  float bright = (0.2 + 1.2 * uIntensity) * (1.0 + 0.9 * uTreble * uReactivity) * sharp;
  float face = clamp(0.5 - 0.55 * m.y + 0.3 * m.x, 0.0, 1.0);
  float bgPhase = 0.9 * t - 1.6 * uMid * uReactivity;

  vec3 col = cristalPane(0.0, p, m, thickness, dispersion, bgPhase, id, face)
    + cristalPane(0.25, p, m, thickness, dispersion, bgPhase, id, face)
    + cristalPane(0.5, p, m, thickness, dispersion, bgPhase, id, face)
    + cristalPane(0.75, p, m, thickness, dispersion, bgPhase, id, face)
    + cristalPane(1.0, p, m, thickness, dispersion, bgPhase, id, face);
  // The lit edge, wavelength by wavelength, where the border is near enough to light any of
  // them: an `if` would not spare the other pixels, but a loop ends once a quad's pixels have
  // all left it, so away from the borders only its first pass is paid.
  bool nearEdge = e - 0.5 * dispersion * 0.05 < edgeW + px;
  for (int k = 0; k < 5; k++) {
    if (!nearEdge) break;
    float lambda = float(k) * 0.25;
    vec2 pc = p - m * thickness * (1.0 + dispersion * (lambda - 0.5));
    float field = 2.6 * length(0.35 * pc) - bgPhase;
    float de = e + (lambda - 0.5) * dispersion * 0.05;
    float line = smoothstep(edgeW + px, max(edgeW - px, 0.0), de);
    col += palette(0.4 * lambda + 0.3 * t + 0.04 * field) * line * bright;
  }
  col *= 0.2;

  col *= 1.0 - 0.8 * smoothstep(leadW + px, max(leadW - px, 0.0), e) * sharp;
  if (hash21(cell + 1.7 * timeSeed(t, 6.0)) >= 0.86) {
    col += palette(id + 0.5 * t) * uTreble * uReactivity * (0.25 + 0.4 * face);
  }
  col *= 1.0 - 0.3 * smoothstep(0.7, 1.7, length(uv));
  return col / (1.0 + 0.3 * col);
}

#define BASS_BOOST 1.5
