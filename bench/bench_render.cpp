// One offscreen frame of the media sphere with a 4K texture, 100 textured quads and 50 texts,
// drawn through the engine (scene objects, materials, canvas draw lists, the renderer) against the
// same draw calls issued by a minimal hand-written OpenGL loop over buffers uploaded beforehand.
// Both end with glFinish, so the time is the whole frame's, drawing included.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/InterleavedMain.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/Primitives.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/render/Renderer.hpp"
#include "foundation/mesh/DynamicUVSphere.hpp"

namespace {

using namespace Engine;

constexpr int kWidth = 1280, kHeight = 720;
// The reference issues one draw for the sphere and one for each quad and text, 151 in all. The
// engine's "draws" counter can be read against that number.
constexpr int kQuads = 100, kTexts = 50, kGlyphs = 24;

// The input both programs draw, still on the CPU side. texts and textModels belong together by
// index, while all quadModels place the one quad mesh.
struct Scene {
  MeshPtr sphere, quad;
  TexturePtr sphereTexture, quadTexture, atlas;
  std::vector<std::shared_ptr<Mesh>> texts;
  std::vector<Matrix4x4> quadModels, textModels;
};

TexturePtr Pattern(int w, int h, TextureFormat format) {
  auto t = std::make_shared<Texture2D>(w, h, format);
  // The bytes repeat every 256 and shift by one every 4096, so the image is not uniform yet the
  // same in each run. Byte 10 becomes 310 - 256 = 54, and byte 4096 becomes 1.
  for (std::size_t i = 0; i < t->pixels().size(); ++i) t->pixels()[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
  t->MarkChanged();
  return t;
}

// A line of glyph quads in canvas units, uv cells of a 16 x 16 atlas.
std::shared_ptr<Mesh> TextMesh(int seed) {
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<Color32> c;
  std::vector<int> t;
  for (int g = 0; g < kGlyphs; ++g) {
    const float x = g * 10.f;
    // Seed 3 and glyph 2 give 21 + 26 = 47, which is column 15 and row 2, so u0 = 0.9375 and v0 =
    // 0.125. As 13 shares no factor with 256, the 24 glyphs of one text all use different cells.
    const int cell = (seed * 7 + g * 13) % 256;
    const float u0 = (cell % 16) / 16.f, v0 = (cell / 16) / 16.f, s = 1.f / 16.f;
    // The index of this glyph's first corner, so it must be read before the four corners are
    // appended.
    const int b = static_cast<int>(v.size());
    v.insert(v.end(), {{x, 0, 0}, {x, 16, 0}, {x + 9, 16, 0}, {x + 9, 0, 0}});
    uv.insert(uv.end(), {{u0, v0}, {u0, v0 + s}, {u0 + s, v0 + s}, {u0 + s, v0}});
    c.insert(c.end(), 4, Color32(255, 255, 255, 255));
    t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  auto m = std::make_shared<Mesh>();
  m->SetVertices(v);
  m->SetUVs(uv);
  m->SetColors(c);
  m->SetTriangles(t);
  return m;
}

Scene MakeScene() {
  Scene s;
  auto* go = GameObject::Create("SphereMaker");
  auto* gen = go->AddComponent<ZemkoLib::DynamicUVSphere>();
  // The sphere must enclose everything else. The farthest quad corners lie about 5 units from the
  // origin, well inside a radius of 10.
  gen->radius = 10.f;
  s.sphere = gen->GenerateMesh();
  s.quad = Primitives::CreateQuad(0.3f, 0.3f);
  s.sphereTexture = Pattern(3840, 1920, TextureFormat::RGBA8);
  s.sphereTexture->mipChain = true;
  s.quadTexture = Pattern(256, 256, TextureFormat::RGBA8);
  s.atlas = Pattern(256, 256, TextureFormat::R8);
  // A grid of ten by ten, 4 units ahead. Quad 37 is in column 7 and row 3, at x = 0.8 and y =
  // -0.8. The pitch of 0.4 leaves a gap between quads 0.3 wide.
  for (int i = 0; i < kQuads; ++i)
    s.quadModels.push_back(glm::translate(Matrix4x4(1.f), Vector3(-2.f + 0.4f * (i % 10), -2.f + 0.4f * (i / 10), 4.f)));
  for (int i = 0; i < kTexts; ++i) {
    s.texts.push_back(TextMesh(i));
    s.textModels.push_back(glm::translate(Matrix4x4(1.f), Vector3(-1.5f, -1.5f + 0.06f * i, 3.f)) * glm::scale(Matrix4x4(1.f), Vector3(0.005f)));
  }
  return s;
}

// Declared ahead because KeepFrame needs it.
OffscreenContext* Context();

// With ORV_RENDER_PNG_DIR set, keeps the last frame of each program for a look.
void KeepFrame(const char* name) {
  const char* dir = std::getenv("ORV_RENDER_PNG_DIR");
  if (!dir) return;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (Context()->ReadPixels(rgba, w, h)) WritePng(std::string(dir) + "/" + name + ".png", rgba, w, h);
}

// Creates the one context both programs share, on first use. A failure is remembered as null, so
// the message is printed once and each program skips itself. release() gives up ownership, so the
// context stays until the process ends.
OffscreenContext* Context() {
  static OffscreenContext* context = [] {
    std::string error;
    auto c = OffscreenContext::Create(kWidth, kHeight, &error);
    if (!c) std::fprintf(stderr, "bench_render: no offscreen context: %s\n", error.c_str());
    return c.release();
  }();
  return context;
}

void BM_EngineFrame(benchmark::State& state) {
  if (!Context()) return state.SkipWithError("no offscreen context");
  TestHost host;
  Context()->MakeCurrent();
  Scene scene = MakeScene();
  auto sphereMaterial = std::make_shared<Material>("Unlit/Texture");
  sphereMaterial->SetTexture("_MainTex", scene.sphereTexture);
  auto quadMaterial = std::make_shared<Material>("Unlit/Texture");
  quadMaterial->SetTexture("_MainTex", scene.quadTexture);
  // Takes over only the translation, which glm keeps in the fourth column. That is enough for the
  // identity and the quad models; a model with rotation or scale would be drawn differently from
  // the reference.
  auto add = [](MeshPtr mesh, MaterialPtr material, const Matrix4x4& model) {
    auto* go = GameObject::Create("Item");
    go->transform()->SetLocalPosition(Vector3(model[3]));
    go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->sharedMaterial = std::move(material);
  };
  add(scene.sphere, sphereMaterial, Matrix4x4(1.f));
  for (const Matrix4x4& m : scene.quadModels) add(scene.quad, quadMaterial, m);
  // The field of view must equal the 90 degrees in the reference's projection, or the two programs
  // would cover different numbers of pixels.
  GameObject::Create("Camera")->AddComponent<Camera>()->fieldOfView = 90.f;
  std::vector<UICanvasDrawList> canvases(kTexts);
  auto textMaterial = std::make_shared<Material>("UI/Text");
  // Each text has a draw list of its own, placed by the same matrix the reference multiplies into
  // its mvp.
  for (int i = 0; i < kTexts; ++i) {
    canvases[i].screenOverlay = false;
    canvases[i].canvasToWorld = scene.textModels[i];
    canvases[i].items.push_back({scene.texts[i], textMaterial, scene.atlas, false, {}});
  }
  Renderer renderer;
  int w = 0, h = 0;
  // The first frame uploads meshes and textures, as the reference does before its loop.
  Context()->BindTarget(w, h);
  renderer.DrawFrame(w, h, canvases);
  glFinish();
  // Drops the counts of the warm-up frame. The counters after the loop then cover timed frames
  // only, and an "uploads" value above zero means that data was sent again during them.
  renderer.ResetStats();
  for (auto _ : state) {
    Context()->BindTarget(w, h);
    renderer.DrawFrame(w, h, canvases);
    glFinish();
  }
  KeepFrame("bench_render_engine");
  state.counters["draws"] = static_cast<double>(renderer.stats().drawCalls) / static_cast<double>(state.iterations());
  state.counters["uploads"] = static_cast<double>(renderer.stats().textureUploads + renderer.stats().meshUploads);
}

// ---- the hand-written reference --------------------------------------------------------------

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec4 c; layout(location = 2) in vec2 t;
uniform mat4 mvp; out vec2 uv; out vec4 col;
void main() { gl_Position = mvp * vec4(p, 1.0); uv = t; col = c; })";
const char* kTextureFragment = R"(#version 330 core
uniform sampler2D tex; in vec2 uv; in vec4 col; out vec4 o; void main() { o = texture(tex, uv) * col; })";
// The atlas has one channel, which scales the alpha, while the colour comes from the vertices.
const char* kTextFragment = R"(#version 330 core
uniform sampler2D tex; in vec2 uv; in vec4 col; out vec4 o; void main() { o = vec4(col.rgb, col.a * texture(tex, uv).r); })";

