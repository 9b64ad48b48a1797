// Cristal: stained glass. Voronoi cells in a curved space, dark lead on the cell borders with
// a lit edge beside it, and the background seen through each pane refracted over five
// wavelengths. Edges narrower than about a pixel fade out instead of blurring.

vec2 cristalCentre(vec2 cell, float t) {
  return cell + 0.5 + 0.36 * vec2(sin(0.5 * t + 6.28318 * hash21(cell)), cos(0.43 * t + 6.28318 * hash21(cell + 7.13)));
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.25;
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  float dens = 2.2 + 5.5 * uComplexity;
  vec2 p = uv * dens;
  p += vec2(sin(0.6 * p.y + 0.3 * t), cos(0.55 * p.x - 0.25 * t)) * 0.9 * uWarp;
  float px = (uZoom / uResolution.y) * dens;

  // The nine neighbouring centres are found once: the nearest picks the pane, then the same
  // nine give the distance to its border.
  vec2 base = floor(p);
  vec2 rs[9];
  vec2 m = vec2(8.0);
  vec2 cell = base;
  float best = 1e9;
  for (int k = 0; k < 9; k++) {
    vec2 cc = base + vec2(float(k - 3 * (k / 3) - 1), float(k / 3 - 1));
    vec2 r = cristalCentre(cc, t) - p;
    rs[k] = r;
    float dd = dot(r, r);
    if (dd < best) { best = dd; m = r; cell = cc; }
  }
  float e = 8.0;
  for (int k = 0; k < 9; k++) {
    vec2 dr = rs[k] - m;
    if (dot(dr, dr) > 1e-4) e = min(e, dot(0.5 * (m + rs[k]), normalize(dr)));
  }

  float id = hash21(cell + 3.3);
  float thickness = 0.22 + 0.35 * uBass * uReactivity;
  float dispersion = 0.25 + 0.55 * uWarp;
  float edgeW = 0.055 - 0.026 * uTreble * uReactivity;
  float leadW = 0.45 * edgeW;
  float sharp = smoothstep(1.0, 0.35, px / max(edgeW, 1e-4));
  float bright = (0.2 + 1.2 * uIntensity) * (1.0 + 0.9 * uTreble * uReactivity) * sharp;
  float face = clamp(0.5 - 0.55 * m.y + 0.3 * m.x, 0.0, 1.0);
  float bgPhase = 0.9 * t - 1.6 * uMid * uReactivity;

  vec3 col = vec3(0.0);
  for (int k = 0; k < 5; k++) {
    float lambda = float(k) * 0.25;
    vec2 pc = p - m * thickness * (1.0 + dispersion * (lambda - 0.5));
    float field = 2.6 * length(0.35 * pc) - bgPhase;
    vec3 c = palette(0.09 * field + 0.1 * lambda + 0.1 * id + 0.3 * uMid * uReactivity);
    float de = e + (lambda - 0.5) * dispersion * 0.05;
    float line = smoothstep(edgeW + px, max(edgeW - px, 0.0), de);
    col += c * (0.22 + 0.5 * face) + palette(0.4 * lambda + 0.3 * t + 0.04 * field) * line * bright;
  }
  col *= 0.2;

  col *= 1.0 - 0.8 * smoothstep(leadW + px, max(leadW - px, 0.0), e) * sharp;
  if (hash21(cell + 1.7 * timeSeed(t, 6.0)) >= 0.86) {
    col += palette(id + 0.5 * t) * uTreble * uReactivity * (0.25 + 0.4 * face);
  }
  col *= 1.0 - 0.3 * smoothstep(0.7, 1.7, length(uv));
  return col / (1.0 + 0.3 * col);
}

void main() {
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
  vec3 col = effect(uv);
  col = mix(col, col * (1.0 + uBass * 1.5), uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
