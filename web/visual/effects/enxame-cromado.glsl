// Enxame Cromado: polished metal bodies orbiting, melting into each other and reflecting an
// invisible studio. Bodies beyond the complexity count are left out by loops that stop after
// the last one in use (software GL runs both sides of a branch, but leaves a loop). Bass widens the orbits, mid melts the bodies
// together, treble ripples the reflections, uWarp twists the swarm.
// The shading's normal is the field's gradient in closed form (one pass over the bodies, the
// same direction four differences approximate).

// Worked out once a frame on the CPU (enxame-cromado.ts): the six bodies' centres; the studio's
// floor, floor grid, horizon and overhead colours, then the glow's and the rim's; the camera.
uniform vec3 uEnxCorpos[6];
uniform vec3 uEnxCores[6];
uniform mat3 uEnxCamera;

vec3 enxC0, enxC1, enxC2, enxC3, enxC4, enxC5;
float enxN;
float enxK;
float enxHK;

void enxameCorpos() {
  enxC0 = uEnxCorpos[0]; enxC1 = uEnxCorpos[1]; enxC2 = uEnxCorpos[2];
  enxC3 = uEnxCorpos[3]; enxC4 = uEnxCorpos[4]; enxC5 = uEnxCorpos[5];
  enxN = 3.0 + floor(3.99 * uComplexity);
  enxK = 0.22 + 0.95 * uMid * uReactivity;
  enxHK = 0.5 / enxK;
}

// smin with the division by k done once per pixel
float enxSmin(float a, float b) {
  float h = clamp(0.5 + (b - a) * enxHK, 0.0, 1.0);
  return mix(b, a, h) - enxK * h * (1.0 - h);
}

// smin of a body into (gradient, distance): the blend's gradient is the two gradients mixed by
// the same weight (the weight's own derivative cancels)
vec4 enxSminGrad(vec4 dg, vec3 q, vec3 centre, float radius) {
  vec3 v = q - centre;
  float l = length(v);
  float b = l - radius;
  float h = clamp(0.5 + (b - dg.w) * enxHK, 0.0, 1.0);
  return vec4(mix(v / l, dg.xyz, h), mix(b, dg.w, h) - enxK * h * (1.0 - h));
}

float enxameCampo(vec3 p) {
  p.xz = rot(0.35 * uWarp * p.y) * p.xz;
  float d = length(p - enxC0) - 0.46;
  d = enxSmin(d, length(p - enxC1) - 0.40);
  d = enxSmin(d, length(p - enxC2) - 0.44);
  vec3 c = enxC3;
  float r = 0.38;
  for (int j = 3; j < 6; j++) {
    if (float(j) >= enxN) break;
    d = enxSmin(d, length(p - c) - r);
    if (float(j) + 1.0 >= enxN) break;
    c = j == 3 ? enxC4 : enxC5;
    r = j == 3 ? 0.42 : 0.36;
  }
  return d;
}

// The field's normal at p, from its gradient in closed form: one pass over the bodies where
// differences would take four, and the twist's rotation undone by the chain rule.
vec3 enxameNormal(vec3 p) {
  float w = 0.35 * uWarp;
  float c = cos(w * p.y);
  float s = sin(w * p.y);
  vec3 q = vec3(c * p.x + s * p.z, p.y, c * p.z - s * p.x);
  vec3 v = q - enxC0;
  float l = length(v);
  vec4 dg = vec4(v / l, l - 0.46);
  dg = enxSminGrad(dg, q, enxC1, 0.40);
  dg = enxSminGrad(dg, q, enxC2, 0.44);
  vec3 centre = enxC3;
  float radius = 0.38;
  for (int j = 3; j < 6; j++) {
    if (float(j) >= enxN) break;
    dg = enxSminGrad(dg, q, centre, radius);
    if (float(j) + 1.0 >= enxN) break;
    centre = j == 3 ? enxC4 : enxC5;
    radius = j == 3 ? 0.42 : 0.36;
  }
  vec3 g = dg.xyz;
  return normalize(vec3(c * g.x - s * g.z, g.y + w * (g.x * q.z - g.z * q.x), s * g.x + c * g.z));
}

