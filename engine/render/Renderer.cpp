/*
 * Turns a frame's mesh renderers, canvases and cameras into OpenGL draw calls. DrawFrame gathers
 * the items once, then sorts them for each view and passes them to Draw, which finds shader, mesh
 * and textures, uploads what is new or changed and issues the call. GPU objects sit in slot tables
 * keyed by the address of the CPU object, with a weak reference that tells Sweep when to free
 * them. What is bound is recorded so that repeated calls are skipped; code that changes a binding
 * must update or forget the record. The OpenGL context must be current throughout, also for
 * construction and destruction.
 */
#include "engine/render/Renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace Engine {

namespace {

constexpr int kGarbageInterval = 120;  // frames between sweeps of GPU objects whose data is gone

// Interleaved vertex layout: position, colour (4 bytes), first uv, normal.
struct GpuVertex {
  // The vertex takes 36 bytes, with the fields at offsets 0, 12, 16 and 24. MeshFor describes this
  // layout to OpenGL through offsetof, so a field added here needs an attribute there.
  float position[3];
  std::uint8_t color[4];
  float uv[2];
  float normal[3];
};

// Fixed attribute locations: GetShader binds them before linking and MeshFor builds its vertex
// arrays with them, so one vertex array works with each program.
enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2, kNormal = 3 };

struct Param {
  std::string name;
  GLenum type = 0;
  GLint location = -1;
  int unit = -1;  // samplers
};

struct Shader {
  GLuint program = 0;
  bool failed = false;
  GLint objectToWorld = -1, matrixVP = -1, matrixMVP = -1, eye = -1, clipRect = -1, useClipRect = -1;
  std::vector<Param> params;
  // The value each uniform location holds (programs keep their uniforms), so unchanged values are
  // not set again.
  struct Value {
    float v[16];
    bool valid = false;
  };
  std::vector<Value> values;
  // Tells whether a uniform must be sent and records the new value at once, so a caller that gets
  // true has to make the OpenGL call. The comparison is bytewise over the given size: setting 1.0
  // twice gives true, then false. A location of -1, a uniform the shader does not use, gives
  // false.
  bool Changed(GLint location, const void* data, std::size_t bytes) {
    if (location < 0) return false;
    const auto i = static_cast<std::size_t>(location);
    if (values.size() <= i) values.resize(i + 1);
    Value& value = values[i];
    if (value.valid && std::memcmp(value.v, data, bytes) == 0) return false;
    std::memcpy(value.v, data, bytes);
    value.valid = true;
    return true;
  }
  void Set4f(GLint location, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    if (Changed(location, v, sizeof v)) glUniform4f(location, x, y, z, w);
  }
  void Set1i(GLint location, int i) {
    if (Changed(location, &i, sizeof i)) glUniform1i(location, i);
  }
  void SetMatrix(GLint location, const Matrix4x4& m) {
    if (Changed(location, &m[0][0], sizeof(float) * 16)) glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
  }
};

struct MeshEntry {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint64_t version = 0;
  GLsizei indexCount = 0;
  int uploads = 0;
  std::uint32_t generation = 0;
  bool used = false;
};

struct TextureEntry {
  std::weak_ptr<const Texture2D> owner;
  GLuint name = 0;
  std::uint64_t revision = 0;
  bool uploaded = false;
  bool refused = false;  // this revision cannot be uploaded (logged once)
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  // Sampling state last applied.
  FilterMode filter = FilterMode::Bilinear;
  TextureWrapMode wrap = TextureWrapMode::Repeat;
  int aniso = 1;
  bool mips = false;
  std::uint32_t generation = 0;
  bool used = false;
};

// One thing to draw, with what it is sorted by.
struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  // Raw pointers to the material and to the component's property block: they serve only within the
  // DrawFrame that gathered them.
  const Material* material = nullptr;
  const MaterialProperties* block = nullptr;
  const Texture2D* mainTexture = nullptr;  // UI items: bound as "_MainTex" before anything else
  std::shared_ptr<const Texture2D> mainTextureRef;
  Matrix4x4 model{1.f};
  Vector3 worldCentre{0.f};
  bool ui = false;
  bool overlay = false;
  bool clip = false;
  Rect clipRect{};
};

// A run of items sorted as one: a renderer, or every item of a world canvas in its own order.
struct SortEntry {
  int layer = 0, order = 0, queue = 0;
  float distance = 0;
  // Position at gathering time, the last tie-breaker: std::sort does not keep equal entries in
  // order, and without it they could swap between frames.
  int sequence = 0;
  int first = 0, count = 0;
};

const char* kDefaultShader = "Unlit/Color";

bool IsTransparentQueue(int queue) { return queue >= RenderQueue::Transparent; }

// Reads a named value from the block, or failing that from the material, through the getter passed
// in. The value is copied into storage and the returned pointer refers to it, so storage must
// outlive the use; null means neither has the name. Either source may be null, which BindParams
// uses to ask one source at a time.
template <class T>
const T* Lookup(const MaterialProperties* block, const MaterialProperties* material,
                std::optional<T> (MaterialProperties::*get)(const std::string&) const, const std::string& name,
                T& storage) {
  if (block)
    if (auto v = (block->*get)(name)) return &(storage = *v);
  if (material)
    if (auto v = (material->*get)(name)) return &(storage = *v);
  return nullptr;
}

}  // namespace

struct Renderer::Impl {
  Renderer& owner;
  explicit Impl(Renderer& r) : owner(r) {}

