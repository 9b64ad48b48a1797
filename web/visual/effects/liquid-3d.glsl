// Líquido 3D: a ray-marched breathing blob with two satellites melting into it. The noise
// on the surface is paid only near it, by the march without its finest octave, and the
// normal takes the noise's slope analytically in one pass instead of four more evaluations,
// both with vnoiseShared's cheaper corner hashes; uComplexity sets the step budget (60 to 100).
// Software GL neither unrolls loops nor lifts work out of them, so the octaves are written out,
// and what follows only the clock (camera, the bodies' places, the ripple's depth, four colours)
// is worked out once a frame on the CPU (liquid-3d.ts): the same arithmetic, done fewer times.

// The frame's camera (rot3(0.3 t, 0.4 sin(0.4 t))); its shape: (the body's radius, the ripple's
// depth, 0), then the two satellites' centres; its colours: glow, rim, halo, treble wash.
uniform mat3 uLiqCamera;
uniform vec3 uLiqForma[3];
uniform vec3 uLiqCores[4];

float liquidRadius;
vec3 liquidSat1;
vec3 liquidSat2;
float liquidDepth;

void liquidPlace() {
  liquidRadius = uLiqForma[0].x;
  liquidDepth = uLiqForma[0].y;
  liquidSat1 = uLiqForma[1];
  liquidSat2 = uLiqForma[2];
}

float liquidShape(vec3 p) {
  float body = length(p) - liquidRadius;
  float s1 = length(p - liquidSat1) - 0.5;
  float s2 = length(p - liquidSat2) - 0.45;
  return smin(body, smin(s1, s2, 0.6), 0.8);
}

// fbm's first four octaves (fbmShared(p, 4)), written out.
float liquidRipple(vec2 p) {
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  float v = 0.5 * vnoiseShared(p);
  p = m * p;
  v += 0.25 * vnoiseShared(p);
  p = m * p;
  v += 0.125 * vnoiseShared(p);
  p = m * p;
  return v + 0.0625 * vnoiseShared(p);
}

// The march's field takes fbm's first four octaves: the fifth moves the surface by under
// 0.008, about the distance at which the march stops; the shading still takes its slope in full.
float liquidField(vec3 p, float tl) {
  float d = liquidShape(p);
  if (d > 0.45) return d;
  return d + (liquidRipple(2.0 * p.xy + tl) - 0.5) * liquidDepth;
}

// The gradient of one value-noise octave (smoothstep weights) at p.
vec2 noiseSlope(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  vec2 du = 6.0 * f * (1.0 - f);
  vec4 h = latticeCorners(i);
  float k11 = h.x - h.y - h.z + h.w;
  return du * (vec2(h.y - h.x, h.z - h.x) + k11 * u.yx);
}

// The gradient of fbm at p, taken analytically octave by octave (the chain rule through the
// octave matrix), in place of four more fbm evaluations for the normal's x and y slopes.
vec2 fbmGrad(vec2 p) {
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  vec2 g = 0.5 * noiseSlope(p);
  p = m * p;
  mat2 j = m;
  g += 0.25 * (noiseSlope(p) * j);
  p = m * p;
  j = m * j;
  g += 0.125 * (noiseSlope(p) * j);
  p = m * p;
  j = m * j;
  g += 0.0625 * (noiseSlope(p) * j);
  p = m * p;
  j = m * j;
  return g + 0.03125 * (noiseSlope(p) * j);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.4;
  float tl = t;
  liquidPlace();
  uv *= uZoom;
  // The camera orbits the blob: position and rays turn together, so the blob stays in view
  // (turning the rays alone would look away from it for most of each turn).
  mat3 cam = uLiqCamera;
  vec3 ro = cam * vec3(0.0, 0.0, -3.4);
  vec3 rd = cam * normalize(vec3(uv, 1.4));

  float steps = 60.0 + 40.0 * uComplexity;
  float dist = 0.0;
  float s = 1.0;
  float glow = 0.0;
  for (int i = 0; i < 100; i++) {
    if (float(i) >= steps) break;
    s = liquidField(ro + rd * dist, tl);
    if (s < 0.006) break;
    glow += 0.012 / (1.0 + 8.0 * s * s);
    dist += 0.7 * s;
    if (dist > 7.0) break;
  }

  vec3 col = uLiqCores[0] * 2.4 * glow / (glow + 1.0);

  if (s < 0.02) {
    vec3 p = ro + rd * dist;
    vec2 e = vec2(0.01, 0.0);
    // The ripple varies with x and y only: central differences of the shape plus the ripple's
    // own slope over the same span (2e), d/dxy of A * fbm(2 xy + tl) = 2 A grad fbm.
    vec2 ripple = 2.0 * e.x * 2.0 * liquidDepth * fbmGrad(2.0 * p.xy + tl);
    vec3 n = normalize(vec3(
      liquidShape(p + e.xyy) - liquidShape(p - e.xyy) + ripple.x,
      liquidShape(p + e.yxy) - liquidShape(p - e.yxy) + ripple.y,
      liquidShape(p + e.yyx) - liquidShape(p - e.yyx)));
    float fres = 1.0 - max(dot(n, -rd), 0.0);
    fres *= fres;
    float diffuse = max(dot(n, normalize(vec3(0.5, 0.5, -1.0))), 0.0);
    col += palette(0.4 * length(p) + 0.2 * t + 0.5 * uMid) * (0.3 + 0.8 * diffuse + 2.4 * fres)
      + uLiqCores[1] * fres * uIntensity;
  }

  col += uLiqCores[2] * exp(-length(uv)) * (0.12 + 0.2 * uVolume * uReactivity)
    + uLiqCores[3] * uTreble * 0.35 * uReactivity;
  col *= 0.9 + 0.4 * uIntensity;
  return col / (1.0 + 0.35 * col);
}

void main() {
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
  vec3 col = effect(uv);
  col = mix(col, col * (1.0 + uBass * 1.2), uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
