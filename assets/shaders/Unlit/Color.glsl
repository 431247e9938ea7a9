// A single colour times the vertex colours.
uniform vec4 _Color;

#ifdef VERTEX
out vec4 vColor;
void main() {
  gl_Position = orv_ObjectToClip(orv_Vertex);
  vColor = orv_Color * _Color;
}
#endif

#ifdef FRAGMENT
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
#endif