  std::unordered_map<std::string, Shader> shaders;
  std::unordered_set<std::string> reported;  // errors logged once
  std::string commonSource;
  bool commonLoaded = false;

  std::vector<MeshEntry> meshes;
  std::unordered_map<const Mesh*, std::uint32_t> meshSlots;
  std::vector<TextureEntry> textures;
  std::unordered_map<const Texture2D*, std::uint32_t> textureSlots;
  std::vector<std::uint32_t> freeMeshSlots, freeTextureSlots;
  std::uint32_t nextGeneration = 1;

  GLuint whiteTexture = 0;
  int gpuMaxTexture = 0;
  float maxAniso = 1.f;
  bool mirrorClamp = false;
  int framesSinceSweep = 0;

  std::vector<DrawItem> items;
  std::vector<SortEntry> entries;
  std::vector<int> cameraOrder;
  Material defaultUIMaterial{"UI/Default"};

  // What is bound now, so that draws in a row with the same program, state or textures skip the calls.
  GLuint boundProgram = 0;
  GLuint boundVertexArray = 0;
  GLenum activeUnit = 0;
  struct FixedState {
    CullMode cull = CullMode::Off;
    BlendMode blend = BlendMode::Opaque;
    bool depthTest = false, depthWrite = false;
    bool operator==(const FixedState&) const = default;
  };
  std::optional<FixedState> boundState;
  std::vector<GLuint> boundTextures;
  // Drops the records without touching OpenGL, so the next draw binds everything anew. Needed when
  // a name is deleted or other code has used the context: a record that matches by chance would
  // skip a bind that is needed.
  void ForgetBindings() {
    boundProgram = 0;
    boundVertexArray = 0;
    activeUnit = 0;
    boundState.reset();
    boundTextures.assign(boundTextures.size(), 0);
  }

  // Per-draw state of the pass.
  Matrix4x4 viewProjection{1.f};
  Vector3 cameraPosition{0.f};
  int eye = 0;

  void LogOnce(const std::string& key, const std::string& message) {
    if (reported.insert(key).second) Debug::LogError(message);
  }

  // ---- shaders ------------------------------------------------------------------------------

  static GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      GLint len = 0;
      glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
      log.assign(static_cast<std::size_t>(std::max(len, 1)), '\0');
      glGetShaderInfoLog(s, len, nullptr, log.data());
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Replaces each line `#include "Folder/File.glsl"` with that file of the shader folder (nested up
  // to a few levels); false with the name of an include that is not there.
  static bool ExpandIncludes(std::string& source, std::string& missing, int depth = 0) {
    std::string out;
    std::size_t pos = 0;
    while (pos < source.size()) {
      std::size_t end = source.find('\n', pos);
      if (end == std::string::npos) end = source.size();
      const std::string_view line(source.data() + pos, end - pos);
      if (line.starts_with("#include \"") && line.size() > 11) {
        const std::size_t close = line.find('"', 10);
        const std::string file(line.substr(10, close == std::string_view::npos ? std::string_view::npos : close - 10));
        std::optional<std::string> text;
        // Four levels can nest: depths 0 to 3 may load, and an include met at depth 4 counts as
        // missing, which also ends files that include each other. Names with ".." are turned down,
        // so a path cannot climb out of the shader folder that way.
        if (depth < 4 && file.find("..") == std::string::npos) text = Resources::LoadText("shaders/" + file);
        if (!text || !ExpandIncludes(*text, missing, depth + 1)) {
          if (missing.empty()) missing = file;
          return false;
        }
        out += *text;
        out += "\n#line " + std::to_string(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(end), '\n') + 2) + "\n";
      } else {
        out.append(line);
        out += '\n';
      }
      pos = end + 1;
    }
    source = std::move(out);
    return true;
  }

