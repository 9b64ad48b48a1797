// Enhancer: black and white points, gamma, per-channel gain, brightness, a pulse with the
// sound, and inversion.
precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
uniform float uBlack;
uniform float uWhite;
uniform float uGamma;
uniform vec3 uGain;
uniform float uBrightness;
// enhancerAudioPulse × mean of bass, mid and treble
uniform float uPulse;
uniform float uInvert;

void main() {
  vec3 col = texture2D(uTex, vUv).rgb;
  col = clamp((col - uBlack) / max(uWhite - uBlack, 0.001), 0.0, 1.0);
  col = pow(max(col, 0.0), vec3(1.0 / max(uGamma, 0.05)));
  col *= uGain;
  col += uBrightness;
  col += 0.3 * uPulse;
  col = mix(col, 1.0 - col, uInvert);
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
