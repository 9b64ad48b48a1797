// Líquido 3D: a ray-marched breathing blob with two satellites melting into it. The noise
// on the surface is paid only near it, by the march without its finest octave, and the
// normal is the shape's gradient in closed form plus the noise's slope taken analytically (one
// pass instead of ten more evaluations), both with vnoiseShared's cheaper corner hashes;
// uComplexity sets the step budget (60 to 100).
// Software GL lifts no work out of a loop, so what follows only the clock (camera, the bodies'
// places, the ripple's depth, four colours) is worked out once a frame on the CPU (liquid-3d.ts)
// instead of at every step of the march: the same arithmetic, done fewer times.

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

// The shape's gradient in closed form: each sphere's is the unit vector from its centre, and
// smin's is its two sides' gradients mixed by its weight (the weight's own slope cancels).
vec3 liquidShapeGrad(vec3 p) {
  vec3 pb = p;
  vec3 p1 = p - liquidSat1;
  vec3 p2 = p - liquidSat2;
  float lb = length(pb);
  float l1 = length(p1);
  float l2 = length(p2);
  float body = lb - liquidRadius;
  float s1 = l1 - 0.5;
  float s2 = l2 - 0.45;
  float h1 = clamp(0.5 + 0.5 * (s2 - s1) / 0.6, 0.0, 1.0);
  float inner = mix(s2, s1, h1) - 0.6 * h1 * (1.0 - h1);
  float h2 = clamp(0.5 + 0.5 * (inner - body) / 0.8, 0.0, 1.0);
  return mix(mix(p2 / l2, p1 / l1, h1), pb / lb, h2);
}

// The march's field takes fbm's first four octaves: the fifth moves the surface by under
// 0.008, about the distance at which the march stops; the shading still takes its slope in full.
float liquidField(vec3 p, float tl) {
  float d = liquidShape(p);
  if (d > 0.45) return d;
  return d + (fbmShared4(2.0 * p.xy + tl) - 0.5) * liquidDepth;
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
// Only pixels on the surface need it, and an `if` does not spare the others (software GL runs
// both sides for every pixel), but a loop ends once none of its pixels is left in it: where no
// pixel of a quad landed, the octaves after the first are skipped. 0 where not `needed`.
vec2 fbmGrad(vec2 p, bool needed) {
  mat2 m = FBM_TURN;
  mat2 j = mat2(1.0);
  vec2 g = vec2(0.0);
  float a = 0.5;
  for (int k = 0; k < 5; k++) {
    if (!needed) break;
    g += a * (noiseSlope(p) * j);
    p = m * p;
    j = m * j;
    a *= 0.5;
  }
  return g;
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

  bool landed = s < 0.02;
  if (landed) {
    vec3 p = ro + rd * dist;
    // The ripple varies with x and y only: d/dxy of A * fbm(2 xy + tl) = 2 A grad fbm.
    vec3 n = normalize(liquidShapeGrad(p) + vec3(2.0 * liquidDepth * fbmGrad(2.0 * p.xy + tl, landed), 0.0));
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

#define BASS_BOOST 1.2
