// Put in front of every shader by the renderer, after "#version 330 core" and a "#define VERTEX 1"
// or "#define FRAGMENT 1" for the stage being compiled.
uniform mat4 orv_ObjectToWorld;
uniform mat4 orv_MatrixVP;   // world to clip space
uniform mat4 orv_MatrixMVP;  // object to clip space
uniform int _Eye;  // 0 left eye (and mono views), 1 right eye

#ifdef VERTEX
layout(location = 0) in vec3 orv_Vertex;
layout(location = 1) in vec4 orv_Color;
layout(location = 2) in vec2 orv_TexCoord;
layout(location = 3) in vec3 orv_Normal;
vec4 orv_ObjectToClip(vec3 p) { return orv_MatrixMVP * vec4(p, 1.0); }
#endif

// Stereo media: 0 mono, 1 top-bottom (the left eye sees the top half), 2 left-right (the left eye
// sees the left half).
vec2 orv_StereoUV(vec2 uv, int stereoMode) {
  if (stereoMode == 1) return vec2(uv.x, uv.y * 0.5 + (_Eye == 0 ? 0.5 : 0.0));
  if (stereoMode == 2) return vec2(uv.x * 0.5 + (_Eye == 0 ? 0.0 : 0.5), uv.y);
  return uv;
}
