// The end every effect's program shares, after the effect's own file: the pixel's position
// centred with the picture's height as 1 (times UV_SCALE when the effect defines it), the
// effect's colour, the bass boost mixed in by uBlend at the effect's own strength BASS_BOOST,
// then the grade. An effect that ends otherwise defines OWN_MAIN and writes its own main.
#ifndef OWN_MAIN
void main() {
#ifdef UV_SCALE
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y * UV_SCALE;
#else
  vec2 uv = (gl_FragCoord.xy - 0.5 * uResolution) / uResolution.y;
#endif
  vec3 col = effect(uv);
  col = mix(col, col * (1.0 + uBass * BASS_BOOST), uBlend);
  col = colorGrade(col);
  gl_FragColor = vec4(col, 1.0);
}
#endif
