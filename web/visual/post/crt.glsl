// CRT / VHS tube: curvature, tape jitter, RGB aberration, ghosting, chroma bleed, halation,
// scan lines, tracking lines, dropout, grain, posterize, colour treatment and vignette, dosed
// as a whole by the intensity. Follows hash.glsl.
precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uResolution;
uniform float uTime;
// the time wrapped to a minute, for everything that feeds a hash
uniform float uHashTime;
uniform float uIntensity;
uniform float uScanlines;
uniform float uCurvature;
uniform float uVignette;
uniform float uLumaNoise;
uniform float uChromaNoise;
uniform float uAberration;
uniform float uGhosting;
uniform float uTapeJitter;
uniform float uTrackingLines;
uniform float uDropout;
uniform float uPosterize;
uniform float uColorMode;
uniform float uHalation;
uniform float uChromaBleed;
uniform float uScanlineCount;

const vec2 GRAIN = vec2(960.0, 540.0);
const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 at(vec2 p) {
  return texture2D(uTex, p).rgb;
}

vec2 iq(vec3 c) {
  return vec2(dot(c, vec3(0.596, -0.274, -0.322)), dot(c, vec3(0.211, -0.523, 0.312)));
}

vec3 tube(vec2 uv, vec2 c) {
  float k = 0.012 * uAberration;
  vec2 d = uv - 0.5;
  vec3 col = vec3(at(uv + d * k).r, at(uv).g, at(uv - d * k).b);
  if (uGhosting > 0.001) col = mix(col, at(uv + vec2(0.01 * uGhosting, 0.0)), 0.3 * uGhosting);
  if (uChromaBleed > 0.001) {
    float s = 0.006 * uChromaBleed;
    vec2 spread = (2.0 * iq(col) + iq(at(uv + vec2(s, 0.0))) + iq(at(uv - vec2(s, 0.0))) +
                   0.5 * iq(at(uv + vec2(2.0 * s, 0.0))) + 0.5 * iq(at(uv - vec2(2.0 * s, 0.0)))) / 5.0;
    float y = dot(col, LUMA);
    vec2 q = mix(iq(col), spread, uChromaBleed);
    col = vec3(y + 0.956 * q.x + 0.621 * q.y, y - 0.272 * q.x - 0.647 * q.y, y - 1.106 * q.x + 1.703 * q.y);
  }
  if (uHalation > 0.001) {
    float s = 0.004 + 0.008 * uHalation;
    vec2 dg = 0.7 * vec2(s, s);
    vec3 bl = (at(uv + vec2(s, 0.0)) + at(uv - vec2(s, 0.0)) + at(uv + vec2(0.0, s)) + at(uv - vec2(0.0, s)) + at(uv + dg) + at(uv - dg)) / 6.0;
    col += max(bl - 0.55, 0.0) / 0.45 * uHalation * 0.85;
  }
  if (uScanlines > 0.001) {
    float lines = max(uScanlineCount, 60.0);
    float sl = 0.5 + 0.5 * cos(uv.y * lines * 6.28318);
    // lines thinner than two pixels fade out instead of beating against the pixel grid
    float fade = clamp(uResolution.y / (2.0 * lines), 0.0, 1.0);
    col *= 1.0 - uScanlines * (1.0 - sl) * 0.5 * fade;
  }
  if (uTrackingLines > 0.001) col += (fract(3.0 * uv.y - 0.3 * uTime) >= 0.96 ? 1.0 : 0.0) * uTrackingLines * 0.15;
  if (uDropout > 0.001 && hash21(vec2(floor(30.0 * uv.y), floor(8.0 * uHashTime))) >= 1.0 - 0.3 * uDropout) col *= 0.15;
  float n = hash21(uv * GRAIN + 60.0 * uHashTime);
  col += (n - 0.5) * uLumaNoise;
  float m = hash21(uv * 2.0 * GRAIN + 90.0 * uHashTime);
  col.r += (m - 0.5) * uChromaNoise;
  col.b += (hash21(vec2(7.3 * m, 3.1 * m)) - 0.5) * uChromaNoise;
  if (uPosterize > 0.001) {
    float levels = mix(256.0, 3.0, uPosterize);
    col = floor(col * levels + 0.5) / levels;
  }
  if (uColorMode > 0.5 && uColorMode < 1.5) col = vec3(dot(col, LUMA));
  else if (uColorMode > 1.5 && uColorMode < 2.5) col = 1.0 - col;
  else if (uColorMode > 2.5) {
    float l = dot(col, LUMA);
    col = mix(col, vec3(1.1 * l, 0.2 * l, 0.9 * l), 0.6);
  }
  if (uVignette > 0.001) col *= mix(1.0, 1.0 - smoothstep(0.35, 0.8, length(c)), uVignette);
  return col;
}

void main() {
  vec2 c = vUv - 0.5;
  c *= 1.0 + 1.5 * uCurvature * dot(c, c);
  vec2 uv = c + 0.5;
  if (uTapeJitter > 0.001) uv.x += (hash21(vec2(floor(100.0 * uv.y), floor(25.0 * uHashTime))) - 0.5) * uTapeJitter * 0.01;
  // outside the curved screen the tube is black, dosed by the intensity like everything else
  bool outside = uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0;
  vec3 col = outside ? vec3(0.0) : tube(uv, c);
  col = mix(at(vUv), col, clamp(uIntensity, 0.0, 1.0));
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
