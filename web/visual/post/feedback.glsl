// Feedback loop: mixes the running picture with last frame's output, zoomed, rotated,
// shifted, warped and blurred, then tone-curves, posterizes and hue-shifts it.
precision highp float;
varying vec2 vUv;
uniform sampler2D uTex;
uniform sampler2D uPrev;
uniform vec2 uResolution;
uniform float uAmount;
uniform float uZoom;
uniform float uRotate;
uniform vec2 uOffset;
uniform float uWarp;
uniform float uBlur;
uniform float uPosterize;
uniform float uShift;

vec3 prevAt(vec2 p) {
  return texture2D(uPrev, p).rgb;
}

void main() {
  vec3 cur = texture2D(uTex, vUv).rgb;
  vec2 c = (vUv - 0.5) * uZoom;
  float cs = cos(uRotate);
  float sn = sin(uRotate);
  vec2 fuv = vec2(c.x * cs - c.y * sn, c.x * sn + c.y * cs) + uOffset + 0.5;
  fuv += vec2(sin(8.0 * fuv.y), cos(8.0 * fuv.x)) * uWarp * 0.02;
  vec3 prev = prevAt(fuv);
  if (uBlur > 0.001)
    prev = 0.5 * prev + 0.25 * prevAt(fuv + vec2(uBlur / uResolution.x, 0.0)) + 0.25 * prevAt(fuv + vec2(0.0, uBlur / uResolution.y));
  vec3 col = mix(cur, prev, clamp(uAmount, 0.0, 0.95));

  // The loop's colour treatment comes in with the amount, so switching the module on or off
  // glides instead of jumping; from half an amount on it acts in full.
  float w = clamp(uAmount * 2.0, 0.0, 1.0);
  if (uPosterize > 0.001) {
    float levels = mix(256.0, 4.0, uPosterize);
    col = mix(col, floor(col * levels + 0.5) / levels, w);
  }
  if (abs(uShift) > 0.001) {
    float a = 1.2 * uShift;
    vec3 turned = vec3(col.r * cos(a) - col.b * sin(a), col.g, col.r * sin(a) + col.b * cos(a));
    col = mix(col, turned, w);
  }
  col = mix(col, col / (1.0 + 0.15 * col), w);

  // 8-bit targets round to the nearest level, so a small remainder would stay forever; moving
  // half a level further towards the source lets a black source fade all the way to black.
  vec3 d = col - cur;
  col = cur + sign(d) * max(abs(d) - 0.5 / 255.0, 0.0);
  gl_FragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
