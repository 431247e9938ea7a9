// A video frame as the decoder's planes: "_YTex", "_UTex", "_VTex" (4:2:0), or "_YTex" and the
// interleaved chroma "_UVTex" with the int "_NV12" set to 1. "_ColorSpace": 0 BT.601 limited range,
// 1 BT.709 limited, 2 BT.601 full, 3 BT.709 full. "_StereoMode" as in Unlit/Texture.
#include "Unlit/UnlitCommon.glsl"
uniform sampler2D _YTex;
uniform sampler2D _UTex;
uniform sampler2D _VTex;
uniform sampler2D _UVTex;
uniform int _NV12;
uniform int _ColorSpace;

#ifdef FRAGMENT
void main() {
  float y = texture(_YTex, vUV).r;
  vec2 c = _NV12 == 1 ? texture(_UVTex, vUV).rg : vec2(texture(_UTex, vUV).r, texture(_VTex, vUV).r);
  bool full = _ColorSpace >= 2;
  bool bt709 = _ColorSpace == 1 || _ColorSpace == 3;
  float Y = full ? y : (y * 255.0 - 16.0) / 219.0;
  vec2 C = full ? c - vec2(128.0 / 255.0) : (c * 255.0 - vec2(128.0)) / 224.0;
  vec3 rgb = bt709 ? vec3(Y + 1.5748 * C.y, Y - 0.187324 * C.x - 0.468124 * C.y, Y + 1.8556 * C.x)
                   : vec3(Y + 1.402 * C.y, Y - 0.344136 * C.x - 0.714136 * C.y, Y + 1.772 * C.x);
  fragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * vColor;
}
#endif
