// A/B mixer: cut, crossfade, three wipes, luma key and chroma key between picture A and B.
// Also the master crossfade between the clean and the processed picture (mode 1).
precision highp float;
varying vec2 vUv;
uniform sampler2D uA;
uniform sampler2D uB;
// 0 cut, 1 crossfade, 2 wipe-h, 3 wipe-v, 4 wipe-radial, 5 luma, 6 chroma
uniform float uMode;
// position already clamped to 0..1 with the sound's modulation added
uniform float uPos;
uniform float uSoft;

void main() {
  vec3 a = texture2D(uA, vUv).rgb;
  vec3 b = texture2D(uB, vUv).rgb;
  float p = uPos;
  float soft = max(uSoft, 0.001);
  vec3 col;
  if (uMode < 0.5) col = p < 0.5 ? a : b;
  else if (uMode < 1.5) col = mix(a, b, p);
  else if (uMode < 2.5) col = mix(b, a, smoothstep(p - soft, p + soft, vUv.x));
  else if (uMode < 3.5) col = mix(b, a, smoothstep(p - soft, p + soft, vUv.y));
  else if (uMode < 4.5) col = mix(b, a, smoothstep(p - soft, p + soft, 1.4142 * distance(vUv, vec2(0.5))));
  else if (uMode < 5.5) col = mix(a, b, smoothstep(1.0 - p - soft, 1.0 - p + soft, dot(b, vec3(0.299, 0.587, 0.114))));
  else col = mix(a, b, smoothstep(soft, soft + 0.15, distance(b, vec3(0.0, 1.0, 0.0))) * p);
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