// Both programs use kVertex, whose fixed attribute locations 0 to 2 match the arrays Upload sets
// up, so any uploaded mesh works with either.
GLuint Program(const char* fragment) {
  auto stage = [](GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, stage(GL_VERTEX_SHADER, kVertex));
  glAttachShader(p, stage(GL_FRAGMENT_SHADER, fragment));
  glLinkProgram(p);
  return p;
}

// The buffer names are not kept, as the vertex array refers to both buffers and is all a draw
// needs besides the count.
struct GlMesh {
  GLuint vao = 0;
  GLsizei count = 0;
};

// Packs position, colour and uv into one vertex of 12 + 4 + 8 = 24 bytes. The mesh must have a uv
// for every vertex. Colours are written as white rather than read, which equals what TextMesh sets
// and leaves the textures unchanged.
GlMesh Upload(const Mesh& m) {
  struct V {
    float p[3];
    std::uint8_t c[4];
    float t[2];
  };
  std::vector<V> vs(static_cast<std::size_t>(m.vertexCount()));
  for (std::size_t i = 0; i < vs.size(); ++i) {
    vs[i] = {{m.vertices()[i].x, m.vertices()[i].y, m.vertices()[i].z}, {255, 255, 255, 255}, {m.uv()[i].x, m.uv()[i].y}};
  }
  GlMesh g;
  GLuint buffers[2];
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(2, buffers);
  // Must be bound before the index buffer, because that binding is stored in the vertex array
  // bound at the time.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(V)), vs.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles().size() * sizeof(int)), m.triangles().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
  glEnableVertexAttribArray(1);
  // GL_TRUE maps the bytes 0 to 255 onto 0 to 1, as the shader multiplies by the colour.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, t)));
  g.count = static_cast<GLsizei>(m.triangles().size());
  return g;
}

