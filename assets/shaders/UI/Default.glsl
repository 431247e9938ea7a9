// UI images: the main texture times "_Color" and the vertex colours (which carry the tint and the
// canvas groups' alpha). With a clip rectangle nothing outside it is drawn.
#include "UI/UICommon.glsl"

#ifdef FRAGMENT
void main() {
  if (orv_Clipped()) discard;
  fragColor = texture(_MainTex, vUV) * vColor;
}
#endif
