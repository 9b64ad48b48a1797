// Flow-advected particle grids over an fbm nebula. The layer count (6 to 14) follows
// complexity; the exposure is normalised to that of 11.6 layers. Its noise is vnoiseShared,
// the same noise as vnoise for less arithmetic. The layer loop stops at the end of the last
// layer's pass (a stop tested at the top would cost the block one more pass, masked).

// Worked out once a frame on the CPU (particles.ts), per layer: the colour that follows the
// clock and the beat, and the layer's own hue with its particle size in the fourth float.
uniform vec3 uPartTint[14];
uniform vec4 uPartCore[14];

// Three octaves of fbm, rescaled so its range matches the five-octave version.
float fbm3(vec2 p) {
  return fbmShared3(p).x * 1.1071;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.3;
  float b = beat();
  float x = uComplexity;
  float layers = 6.0 + 8.0 * x * (1.8 - 0.8 * x);
  uv *= 1.4 * uZoom;
  vec2 nb = uv + 0.2 * t;
  vec3 col = palette(fbmShared5(nb) + 0.1 * t) * (0.15 + 0.12 * uIntensity) + palette(fbmShared5(1.7 * nb - 0.15 * t) + 0.3) * 0.10;
  vec3 parts = vec3(0.0);
  // what the layers share, taken out of the loop by hand (software GL recomputes it per pass)
  vec2 flowAt = 0.6 * uv;
  float drift = 0.5 * t;
  float coreGain = 0.6 + uIntensity;
  for (int i = 0; i < 14; i++) {
    float fl = float(i);
    float fi = fl / layers;
    float shift = 3.0 * fi;
    vec2 flow = vec2(fbm3(flowAt + vec2(drift, shift)), fbm3(flowAt + vec2(shift, drift))) * 2.0 - 1.0;
    vec2 p = uv + flow * (0.4 + 0.5 * fi);
    vec2 g = fract(p * (4.0 + 3.0 * fi)) - 0.5;
    vec4 core = uPartCore[i];
    float size = core.a;
    float pt = 1.0 - smoothstep(0.3 * size, size, length(g));
    parts += uPartTint[i] * pt * (1.0 + fi) + core.rgb * pt * pt * coreGain;
    if (fl + 1.0 >= layers) break;
  }
  col += parts * 11.6 / layers;
  col *= 1.0 + 0.6 * uBass;
  col = col / (1.0 + 0.2 * col);
  return col;
}

#define BASS_BOOST 1.5
