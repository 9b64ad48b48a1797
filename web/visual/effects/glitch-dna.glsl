// DNA Glitch: a double helix whose rows break sideways in rhythmic blocks, with bit sparks.
// The entry point hands over doubled coordinates.

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.6;
  float b = beat();
  uv *= uZoom;
  float treb = uTreble * uReactivity;
  float yy = uv.y + 0.3 * t;
  float hA = sin(6.0 * uv.x + 2.0 * yy);
  float hB = sin(6.0 * uv.x + 2.0 * yy + 3.1415);
  float rung = abs(sin(12.0 * uv.x + yy));

  float block = mod(floor(14.0 * uv.y + 3.0 * t), 256.0);
  float shift = (hash21(vec2(block, 0.0) + stepSeed(floor(4.0 * t + 2.0 * b))) - 0.5)
    * step(0.7, hash21(vec2(0.0, block) + timeSeed(t, 6.0))) * (0.15 + 0.3 * b);
  float xx = uv.x + shift;

  float ha = abs(sin(6.0 * xx + 2.0 * yy));
  float hb = abs(sin(6.0 * xx + 2.0 * yy + 3.1415));
  float dna = smoothstep(0.08, 0.0, ha) + smoothstep(0.08, 0.0, hb)
    + 0.5 * smoothstep(0.05, 0.0, abs(rung - 1.0)) * smoothstep(0.1, 0.3, abs(hA - hB));

  vec3 col = palette(0.5 * uv.x + 0.2 * t) * (0.10 + 0.08 * (1.0 - min(abs(hA), abs(hB))))
    + palette(0.5 * uv.x + 0.2 * t + 0.3 * b) * dna * 1.4;

  vec2 cell = mod(floor(uv * vec2(20.0, 10.0) + t), 1024.0);
  vec2 gp = fract(uv * vec2(20.0, 10.0) + t) - 0.5;
  col += palette(t + uv.y) * step(0.90, hash21(cell)) * smoothstep(0.12, 0.0, length(gp)) * (0.6 + treb);
  col += palette(t) * (hash21(200.0 * uv + mod(t, 64.0)) - 0.5) * treb * 0.25;

  col *= 0.88 + 0.12 * sin(uv.y * uResolution.y * 1.2);
  col *= 0.8 + 0.5 * uIntensity;
  col *= 1.0 + 0.5 * b;
  return col / (1.0 + 0.2 * col);
}

#define BASS_BOOST 1.0
#define UV_SCALE 2.0
