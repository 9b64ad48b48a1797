// Grade Laser: synthwave horizon with a striped sun, a scrolling floor grid and laser beams.
// uWarp lifts the horizon (0.12 to 0.30 above the centre).

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed;
  float b = beat();
  uv *= uZoom;
  float treb = uTreble * uReactivity;
  float horizon = 0.12 + 0.18 * uWarp;
  float g = uv.y - horizon;
  vec3 col = vec3(0.0);

  float s = clamp(g / (1.0 - horizon), 0.0, 1.0);
  if (g > 0.0) {
    vec3 sky = mix(palette(0.02 + 0.03 * t), palette(0.85 + 0.03 * t), smoothstep(0.0, 0.45, s));
    sky = mix(sky, palette(0.62 + 0.03 * t), smoothstep(0.4, 1.0, s));
    col += sky * (0.55 + 0.45 * (1.0 - s));
  }

  {
    vec2 centre = vec2(0.0, horizon + 0.30);
    float sunD = length((uv - centre) * vec2(1.0, 1.25));
    float R = 0.26 + 0.03 * b;
    float disc = smoothstep(R, R - 0.004, sunD);
    float bandY = (uv.y - centre.y) / R;
    float bands = step(0.5, fract(7.0 * bandY - 0.15 * t));
    float bandMask = smoothstep(0.0, -0.9, bandY) * (1.0 - bands);
    vec3 sunCol = mix(palette(0.95), palette(0.08), smoothstep(-1.0, 1.0, bandY));
    col += sunCol * disc * (1.0 - bandMask);
    float halo = smoothstep(0.9, R, sunD) * smoothstep(2.2, R, sunD);
    col += palette(0.97) * halo * halo * (0.5 + 0.6 * uIntensity);

    float st = hash21(vec2(floor(90.0 * uv.x), floor(50.0 * uv.y)));
    float star = step(0.992, st) * smoothstep(0.35, 1.0, s);
    col += vec3(1.0) * star * (0.5 + 0.5 * sin(3.0 * t + 60.0 * st)) * (0.6 + treb);
  }

  if (g < 0.0) {
    float z = 0.35 / max(horizon - uv.y, 0.0015);
    float x = uv.x * z;
    float gz = fract(0.30 * z - 1.6 * t - 0.5 * b);
    float gx = fract(0.5 * x);
    float lw = 0.025 + 0.02 / max(z, 0.1);
    float lineT = smoothstep(lw, 0.0, abs(gz - 0.5));
    float lineX = smoothstep(lw, 0.0, abs(gx - 0.5));
    float grid = max(lineT, lineX);
    vec3 gridCol = mix(palette(0.58 + 0.05 * t), palette(0.90 + 0.2 * b), lineX);
    col += gridCol * grid * (1.4 + uIntensity) + gridCol * grid * grid * 0.8;
    col += vec3(1.0) * lineT * lineX * (1.0 + 3.0 * b);
    float ring = smoothstep(0.08, 0.0, abs(fract(0.06 * z - 0.4 * t - 0.25 * b) - 0.5));
    col += palette(b + 0.1 * t) * ring * (0.4 + 2.0 * b);
    col *= smoothstep(0.0, 0.55, -g);
  }

  col += palette(0.95) * exp(-(16.0 * g) * (16.0 * g)) * (0.8 + 2.5 * b);
  float up = 6.0 * max(g, 0.0);
  float down = 9.0 * max(-g, 0.0);
  float haze = 0.5 * exp(-up * up) + 0.6 * exp(-down * down);
  col += palette(0.88) * haze * (0.25 + 0.5 * b) * uIntensity;

  for (int i = 0; i < 6; i++) {
    float fi = float(i);
    float x = (hash21(vec2(1.3 * fi, 0.0)) - 0.5) * 1.9 + 0.12 * sin(t * (0.3 + 0.07 * fi) + fi);
    float width = 0.006 + 0.02 * treb;
    float beam = smoothstep(width, 0.0, abs(uv.x - x));
    float fall = smoothstep(horizon, horizon + 1.0, uv.y);
    if (beam * fall <= 0.0) continue; // most pixels are far from every beam
    vec3 c = palette(0.16 * fi + 0.1 * t);
    col += c * beam * fall * (0.5 + 1.5 * treb) + c * beam * beam * fall * (1.0 + 2.0 * treb);
  }

  col *= 0.85 + 0.5 * uIntensity;
  return col / (1.0 + 0.35 * col);
}

#define BASS_BOOST 1.2
