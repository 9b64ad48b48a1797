// Layered sine interference; the layer count follows intensity (5 to 11, bound 12).
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.5;
  float b = beat();
  uv *= uZoom;
  float layers = 5.0 + 6.0 * uIntensity;
  float sum = 0.0;
  float fi = 0.0;
  for (int i = 0; i < 12; i++) {
    float fl = float(i);
    if (fl >= layers) break;
    fi = fl / layers;
    vec2 p = uv * (2.0 + 3.0 * fi);
    float w = sin(3.0 * p.x + t * (1.0 + fi) + 6.28 * fi) * cos(2.4 * p.y - 0.7 * t + 4.0 * b * fi);
    w += 0.5 * sin(4.0 * length(p) - 2.0 * t - 6.0 * b);
    sum += w / (1.0 + 0.6 * fl);
  }
  // The sum can leave -1..1; pow of a negative base is undefined, so keep the base at 0 or more.
  float v = max(0.5 * sum + 0.5, 0.0);
  v = pow(v, 1.5 - uIntensity);
  vec3 col = palette(v + fi + 0.5 * b) + palette(2.0 * v + uMid) * uIntensity * 0.4;
  col *= 0.6 + 0.8 * v;
  return col;
}

#define BASS_BOOST 1.5
