// Digital block glitch: row shifts, banding, chromatic split and tears (uv is -1..1 on both axes).
vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 1.0;
  float b = beat();
  uv *= uZoom;
  float treb = uTreble * uReactivity;
  float row = mod(floor(18.0 * uv.y + 4.0 * t), 256.0);
  uv.x += (hash21(vec2(row, 0.0) + timeSeed(t, 6.0)) - 0.5) * (0.3 + 0.6 * b);
  float steps = 64.0 + 128.0 * uIntensity;
  uv.x = floor(uv.x * steps) / steps;
  float s = 0.02 + 0.1 * treb + 0.05 * uWarp;
  float r = vnoise(4.0 * uv + vec2(s, 0.0) + 0.3 * t);
  float g = vnoise(4.0 * uv + 0.3 * t);
  vec3 col = palette(0.5 * r + g + 0.3 * b) * (0.7 + 0.3 * sin(uv.y * uResolution.y * 1.5));
  if (hash21(vec2(0.0, floor(30.0 * uv.y)) + timeSeed(t, 3.0)) >= 0.97) col += palette(t) * uIntensity;
  col *= 1.0 + 0.6 * uBass;
  return col;
}

// Not aspect-corrected: the pattern stretches over any screen shape.
// Its own ending: the picture greys out as uBlend falls, before the bass boost.
#define OWN_MAIN
void main() {
  vec2 uv = gl_FragCoord.xy / uResolution * 2.0 - 1.0;
  vec3 col = effect(uv);
  float grey = dot(col, vec3(0.33, 0.33, 0.33));
  col = mix(col, vec3(grey), 1.0 - uBlend);
  col = mix(col, col * (1.0 + uBass), uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
