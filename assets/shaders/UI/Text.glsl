// UI text: coverage from the red channel of a one-channel glyph atlas, coloured by "_Color" and the
// vertex colours. Clipping as in UI/Default.
#include "UI/UICommon.glsl"

#ifdef FRAGMENT
void main() {
  if (orv_Clipped()) discard;
  fragColor = vec4(vColor.rgb, vColor.a * texture(_MainTex, vUV).r);
}
#endif
