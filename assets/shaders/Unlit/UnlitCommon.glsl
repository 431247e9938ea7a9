// The vertex stage of unlit media shaders: uv tiled and offset by "_MainTex_ST", then the eye's
// half of a stereo texture ("_StereoMode"), colour "_Color" times the vertex colours.
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform int _StereoMode;

#ifdef VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
  gl_Position = orv_ObjectToClip(orv_Vertex);
  vUV = orv_StereoUV(orv_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw, _StereoMode);
  vColor = orv_Color * _Color;
}
#endif

#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
#endif
