// Fits one picture (image, GIF frame, video or camera) into its layer's target and keys out a colour.
precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uResolution;
uniform vec2 uMediaSize;
// 0 contain, 1 cover, 2 stretch
uniform float uFit;
uniform float uChroma;
uniform vec3 uChromaColor;
uniform float uChromaThresh;
uniform float uChromaSmooth;

void main() {
  float targetAspect = uResolution.x / max(uResolution.y, 1.0);
  float mediaAspect = max(uMediaSize.x, 1.0) / max(uMediaSize.y, 1.0);
  float ratio = mediaAspect / max(targetAspect, 1e-6);
  vec2 uv = vUv - 0.5;
  if (uFit < 0.5) {
    if (ratio > 1.0) uv.y *= ratio; else uv.x /= ratio;
  } else if (uFit < 1.5) {
    if (ratio > 1.0) uv.x /= ratio; else uv.y *= ratio;
  }
  uv += 0.5;
  if (uFit < 1.5 && (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)) {
    gl_FragColor = vec4(0.0);
    return;
  }
  vec4 col = texture2D(uTex, uv);
  if (uChroma > 0.5) {
    // a zero-width edge is a hard cut, not smoothstep's undefined equal-edges case
    float edge = max(uChromaSmooth, 1e-4);
    col.a *= smoothstep(uChromaThresh, uChromaThresh + edge, distance(col.rgb, uChromaColor));
  }
  gl_FragColor = col;
}