  // Loads, compiles and links a shader on first use and returns the stored one afterwards; null
  // means it cannot be used, and Draw skips the item. The pointer stays valid as more shaders are
  // added, because unordered_map does not move its elements.
  Shader* GetShader(const std::string& name) {
    auto it = shaders.find(name);
    if (it != shaders.end()) return it->second.failed ? nullptr : &it->second;
    Shader& shader = shaders[name];
    // Marked failed first, so each early return below leaves the entry that way and the files are
    // not read again for the next item.
    shader.failed = true;
    if (!commonLoaded) {
      commonLoaded = true;
      commonSource = Resources::LoadText("shaders/Common.glsl").value_or("");
    }
    std::optional<std::string> source;
    if (name.find("..") == std::string::npos && !name.empty()) source = Resources::LoadText("shaders/" + name + ".glsl");
    if (!source) {
      LogOnce("shader:" + name, "Renderer: shader \"" + name + "\" not found (shaders/" + name +
                                    ".glsl); what uses it is not drawn");
      return nullptr;
    }
    if (std::string missing; !ExpandIncludes(*source, missing)) {
      LogOnce("shader:" + name, "Renderer: shader \"" + name + "\" includes \"" + missing + "\", which is not there; what uses it is not drawn");
      return nullptr;
    }
    auto stageSource = [&](const char* define) {
      return std::string("#version 330 core\n#define ") + define + " 1\n" + commonSource + "\n#line 1\n" + *source;
    };
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, stageSource("VERTEX"), log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, stageSource("FRAGMENT"), log) : 0;
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      LogOnce("shader:" + name, "Renderer: shader \"" + name + "\" does not compile: " + log);
      return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so they are bound before glLinkProgram.
    glBindAttribLocation(program, kPosition, "orv_Vertex");
    glBindAttribLocation(program, kColor, "orv_Color");
    glBindAttribLocation(program, kTexCoord, "orv_TexCoord");
    glBindAttribLocation(program, kNormal, "orv_Normal");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLint len = 0;
      glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
      log.assign(static_cast<std::size_t>(std::max(len, 1)), '\0');
      glGetProgramInfoLog(program, len, nullptr, log.data());
      glDeleteProgram(program);
      LogOnce("shader:" + name, "Renderer: shader \"" + name + "\" does not link: " + log);
      return nullptr;
    }
    shader.program = program;
    shader.failed = false;
    // glUniform1i writes to the program in use, so this one must be current before the samplers
    // get their units.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
      char buffer[256];
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
      std::string uniform(buffer, static_cast<std::size_t>(length));
      // Arrays are listed as name[0]; the bracket part is cut so that material parameters match by
      // the plain name.
      if (auto bracket = uniform.find('['); bracket != std::string::npos) uniform.resize(bracket);
      const GLint location = glGetUniformLocation(program, uniform.c_str());
      if (uniform == "orv_ObjectToWorld") shader.objectToWorld = location;
      else if (uniform == "orv_MatrixVP") shader.matrixVP = location;
      else if (uniform == "orv_MatrixMVP") shader.matrixMVP = location;
      else if (uniform == "_Eye") shader.eye = location;
      else if (uniform == "orv_ClipRect") shader.clipRect = location;
      else if (uniform == "orv_UseClipRect") shader.useClipRect = location;
      else {
        Param p{uniform, type, location, -1};
        if (type == GL_SAMPLER_2D) {
          // Each sampler gets a unit of its own for good: the first 0, the second 1. BindParams
          // then only binds textures to these units.
          p.unit = unit++;
          glUniform1i(location, p.unit);
        }
        shader.params.push_back(std::move(p));
      }
    }
    return &shader;
  }

  // ---- meshes -------------------------------------------------------------------------------

  MeshEntry* MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->IsDestroyed() || mesh->triangles().empty()) return nullptr;
    std::uint32_t slot;
    auto it = meshSlots.find(mesh.get());
    // The address alone does not prove it is the same mesh; only the live owner does. If the old
    // mesh is gone and a new one sits at its address, the stale slot is released and a slot is set
    // up afresh.
    if (it != meshSlots.end() && meshes[it->second].owner.lock() == mesh) {
      slot = it->second;
    } else {
      if (it != meshSlots.end()) ReleaseMesh(it->second);
      if (!freeMeshSlots.empty()) {
        slot = freeMeshSlots.back();
        freeMeshSlots.pop_back();
      } else {
        slot = static_cast<std::uint32_t>(meshes.size());
        meshes.emplace_back();
      }
      MeshEntry& e = meshes[slot];
      e = {};
      e.owner = mesh;
      e.generation = nextGeneration++;
      e.used = true;
      glGenVertexArrays(1, &e.vao);
      glGenBuffers(1, &e.vbo);
      glGenBuffers(1, &e.ibo);
      glBindVertexArray(e.vao);
      boundVertexArray = e.vao;
      glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
      // The vertex array records the index buffer binding, so UploadMesh and Draw need only bind
      // the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
      const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
      glEnableVertexAttribArray(kPosition);
      // Each attribute keeps the vertex buffer bound at this moment, so the buffer must be bound
      // first; it may still be without data.
      glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
      glEnableVertexAttribArray(kColor);
      glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
      glEnableVertexAttribArray(kTexCoord);
      glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
      glEnableVertexAttribArray(kNormal);
      glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
      meshSlots[mesh.get()] = slot;
      e.version = mesh->version() + 1;  // forces the first upload
    }
    // The pointer refers into a vector and lasts only until another mesh makes the table grow.
    MeshEntry& e = meshes[slot];
    e.used = true;
    if (e.version != mesh->version()) UploadMesh(e, *mesh);
    return &e;
  }

  std::vector<GpuVertex> staging;
  // Builds interleaved vertices in staging, a buffer kept between calls to save allocations, and
  // replaces both GPU buffers. Colours, uv and normals may be absent as a whole and then become
  // white, zero and zero; where present they are read for each vertex, so they need as many
  // elements as there are vertices.
  void UploadMesh(MeshEntry& e, const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& c = mesh.colors32();
    const auto& uv = mesh.uv();
    const auto& n = mesh.normals();
    staging.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      GpuVertex& g = staging[i];
      std::memcpy(g.position, &v[i], sizeof g.position);
      const Color32 col = c.empty() ? Color32::white() : c[i];
      g.color[0] = col.r, g.color[1] = col.g, g.color[2] = col.b, g.color[3] = col.a;
      g.uv[0] = uv.empty() ? 0.f : uv[i].x;
      g.uv[1] = uv.empty() ? 0.f : uv[i].y;
      const Vector3 nn = n.empty() ? Vector3(0.f) : n[i];
      std::memcpy(g.normal, &nn, sizeof g.normal);
    }
    // A mesh that changes after its first upload is treated as dynamic from then on.
    const GLenum usage = e.uploads > 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(e.vao);
    boundVertexArray = e.vao;
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging.size() * sizeof(GpuVertex)), staging.data(), usage);
    const auto& t = mesh.triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(int)), t.data(), usage);
    e.indexCount = static_cast<GLsizei>(t.size());
    e.version = mesh.version();
    ++e.uploads;
    ++owner.stats_.meshUploads;
  }

  // Frees the GPU objects and offers the slot for reuse. The entry in meshSlots is left to the
  // caller: MeshFor overwrites it and Sweep erases it.
  void ReleaseMesh(std::uint32_t slot) {
    MeshEntry& e = meshes[slot];
    glDeleteVertexArrays(1, &e.vao);
    ForgetBindings();  // the names may come back for other meshes
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ibo);
    e = {};
    freeMeshSlots.push_back(slot);
  }

  // ---- textures -----------------------------------------------------------------------------

  int MaxTextureSize() const {
    // The renderer's setting comes first, then the device profile, and a value of 0 or less falls
    // back to the GPU limit. With setting 0, profile 4096 and GPU 16384 the result is 4096; a
    // setting of 32768 gives 16384.
    int limit = owner.settings.maxTextureSize > 0 ? owner.settings.maxTextureSize : Application::profile().maxTextureSize;
    if (limit <= 0) limit = gpuMaxTexture;
    return std::min(limit, gpuMaxTexture);
  }

  // Finds or makes the slot for a texture, uploads it when its revision has changed and brings its
  // sampling up to date. Null means it cannot be used. It may bind on the active unit, so
  // BindParams selects the unit beforehand.
  TextureEntry* TextureFor(const Texture2D* texture, const std::shared_ptr<const Texture2D>* ref) {
    std::uint32_t slot;
    auto it = textureSlots.find(texture);
    const bool known = it != textureSlots.end() && !textures[it->second].owner.expired();
    if (known) {
      slot = it->second;
    } else {
      if (it != textureSlots.end()) ReleaseTexture(it->second);
      if (!ref) return nullptr;
      if (!freeTextureSlots.empty()) {
        slot = freeTextureSlots.back();
        freeTextureSlots.pop_back();
      } else {
        slot = static_cast<std::uint32_t>(textures.size());
        textures.emplace_back();
      }
      TextureEntry& e = textures[slot];
      e = {};
      e.owner = *ref;
      e.generation = nextGeneration++;
      textureSlots[texture] = slot;
    }
    TextureEntry& e = textures[slot];
    e.used = true;
    if (!e.uploaded || e.revision != texture->revision()) {
      // This revision has failed before; it is not tried or logged again until the revision
      // changes.
      if (e.refused && e.revision == texture->revision()) return nullptr;
      if (!UploadTexture(e, *texture)) return nullptr;
    }
    // Catches a texture that was uploaded once and whose later revision was refused: uploaded is
    // still true and the revisions match.
    if (e.refused) return nullptr;
    ApplySampling(e, *texture);
    return &e;
  }

  bool UploadTexture(TextureEntry& e, const Texture2D& t) {
    e.revision = t.revision();
    // Assumed refused until the end, so each early return records this revision as unusable.
    e.refused = true;
    const std::string label = t.name.empty() ? std::string("(unnamed)") : t.name;
    const int limit = MaxTextureSize();
    if (t.width() <= 0 || t.height() <= 0) {
      Debug::LogError("Renderer: texture \"" + label + "\" is empty; not uploaded");
      return false;
    }
    if (t.width() > limit || t.height() > limit) {
      Debug::LogError("Renderer: texture \"" + label + "\" (" + std::to_string(t.width()) + "x" + std::to_string(t.height()) +
                      ") is larger than the device's largest texture size " + std::to_string(limit) + "; not uploaded");
      return false;
    }
    // OpenGL reads width x height x channels bytes from the pointer without knowing the vector's
    // size; a short one would be read past its end.
    if (t.pixels().size() != static_cast<std::size_t>(t.width()) * t.height() * t.channels()) {
      Debug::LogError("Renderer: texture \"" + label + "\" has " + std::to_string(t.pixels().size()) +
                      " bytes of pixels, not what its size and format need; not uploaded");
      return false;
    }
    if (!e.name) glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    // Rows are tightly packed: an R8 texture 5 pixels wide has rows of 5 bytes, where the default
    // alignment of 4 would step by 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = GL_RGBA8, format = GL_RGBA;
    if (t.format() == TextureFormat::R8) internal = GL_R8, format = GL_RED;
    if (t.format() == TextureFormat::RG8) internal = GL_RG8, format = GL_RG;
    if (e.uploaded && e.width == t.width() && e.height == t.height() && e.format == t.format())
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), format, GL_UNSIGNED_BYTE, t.pixels().data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE,
                   t.pixels().data());
    if (t.format() == TextureFormat::R8) {
      // One channel reads as grey with full alpha.
      const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    e.width = t.width();
    e.height = t.height();
    e.format = t.format();
    e.uploaded = true;
    e.refused = false;
    e.mips = !t.mipChain;  // forces ApplySampling, which builds the mip levels of the new pixels
    ++owner.stats_.textureUploads;
    return true;
  }

  // Sends the sampling parameters only when one differs from what the entry last applied.
  void ApplySampling(TextureEntry& e, const Texture2D& t) {
    if (e.filter == t.filterMode && e.wrap == t.wrapMode && e.aniso == t.anisoLevel && e.mips == t.mipChain) return;
    glBindTexture(GL_TEXTURE_2D, e.name);
    // Only for new pixels or when mips are switched on; a changed filter alone does not rebuild
    // the levels.
    if (t.mipChain && !e.mips) glGenerateMipmap(GL_TEXTURE_2D);
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (t.filterMode) {
      case FilterMode::Point: minFilter = t.mipChain ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST; magFilter = GL_NEAREST; break;
      case FilterMode::Bilinear: minFilter = t.mipChain ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
      case FilterMode::Trilinear: minFilter = t.mipChain ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
    }
    GLint wrap = GL_REPEAT;
    switch (t.wrapMode) {
      case TextureWrapMode::Repeat: wrap = GL_REPEAT; break;
      case TextureWrapMode::Clamp: wrap = GL_CLAMP_TO_EDGE; break;
      case TextureWrapMode::Mirror: wrap = GL_MIRRORED_REPEAT; break;
      case TextureWrapMode::MirrorOnce: wrap = mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE; break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.mipChain ? 1000 : 0);
    // The old level counts too, so going from 8 back to 1 sets the parameter to 1 rather than
    // leaving it at 8.
    if (maxAniso > 1.f && (t.anisoLevel > 1 || e.aniso > 1))
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      std::clamp(static_cast<float>(t.anisoLevel), 1.f, maxAniso));
    e.filter = t.filterMode;
    e.wrap = t.wrapMode;
    e.aniso = t.anisoLevel;
    e.mips = t.mipChain;
  }

  void ReleaseTexture(std::uint32_t slot) {
    TextureEntry& e = textures[slot];
    if (e.name) glDeleteTextures(1, &e.name);
    ForgetBindings();  // the name may come back for another texture
    e = {};
    freeTextureSlots.push_back(slot);
  }

  // Frees the GPU objects whose mesh or texture has been deleted, and erases the map entry along
  // with the slot so that the slot is not released twice.
  void Sweep() {
    for (auto it = meshSlots.begin(); it != meshSlots.end();) {
      if (meshes[it->second].owner.expired()) {
        ReleaseMesh(it->second);
        it = meshSlots.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textureSlots.begin(); it != textureSlots.end();) {
      if (textures[it->second].owner.expired()) {
        ReleaseTexture(it->second);
        it = textureSlots.erase(it);
      } else {
        ++it;
      }
    }
  }

  // ---- gathering ----------------------------------------------------------------------------

  void AddEntry(int layer, int order, int queue, int first, int count) {
    SortEntry s;
    s.layer = layer;
    s.order = order;
    s.queue = queue;
    s.first = first;
    s.count = count;
    s.sequence = static_cast<int>(entries.size());
    entries.push_back(s);
  }

  // Rebuilds items and entries for the frame, once for all cameras and eyes. A mesh renderer
  // becomes one item with an entry of its own; a world canvas becomes one entry over all its
  // items, whose order inside the canvas is kept. Overlay canvases are left to DrawOverlays.
  void Gather(const std::vector<UICanvasDrawList>& canvases) {
    items.clear();
    entries.clear();
    for (MeshRenderer* r : ComponentRegistry<MeshRenderer>::items()) {
      if (r->IsDestroyed() || !r->isActiveAndEnabled() || !r->sharedMaterial) continue;
      const MeshFilter* filter = r->GetComponent<MeshFilter>();
      if (!filter || !filter->sharedMesh || filter->sharedMesh->IsDestroyed()) continue;
      DrawItem item;
      item.mesh = filter->sharedMesh;
      item.material = r->sharedMaterial.get();
      item.block = r->propertyBlock().empty() ? nullptr : &r->propertyBlock();
      item.model = r->transform()->localToWorldMatrix();
      item.worldCentre = Vector3(item.model * Vector4(item.mesh->bounds().center, 1.f));
      items.push_back(std::move(item));
      AddEntry(SortingLayer::NameToValue(r->sortingLayerName), r->sortingOrder, r->sharedMaterial->renderQueue,
               static_cast<int>(items.size()) - 1, 1);
    }
    for (const UICanvasDrawList& list : canvases) {
      if (list.screenOverlay || list.items.empty()) continue;
      const int first = static_cast<int>(items.size());
      AddUIItems(list, false);
      // The fourth column is the translation, so this is the canvas origin. SortFor reads just the
      // centre of a run's first item.
      const Vector3 origin = Vector3(list.canvasToWorld[3]);
      items[static_cast<std::size_t>(first)].worldCentre = origin;
      AddEntry(list.sortingLayer, list.sortingOrder, RenderQueue::Transparent, first,
               static_cast<int>(items.size()) - first);
    }
  }

  // Appends a canvas's items in list order, which is also their drawing order. An item without a
  // material gets defaultUIMaterial.
  void AddUIItems(const UICanvasDrawList& list, bool overlay) {
    for (const UIDrawItem& ui : list.items) {
      if (!ui.mesh) continue;
      DrawItem item;
      item.mesh = ui.mesh;
      item.material = ui.material ? ui.material.get() : &defaultUIMaterial;
      item.mainTextureRef = ui.texture;
      item.mainTexture = ui.texture.get();
      item.model = list.canvasToWorld;
      item.ui = true;
      item.overlay = overlay;
      item.clip = ui.clip;
      item.clipRect = ui.clipRect;
      items.push_back(std::move(item));
    }
  }

  // Orders the entries for one camera; it runs again for each view, as distances change. Opaque
  // entries come before transparent ones whatever their layer, then layer, order, queue and
  // distance decide in turn. So an opaque entry in layer 1 is drawn before a transparent one in
  // layer 0, and distance counts only between entries equal in all the rest.
  void SortFor(const Vector3& cameraPos) {
    for (SortEntry& s : entries) {
      const Vector3 d = items[static_cast<std::size_t>(s.first)].worldCentre - cameraPos;
      s.distance = glm::dot(d, d);
    }
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
      const bool ta = IsTransparentQueue(a.queue), tb = IsTransparentQueue(b.queue);
      if (ta != tb) return !ta;
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.queue != b.queue) return a.queue < b.queue;
      // Near first for opaque, so that hidden pixels behind fail the depth test; far first for
      // transparent, since blending needs what lies behind to be there already.
      if (a.distance != b.distance) return ta ? a.distance > b.distance : a.distance < b.distance;
      return a.sequence < b.sequence;
    });
  }

  // ---- drawing ------------------------------------------------------------------------------

  void ApplyState(const Material& m, bool ui, bool overlay) {
    // UI differs from its material in three ways: both sides are visible, opaque blending becomes
    // alpha, and depth is not written. Overlays also skip the depth test, so the scene cannot hide
    // them.
    FixedState want;
    want.cull = ui ? CullMode::Off : m.cull;
    want.blend = ui && m.blend == BlendMode::Opaque ? BlendMode::Alpha : m.blend;
    want.depthTest = !overlay && m.depthTest;
    want.depthWrite = !ui && m.depthWrite;
    if (boundState == want) return;
    boundState = want;
    const CullMode cull = want.cull;
    if (cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    switch (want.blend) {
      case BlendMode::Opaque: glDisable(GL_BLEND); break;
      case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has its own source factor so that the target's coverage stays right: alpha 0.5
        // over 1 gives 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
      case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    }
    if (want.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(want.depthWrite ? GL_TRUE : GL_FALSE);
  }

  // Binds the shader's parameters from the block, then the material, then defaults. False when a
  // texture it needs cannot be used.
  bool BindParams(Shader& shader, const DrawItem& item) {
    const MaterialProperties* block = item.block;
    const MaterialProperties* material = item.material;
    // The shader's active uniforms drive the loop, so material values it does not use are not
    // sent. Each parameter of a handled type is set or given a default, so an item does not
    // inherit a value from the one drawn before it.
    for (const Param& p : shader.params) {
      switch (p.type) {
        case GL_SAMPLER_2D: {
          GLuint name = whiteTexture;
          const Texture2D* tex = nullptr;
          std::shared_ptr<const Texture2D> ref;
          if (item.mainTexture && p.name == "_MainTex") {
            tex = item.mainTexture;
            ref = item.mainTextureRef;
          } else {
            TexturePtr found = block ? block->GetTexture(p.name) : nullptr;
            if (!found) found = material->GetTexture(p.name);
            ref = found;
            tex = found.get();
          }
          // Uploads bind on the active unit: select this parameter's unit first.
          if (activeUnit != GL_TEXTURE0 + static_cast<GLenum>(p.unit)) {
            activeUnit = GL_TEXTURE0 + static_cast<GLenum>(p.unit);
            glActiveTexture(activeUnit);
          }
          const auto unit = static_cast<std::size_t>(p.unit);
          if (boundTextures.size() <= unit) boundTextures.resize(unit + 1, 0);
          if (tex) {
            const std::uint64_t uploadsBefore = owner.stats_.textureUploads;
            TextureEntry* e = TextureFor(tex, &ref);
            if (!e) return false;
            name = e->name;
            if (owner.stats_.textureUploads != uploadsBefore) boundTextures[unit] = 0;
          }
          if (boundTextures[unit] != name) {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTextures[unit] = name;
          }
          break;
        }
        case GL_FLOAT_VEC4:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC2: {
          Vector4 v(0.f);
          Color c;
          Vector4 storage;
          // The block is asked for a colour and then a vector before the material is asked at all,
          // so a vector in the block overrides a colour of the same name in the material. With
          // neither, names ending in _ST get tiling 1 and offset 0, names containing Color get
          // white, and the rest zero.
          if (const Color* col = Lookup(block, nullptr, &MaterialProperties::GetColor, p.name, c)) v = {col->r, col->g, col->b, col->a};
          else if (const Vector4* vec = Lookup(block, nullptr, &MaterialProperties::GetVector, p.name, storage)) v = *vec;
          else if (const Color* col2 = Lookup(material, nullptr, &MaterialProperties::GetColor, p.name, c)) v = {col2->r, col2->g, col2->b, col2->a};
          else if (const Vector4* vec2 = Lookup(material, nullptr, &MaterialProperties::GetVector, p.name, storage)) v = *vec2;
          else if (p.name.size() > 3 && p.name.compare(p.name.size() - 3, 3, "_ST") == 0) v = {1.f, 1.f, 0.f, 0.f};
          else if (p.name.find("Color") != std::string::npos) v = {1.f, 1.f, 1.f, 1.f};
          if (!shader.Changed(p.location, &v, sizeof v)) break;
          if (p.type == GL_FLOAT_VEC4) glUniform4f(p.location, v.x, v.y, v.z, v.w);
          else if (p.type == GL_FLOAT_VEC3) glUniform3f(p.location, v.x, v.y, v.z);
          else glUniform2f(p.location, v.x, v.y);
          break;
        }
        case GL_FLOAT: {
          float f = 0.f;
          int i = 0;
          if (const float* fv = Lookup(block, material, &MaterialProperties::GetFloat, p.name, f)) f = *fv;
          else if (const int* iv = Lookup(block, material, &MaterialProperties::GetInt, p.name, i)) f = static_cast<float>(*iv);
          if (shader.Changed(p.location, &f, sizeof f)) glUniform1f(p.location, f);
          break;
        }
        case GL_INT:
        case GL_BOOL: {
          int i = 0;
          float f = 0.f;
          if (const int* iv = Lookup(block, material, &MaterialProperties::GetInt, p.name, i)) i = *iv;
          else if (const float* fv = Lookup(block, material, &MaterialProperties::GetFloat, p.name, f)) i = static_cast<int>(*fv);
          shader.Set1i(p.location, i);
          break;
        }
        case GL_FLOAT_MAT4: {
          Matrix4x4 m(1.f), storage;
          if (const Matrix4x4* mv = Lookup(block, material, &MaterialProperties::GetMatrix, p.name, storage)) m = *mv;
          shader.SetMatrix(p.location, m);
          break;
        }
        default: break;
      }
    }
    return true;
  }

  // Draws one item with the given view-projection matrix. The mesh is fetched before the program
  // and textures are bound, since MeshFor may bind or release objects and drop the records. An
  // item whose shader or texture is unusable is counted as skipped; one without a usable mesh is
  // passed over uncounted.
  void Draw(const DrawItem& item, const Matrix4x4& vp) {
    Shader* shader = GetShader(item.material->shader.empty() ? kDefaultShader : item.material->shader);
    if (!shader) {
      ++owner.stats_.skippedItems;
      return;
    }
    MeshEntry* mesh = MeshFor(item.mesh);
    if (!mesh) return;
    if (shader->program != boundProgram) {
      glUseProgram(shader->program);
      boundProgram = shader->program;
    }
    if (!BindParams(*shader, item)) {
      ++owner.stats_.skippedItems;
      return;
    }
    shader->SetMatrix(shader->objectToWorld, item.model);
    shader->SetMatrix(shader->matrixVP, vp);
    if (shader->matrixMVP >= 0) shader->SetMatrix(shader->matrixMVP, vp * item.model);
    shader->Set1i(shader->eye, eye);
    shader->Set1i(shader->useClipRect, item.clip ? 1 : 0);
    // The shader gets corners instead of a size: x 10, y 20, width 100, height 50 become (10, 20,
    // 110, 70).
    if (item.clip)
      shader->Set4f(shader->clipRect, item.clipRect.x, item.clipRect.y, item.clipRect.x + item.clipRect.width,
                    item.clipRect.y + item.clipRect.height);
    ApplyState(*item.material, item.ui, item.overlay);
    if (mesh->vao != boundVertexArray) {
      glBindVertexArray(mesh->vao);
      boundVertexArray = mesh->vao;
    }
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++owner.stats_.drawCalls;
  }

  struct View {
    Matrix4x4 viewMatrix{1.f};
    Matrix4x4 projection{1.f};
    Vector3 position{0.f};
  };

  void DrawScene(const View& view) {
    SortFor(view.position);
    const Matrix4x4 vp = view.projection * view.viewMatrix;
    for (const SortEntry& s : entries)
      for (int i = 0; i < s.count; ++i) Draw(items[static_cast<std::size_t>(s.first + i)], vp);
  }

  // Draws overlay canvases on top of the scene, lower layers and orders first. Their items are
  // appended to items while they are drawn and cut off again, so the next eye finds the gathered
  // scene unchanged.
  void DrawOverlays(const std::vector<UICanvasDrawList>& canvases) {
    std::vector<const UICanvasDrawList*> overlays;
    for (const UICanvasDrawList& c : canvases)
      if (c.screenOverlay && !c.items.empty()) overlays.push_back(&c);
    if (overlays.empty()) return;
    std::stable_sort(overlays.begin(), overlays.end(), [](const UICanvasDrawList* a, const UICanvasDrawList* b) {
      if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
      return a->sortingOrder < b->sortingOrder;
    });
    const DeviceProfile& device = Application::profile();
    // Coordinates are in the device's screen pixels, not the target's: with a screen width of
    // 1920, x 960 lands in the middle whatever size the viewport has. max keeps a zero size from
    // causing a division by zero.
    const Matrix4x4 ortho = glm::orthoLH_NO(0.f, static_cast<float>(std::max(1, device.screenWidth)), 0.f,
                                            static_cast<float>(std::max(1, device.screenHeight)), -1000.f, 1000.f);
    const std::size_t first = items.size();
    for (const UICanvasDrawList* c : overlays) AddUIItems(*c, true);
    for (std::size_t i = first; i < items.size(); ++i) Draw(items[i], ortho);
    items.resize(first);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>(*this)) {
  Impl& d = *impl_;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.gpuMaxTexture);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &d.maxAniso);
  d.mirrorClamp = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
  glGenTextures(1, &d.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  d.defaultUIMaterial.blend = BlendMode::Alpha;
  d.defaultUIMaterial.cull = CullMode::Off;
  d.defaultUIMaterial.renderQueue = RenderQueue::Transparent;
}

Renderer::~Renderer() {
  Impl& d = *impl_;
  // Free slots hold a zero name and are passed over, so nothing is released twice.
  for (std::uint32_t slot = 0; slot < d.meshes.size(); ++slot)
    if (d.meshes[slot].vao) d.ReleaseMesh(slot);
  for (std::uint32_t slot = 0; slot < d.textures.size(); ++slot)
    if (d.textures[slot].name) d.ReleaseTexture(slot);
  for (auto& [name, shader] : d.shaders)
    if (shader.program) glDeleteProgram(shader.program);
  glDeleteTextures(1, &d.whiteTexture);
}

int Renderer::maxTextureSize() const { return impl_->MaxTextureSize(); }

MeshHandle Renderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  MeshEntry* e = impl_->MeshFor(mesh);
  if (!e) return {};
  MeshHandle h;
  h.slot = static_cast<std::uint32_t>(e - impl_->meshes.data());
  h.generation = e->generation;
  return h;
}

