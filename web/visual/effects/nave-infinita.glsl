// Nave Infinita: an endless nave of columns and arches walked from inside, with clerestory
// beams crossing the dust. Bass makes the nave breathe and the beams flare, mid tints the
// light and the stone, treble deepens the column flutes and raises the dust, uComplexity
// adds colonnettes and steps, uWarp bends the path.
// Software GL lifts nothing out of a loop, so the march takes the frame's constants (span,
// colonnette radius and switch) from outside and unbends x once per step for the field and the
// beams: the same arithmetic, done fewer times.

const float LZ = 5.0;
const float VAO = 3.4;
const float CAP = 2.4;

float naveDesvio(float z) {
  return 2.2 * uWarp * sin(0.07 * z);
}

// The nave's field at p, whose x is already unbent (p.x - naveDesvio(p.z)); span and the
// colonnettes' radius are the frame's, and `extra` is 0 where uComplexity adds colonnettes and
// far away otherwise.
float naveCampo(vec3 p, float span, float thin, float extra) {
  float chao = p.y + 2.2;
  vec3 q = vec3(abs(p.x), p.y, mod(p.z + LZ / 2.0, LZ) - LZ / 2.0);
  float coluna = max(length(vec2(q.x - span, q.z)) - 0.36, p.y - CAP);
  float arco = max(length(vec2(abs(length(vec2(q.x, p.y - CAP)) - span), q.z)) - 0.26, CAP - p.y);
  float d = min(chao, min(coluna, arco));
  float rz = mod(p.z + LZ / 4.0, LZ / 2.0) - LZ / 4.0;
  return min(d, max(length(vec2(q.x - span + 0.6, rz)) - thin, p.y - 0.8 * CAP) + extra);
}

float naveCampoAt(vec3 p, float span, float thin, float extra) {
  return naveCampo(vec3(p.x - naveDesvio(p.z), p.yz), span, thin, extra);
}

vec3 effect(vec2 uv) {
  float t = uTime * uSpeed * 0.35;
  if (uKaleido > 1.5) uv = kaleidoFold(uv, uKaleido);
  uv *= uZoom;

  vec3 ro = vec3(0.5 * sin(0.5 * t) + naveDesvio(6.0 * t), 0.25 + 0.18 * sin(0.7 * t), 6.0 * t);
  vec3 rd = rot3(0.12 * sin(0.3 * t) * uWarp, 0.06 * sin(0.23 * t)) * normalize(vec3(uv, 1.5));

  float steps = 36.0 + floor(20.0 * uComplexity);
  float span = VAO + 0.15 * beat();
  float thin = 0.09 + 0.07 * uComplexity;
  float extra = uComplexity > 0.25 ? 0.0 : 1e9;
  float dist = 0.0;
  float beams = 0.0;
  bool hit = false;
  for (int i = 0; i < 56; i++) {
    if (float(i) >= steps) break;
    vec3 p = ro + rd * dist;
    p.x -= naveDesvio(p.z);
    float h = naveCampo(p, span, thin, extra);
    float window = smoothstep(0.55, 1.0, abs(sin(3.14159 * p.z / LZ)));
    float high = smoothstep(-1.2, 3.2, p.y);
    float side = smoothstep(0.4, 2.8, abs(p.x));
    beams += window * high * side * min(h, 0.3) * 0.045;
    if (h < 0.0018 * dist + 0.0025) { hit = true; break; }
    dist += 0.7 * h;
    if (dist > 45.0) break;
  }

  vec3 light = palette(0.08 + 0.35 * uMid * uReactivity + 0.03 * t);
  vec3 stone = palette(0.55 + 0.2 * uMid * uReactivity + 0.02 * t);

  vec3 col;
  if (hit) {
    vec3 p = ro + rd * dist;
    float e = 0.0015 * dist + 0.004;
    vec2 k = vec2(1.0, -1.0);
    vec3 n = normalize(k.xyy * naveCampoAt(p + k.xyy * e, span, thin, extra) + k.yyx * naveCampoAt(p + k.yyx * e, span, thin, extra)
      + k.yxy * naveCampoAt(p + k.yxy * e, span, thin, extra) + k.xxx * naveCampoAt(p + k.xxx * e, span, thin, extra));
    float vertical = smoothstep(0.65, 0.2, abs(n.y));
    if (vertical > 0.001) {
      float flutes = sin(12.0 * atan(n.z, n.x)) * 0.28 * (0.3 + uTreble * uReactivity) * vertical;
      n = normalize(n + vec3(-n.z, 0.0, n.x) * flutes);
    }
    float ao = mix(0.35, 1.0, clamp(naveCampoAt(p + 0.4 * n, span, thin, extra) / 0.4, 0.0, 1.0));
    float diffuse = max(dot(n, normalize(vec3(0.35, 0.85, -0.2))), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float fres = 1.0 - max(dot(n, -rd), 0.0);
    fres = fres * fres * fres;
    col = stone * (0.10 + 0.75 * diffuse + 0.25 * sky) * ao + light * fres * (0.25 + 0.5 * uIntensity);
  } else {
    col = 0.06 * light;
  }

  col += light * beams * (0.9 + 2.2 * beat()) * (0.6 + uIntensity);
  col = mix(col, 0.18 * light, 1.0 - exp(-0.085 * dist));
  col += vec3(0.9, 0.92, 1.0) * smoothstep(0.985, 1.0, hash21(floor(300.0 * uv) + timeSeed(t, 20.0)))
    * uTreble * uReactivity * 0.5;
  return col / (1.0 + 0.42 * col);
}

#define BASS_BOOST 1.5
