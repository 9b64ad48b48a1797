// Dirty mix: analog sync faults — vertical sway and roll, torn bands, jittering lines,
// red/blue misregistration and dark tracking bands.
precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uResolution;
// seconds since the renderer started, for smooth motion
uniform float uTime;
// the same time wrapped to a minute, for everything that feeds a hash
uniform float uHashTime;
uniform float uAmount;
uniform float uSyncDrift;
uniform float uTear;
uniform float uRoll;
uniform float uJitter;
// 0.006 × colorBleed + 0.002 × |phaseOffset|
uniform float uBleed;
uniform float uTracking;

float h(float v) {
  return fract(sin(127.1 * v) * 43758.5453);
}

void main() {
  vec2 p = vUv;
  p.y += sin(1.5 * uTime) * uSyncDrift * 0.05;
  float band = floor(30.0 * p.y);
  p.y += sin(3.0 * uTime + 2.0 * band) * uRoll * 0.015;
  float tearBand = floor(18.0 * p.y + 0.5 * uHashTime);
  float tear = h(tearBand) >= 0.75 ? h(tearBand + 1.0) : 0.0;
  p.x += (tear - 0.5) * uTear * 0.25;
  float line = floor(p.y * uResolution.y);
  p.x += (h(line + floor(30.0 * uHashTime)) - 0.5) * uJitter * 0.008;
  vec2 bleed = vec2(uBleed, 0.0);
  vec3 col = vec3(texture2D(uTex, p + bleed).r, texture2D(uTex, p).g, texture2D(uTex, p - bleed).b);
  float trBand = floor(12.0 * p.y - 2.0 * uHashTime);
  float tr = h(trBand) >= 0.7 ? uTracking : 0.0;
  col *= 1.0 - 0.4 * tr;
  col += 0.15 * tr * (h(50.0 * p.x + uHashTime) - 0.5);
  col = mix(texture2D(uTex, vUv).rgb, col, clamp(uAmount, 0.0, 1.0));
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