TextureHandle Renderer::Upload(const std::shared_ptr<const Texture2D>& texture) {
  if (!texture) return {};
  TextureEntry* e = impl_->TextureFor(texture.get(), &texture);
  if (!e) return {};
  TextureHandle h;
  h.slot = static_cast<std::uint32_t>(e - impl_->textures.data());
  h.generation = e->generation;
  return h;
}

void Renderer::CollectGarbage() { impl_->Sweep(); }

// Draws the frame for one eye or two: the scene of each camera, then the overlays across the eye's
// whole area. Nothing happens for an empty target.
void Renderer::DrawFrame(int width, int height, const std::vector<UICanvasDrawList>& canvases) {
  Impl& d = *impl_;
  if (width <= 0 || height <= 0) return;
  d.ForgetBindings();  // others may have used the context since the last frame
  d.Gather(canvases);

  std::vector<Camera*> cameras;
  for (Camera* c : ComponentRegistry<Camera>::items())
    if (!c->IsDestroyed() && c->isActiveAndEnabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->GetInstanceID() < b->GetInstanceID();
  });

  glFrontFace(GL_CW);  // a face's front is the side from which its vertices run clockwise
  const int eyes = settings.stereo ? 2 : 1;
  for (int eye = 0; eye < eyes; ++eye) {
    const int ex = settings.stereo ? eye * (width / 2) : 0;
    // The right eye takes the odd column: a width of 1281 gives 640 and 641.
    const int ew = settings.stereo ? (eye == 0 ? width / 2 : width - width / 2) : width;
    // Turns a rect in fractions of the eye's area into pixels. For 1280x720 in stereo, the right
    // eye and the rect (0.5, 0, 0.5, 1), x is 640 + 320 = 960 and w is 320.
    auto viewport = [&](const Rect& r, int& x, int& y, int& w, int& h) {
      x = ex + static_cast<int>(r.x * static_cast<float>(ew));
      y = static_cast<int>(r.y * static_cast<float>(height));
      w = std::max(1, static_cast<int>(r.width * static_cast<float>(ew)));
      h = std::max(1, static_cast<int>(r.height * static_cast<float>(height)));
      glViewport(x, y, w, h);
      glScissor(x, y, w, h);
    };
    int x = 0, y = 0, w = 0, h = 0;
    // Clears only the viewport (a camera's rect, an eye's half); drawing is held to it by the viewport.
    // A viewport that covers the whole target clears without the scissor (the drivers' fast path).
    auto clear = [&](const Color& c, bool colour) {
      const bool part = x != 0 || y != 0 || w != width || h != height;
      // glClear ignores the viewport but obeys the scissor.
      if (part) glEnable(GL_SCISSOR_TEST);
      // A depth clear has no effect while depth writes are masked, and the last draw may have left
      // them off. The recorded state no longer matches after this, hence the reset.
      glDepthMask(GL_TRUE);
      d.boundState.reset();
      if (colour) glClearColor(c.r, c.g, c.b, c.a);
      glClear((colour ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
      if (part) glDisable(GL_SCISSOR_TEST);
    };
    // Without a camera the scene is still drawn, from the origin along +z with a field of view of
    // 90 degrees, over black.
    if (cameras.empty()) {
      viewport({0.f, 0.f, 1.f, 1.f}, x, y, w, h);
      clear(Color::black(), true);
      Impl::View view;
      view.projection = glm::perspectiveLH_NO(90.f * Math::Deg2Rad, static_cast<float>(w) / static_cast<float>(h), 0.01f, 1000.f);
      d.eye = eye;
      d.DrawScene(view);
    }
    for (Camera* cam : cameras) {
      const StereoTargetEye target = cam->stereoTargetEye;
      // In stereo a camera for one eye is drawn in its half only. Without stereo the single pass
      // is eye 0, where left-eye cameras are drawn and right-eye ones left out.
      if (target == StereoTargetEye::Right && eye == 0 && settings.stereo) continue;
      if (target == StereoTargetEye::Left && eye == 1) continue;
      if (target == StereoTargetEye::Right && !settings.stereo) continue;
      viewport(cam->rect, x, y, w, h);
      // Flags other than Nothing and SolidColor clear just the depth, so the camera draws over
      // what earlier ones left.
      if (cam->clearFlags != CameraClearFlags::Nothing) clear(cam->backgroundColor, cam->clearFlags == CameraClearFlags::SolidColor);
      const bool perEye = settings.stereo && target != StereoTargetEye::None;
      Impl::View view;
      view.viewMatrix = cam->WorldToCameraMatrix(perEye ? eye : -1);
      view.projection = cam->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h));
      // The inverse view matrix maps camera space to world space, so its fourth column is the
      // camera's position.
      view.position = Vector3(glm::inverse(view.viewMatrix)[3]);
      d.eye = perEye ? eye : 0;
      d.DrawScene(view);
    }
    viewport({0.f, 0.f, 1.f, 1.f}, x, y, w, h);
    d.eye = eye;
    d.DrawOverlays(canvases);
  }
  if (++d.framesSinceSweep >= kGarbageInterval) {
    d.framesSinceSweep = 0;
    d.Sweep();
  }
}

}  // namespace Engine