vec3 enxameEstudio(vec3 r, float t) {
  vec3 c;
  if (r.y < -0.015) {
    vec2 g = r.xz / (-r.y) * 0.35 + vec2(0.0, 0.1 * t);
    float grid = max(smoothstep(0.93, 1.0, abs(sin(3.14159 * g.x))), smoothstep(0.93, 1.0, abs(sin(3.14159 * g.y))));
    c = uEnxCores[0] * 0.17 + uEnxCores[1] * grid * smoothstep(0.0, 0.5, -r.y) * 0.20;
  } else {
    c = mix(uEnxCores[2], uEnxCores[3], r.y) * 0.30;
    float top = smoothstep(0.45, 0.95, r.y);
    float strips = 0.7 * smoothstep(0.92, 0.999, 0.5 * sin(4.0 * r.y + 0.5 * t) + 0.5)
      + 0.5 * smoothstep(0.95, 1.0, 0.5 * sin(2.6 * r.x - 2.6 * r.z + t) + 0.5);
    strips *= 1.0 + 0.8 * uTreble * uReactivity;
    c += vec3(0.92, 0.95, 1.0) * min(0.75 * top + strips, 1.3) * (0.5 + 0.5 * uIntensity);
  }
  c += vec3(0.8, 0.85, 1.0) * smoothstep(0.025, 0.0, abs(r.y)) * (0.4 + 0.5 * uIntensity);
  return c;
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.45;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);
  uv *= uZoom;
  enxameCorpos();

  mat3 cam = uEnxCamera;
  vec3 ro = cam * vec3(0.0, 0.0, -4.6);
  vec3 rd = cam * normalize(vec3(uv, 1.6));

  float steps = 36.0 + floor(20.0 * uComplexity);
  float dist = 0.0;
  float h = 1.0;
  float glow = 0.0;
  for (int i = 0; i < 56; i++) {
    if (float(i) >= steps) break;
    h = enxameCampo(ro + rd * dist);
    glow += 0.007 / (1.0 + 22.0 * h * h);
    if (h < 0.0015 * dist + 0.002) break;
    dist += 0.62 * h;
    if (dist > 16.0) break;
  }

  vec3 backdrop = enxameEstudio(rd, t); // seen directly, and through the fog
  vec3 col = 0.45 * backdrop;
  if (h < 0.02 && dist < 16.0) {
    vec3 p = ro + rd * dist;
    vec3 n = enxameNormal(p);
    n = normalize(n + vec3(sin(9.0 * p.y + t), sin(9.0 * p.z - t), sin(9.0 * p.x + 1.3 * t)) * 0.09 * uTreble * uReactivity);
    vec3 refl = reflect(rd, n);
    float fres = 1.0 - max(dot(n, -rd), 0.0);
    fres = fres * fres * fres;
    float ao = mix(0.4, 1.0, clamp(enxameCampo(p + 0.35 * n) / 0.35, 0.0, 1.0));
    col = enxameEstudio(refl, t) * (0.82 + 0.18 * fres) * ao * mix(vec3(1.0), 1.7 * palette(0.3 + 0.15 * n.y + 0.05 * t), 0.22);
    col += vec3(1.0, 0.97, 0.92) * pow(max(dot(refl, normalize(vec3(0.4, 0.8, -0.5))), 0.0), 56.0) * (0.5 + 0.6 * uIntensity)
      + uEnxCores[5] * fres * uIntensity * 0.18;
  }

  col += uEnxCores[4] * glow * (0.4 + beat());
  col = mix(col, 0.22 * backdrop, 1.0 - exp(-0.22 * max(dist - 4.0, 0.0)));
  col *= 1.0 - 0.45 * smoothstep(0.7, 1.6, length(uv));
  return col / (1.0 + 0.40 * col);
}

#define BASS_BOOST 1.5