GLuint UploadTexture(const Texture2D& t, bool mips) {
  GLuint name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Rows are tightly packed. The default alignment of 4 would misread a one-channel texture whose
  // width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool r8 = t.format() == TextureFormat::R8;
  glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t.width(), t.height(), 0, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  // Without mipmaps the minifying filter must be set to one that needs none, since OpenGL's
  // default expects them and the texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return name;
}

void BM_HandWrittenFrame(benchmark::State& state) {
  if (!Context()) return state.SkipWithError("no offscreen context");
  TestHost host;
  Context()->MakeCurrent();
  Scene scene = MakeScene();
  const GLuint textured = Program(kTextureFragment), text = Program(kTextFragment);
  const GLint texturedMvp = glGetUniformLocation(textured, "mvp"), textMvp = glGetUniformLocation(text, "mvp");
  const GlMesh sphere = Upload(*scene.sphere), quad = Upload(*scene.quad);
  std::vector<GlMesh> texts;
  for (const auto& t : scene.texts) texts.push_back(Upload(*t));
  const GLuint sphereTex = UploadTexture(*scene.sphereTexture, true), quadTex = UploadTexture(*scene.quadTexture, false),
               atlasTex = UploadTexture(*scene.atlas, false);
  // Left-handed, so the view runs along +z, where the quads and texts lie, with OpenGL's depth
  // range of -1 to 1. The eye is at the origin, so no view matrix is needed.
  const Matrix4x4 vp = glm::perspectiveLH_NO(90.f * Math::Deg2Rad, static_cast<float>(kWidth) / kHeight, 0.3f, 1000.f);
  int w = 0, h = 0;
  glFrontFace(GL_CW);
  for (auto _ : state) {
    Context()->BindTarget(w, h);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    // Must come before glClear: the text pass of the previous frame turned depth writes off, and
    // the clear would then leave the old depth values in place.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(textured);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sphereTex);
    // The sphere sits at the origin, so its model matrix is the identity and vp alone serves as
    // its mvp.
    glUniformMatrix4fv(texturedMvp, 1, GL_FALSE, &vp[0][0]);
    glBindVertexArray(sphere.vao);
    glDrawElements(GL_TRIANGLES, sphere.count, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, quadTex);
    glBindVertexArray(quad.vao);
    for (const Matrix4x4& m : scene.quadModels) {
      const Matrix4x4 mvp = vp * m;
      glUniformMatrix4fv(texturedMvp, 1, GL_FALSE, &mvp[0][0]);
      glDrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
    }
    // Texts come last, blended over the opaque picture. The depth test stays on, but nothing
    // writes depth, so overlapping lines at the same distance cannot reject each other's pixels.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(text);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const Matrix4x4 mvp = vp * scene.textModels[i];
      glUniformMatrix4fv(textMvp, 1, GL_FALSE, &mvp[0][0]);
      glBindVertexArray(texts[i].vao);
      glDrawElements(GL_TRIANGLES, texts[i].count, GL_UNSIGNED_INT, nullptr);
    }
    glFinish();
  }
  KeepFrame("bench_render_reference");
}

// Frames take real time on the GPU's threads, so wall time is what counts. On a shared machine the
// fastest of several repetitions is the steadiest figure to compare.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Both registrations need the same options for their "min" rows to be comparable. Each repetition
// calls the function anew, so building and uploading the scene is repeated too, but before the
// loop and thus untimed.
BENCHMARK(BM_HandWrittenFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(8)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(8)->ComputeStatistics("min", Fastest);

}  // namespace

// Repetitions of the two programs run interleaved.
int main(int argc, char** argv) { return OrvBench::RunInterleaved(argc, argv); }
