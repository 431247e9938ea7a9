// The default material of generated meshes: the main texture (white when none is bound, tiled and
// offset by "_MainTex_ST") times "_Color" and the vertex colours, without lighting.
#include "Unlit/UnlitCommon.glsl"
uniform sampler2D _MainTex;

#ifdef FRAGMENT
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
#endif
