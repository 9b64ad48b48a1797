// Micélio Neural: a net of filaments branching in the dark (trunks, branches near them and
// fine hyphae), with pulses of light running through. Bass thickens the trunks, mid speeds
// the pulses, treble lights the hyphae and nodes; uComplexity scales the net, uWarp bends it.

float micelioDist(vec2 p) {
  return abs(fbm(p) - 0.5);
}

float micelioLine(float d, float w) {
  return smoothstep(w, 0.22 * w, d);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.3;
  float b = beat();
  uv *= uZoom;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);

  vec2 w = uv + (vec2(fbm(0.8 * uv + 0.10 * t), fbm(0.8 * uv + 4.4 - 0.08 * t)) - 0.5) * (0.45 + 1.3 * uWarp);
  float s = 1.8 + 3.2 * uComplexity;

  float d1 = micelioDist(w * s);
  float d2 = micelioDist(2.3 * s * w + 7.1);
  float d3 = micelioDist(5.1 * s * w + 13.7);
  float trunk = micelioLine(d1, 0.050 + 0.045 * b);
  float reach = smoothstep(0.26, 0.02, d1);
  float branch = micelioLine(d2, 0.038) * reach;
  float hypha = micelioLine(d3, 0.026) * reach * (0.25 + 1.1 * uTreble * uReactivity);
  float net = max(trunk, max(0.85 * branch, hypha));
  float nodes = trunk * branch;

  float path = 1.4 * length(w) + 2.2 * fbm(0.9 * w);
  float pulse = pow(0.5 + 0.5 * sin(path * (5.0 + 11.0 * uComplexity) - t * (3.0 + 9.0 * uMid * uReactivity)), 6.0);

  vec3 col = palette(0.62 + 0.02 * t) * (0.055 + 0.05 * exp(-0.8 * length(uv)))
    + palette(0.06 + 0.09 * path + 0.05 * t) * net * (0.45 + 0.55 * uIntensity)
    + palette(0.33 + 0.2 * t) * net * pulse * (0.7 + 1.1 * b) * uReactivity
    + palette(0.82 + 0.1 * t) * pow(nodes, 1.4) * (0.35 + 0.8 * uTreble * uReactivity);
  col *= 0.85 + 0.45 * uIntensity;
  return col / (1.0 + 0.78 * col);
}

#define BASS_BOOST 1.3
