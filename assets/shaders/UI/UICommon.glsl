// The vertex stage of UI shaders and the clip rectangle (canvas units) they share.
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 orv_ClipRect;  // x min, y min, x max, y max
uniform int orv_UseClipRect;

#ifdef VERTEX
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
void main() {
  gl_Position = orv_ObjectToClip(orv_Vertex);
  vUV = orv_TexCoord;
  vColor = orv_Color * _Color;
  vLocal = orv_Vertex.xy;
}
#endif

#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
out vec4 fragColor;
bool orv_Clipped() {
  return orv_UseClipRect == 1 && (vLocal.x < orv_ClipRect.x || vLocal.y < orv_ClipRect.y || vLocal.x >= orv_ClipRect.z ||
                                  vLocal.y >= orv_ClipRect.w);
}
#endif
