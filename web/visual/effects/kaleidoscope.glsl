// Caleidoscópio: rings with teeth inside a mirrored mandala; uKaleido sets the slice count
// (12 while it is off), uComplexity the number of rings.

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.4;
  float b = beat();
  uv *= 1.2 * uZoom;
  float segs = uKaleido > 1.5 ? uKaleido : 12.0;
  vec2 k = kaleidoFold(uv, segs);
  k = rot(0.5 * t + 0.8 * b) * k;
  float rad = length(k);
  float ang = atan(k.y, k.x);

  vec3 col = vec3(0.0);
  float layers = 4.0 + 10.0 * uComplexity;
  for (int i = 0; i < 14; i++) {
    float fi0 = float(i);
    if (fi0 >= layers) break;
    float fi = fi0 / layers;
    float ringR = fi + 0.05 + 0.06 * sin(1.5 * t + 1.3 * fi0 - 2.0 * b);
    float ring = smoothstep(0.035, 0.0, abs(rad - ringR));
    if (ring <= 0.0) continue; // a pixel lies on at most two rings
    float teeth = 0.5 + 0.5 * sin(ang * (3.0 + fi0) + t * (1.0 + fi));
    vec3 c = palette(fi + 0.2 * t + 0.3 * b);
    col += c * ring * (0.7 + 1.2 * teeth) + c * ring * ring * 0.4;
  }

  col += palette(t + b) * smoothstep(0.12 + 0.05 * b, 0.0, rad) * (1.0 + 2.0 * b);
  col += palette(t + uTreble) * smoothstep(0.8, 1.1, rad) * uTreble * 2.0 * uReactivity;
  col *= 1.0 + 0.3 * uMid * sin(8.0 * rad + t);
  col *= 0.7 + 0.5 * uIntensity;
  return col;
}

#define BASS_BOOST 1.5
