// The main texture (tiled and offset by "_MainTex_ST") times "_Color" and the vertex colours. The
// int "_StereoMode" (1 top-bottom, 2 left-right) shows each eye its half of a stereo texture.
#include "Unlit/UnlitCommon.glsl"
uniform sampler2D _MainTex;

#ifdef FRAGMENT
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
#endif
