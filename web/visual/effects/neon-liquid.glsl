// Seven metaballs in an fbm-warped field, drawn as a neon contour with an inner glow.
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.4;
  float b = beat();
  uv *= 1.2 * uZoom;
  vec2 warp = vec2(fbm(1.5 * uv + 0.3 * t), fbm(1.5 * uv - 0.3 * t + 31.0));
  uv += (warp - 0.5) * (0.25 + 0.5 * uWarp + 0.4 * uMid * uReactivity);
  float m = 0.0;
  for (int i = 0; i < 7; i++) {
    float fi = float(i);
    vec2 p = vec2(0.7 * sin(0.6 * t + 1.7 * fi + 2.0 * uBass), 0.7 * cos(0.5 * t + 2.3 * fi + 2.0 * uMid));
    float r = 0.18 + 0.08 * sin(1.2 * t + fi) + 0.06 * uBass;
    vec2 d = uv - p;
    m += r * r / max(dot(d, d), 1e-6);
  }
  float surf = smoothstep(0.9, 1.4, m) - smoothstep(1.4, 2.6, m);
  float glow = smoothstep(0.4, 1.0, m) * uIntensity;
  vec3 col = palette(0.3 * m + 0.2 * t + 0.4 * b) * surf * 2.0;
  col += palette(0.1 * m + 0.3) * glow * 0.8;
  col += palette(t + uTreble) * surf * uTreble * 1.4 * uReactivity;
  col += palette(length(uv) + t + uTreble) * (1.0 - smoothstep(1.4, 2.6, m)) * 0.15;
  col *= 1.0 + 0.5 * uBass;
  return col;
}

// Its own ending: uBlend deepens the colours (squares them) instead of boosting on the bass.
#define OWN_MAIN
void main() {
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
  vec3 col = effect(uv);
  col = mix(col, col * col, uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
