#pragma once
// Materials are data: a shader named as under assets/shaders ("Unlit/Texture", "UI/Default", ...),
// named parameters and the fixed state the renderer applies. Renderers may share one material and
// override a few parameters per renderer with a MaterialPropertyBlock. Nothing here touches a
// graphics API; the renderer keeps its GPU objects behind its own handles.
//
// Conventional names: "_Color" (tint), "_MainTex" (main texture), "_MainTex_ST" (tiling x, y and
// offset x, y). Video frames bind their planes as "_YTex", "_UTex" and "_VTex" (or "_UVTex" with
// the int "_NV12" set to 1) for the shader "Unlit/VideoYUV".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <tsl/ordered_map.h>

#include "engine/Math.hpp"
#include "engine/Texture.hpp"

namespace Engine {

enum class CullMode { Off = 0, Front = 1, Back = 2 };  // Front culls front faces (seen from inside)
enum class BlendMode { Opaque = 0, Alpha = 1, Additive = 2, Premultiplied = 3 };

// Render queue values: below Transparent draws opaque (front to back), from Transparent on after
// the opaque ones, back to front.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

// A set of named values of the kinds materials take.
class MaterialProperties {
 public:
  void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
  void SetTexture(const std::string& name, TexturePtr t) { textures_[name] = std::move(t); }
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  void SetInt(const std::string& name, int v) { ints_[name] = v; }
  void SetVector(const std::string& name, const Vector4& v) { vectors_[name] = v; }
  void SetMatrix(const std::string& name, const Matrix4x4& m) { matrices_[name] = m; }

  std::optional<Color> GetColor(const std::string& name) const { return Find(colors_, name); }
  TexturePtr GetTexture(const std::string& name) const { return Find(textures_, name).value_or(nullptr); }
  std::optional<float> GetFloat(const std::string& name) const { return Find(floats_, name); }
  std::optional<int> GetInt(const std::string& name) const { return Find(ints_, name); }
  std::optional<Vector4> GetVector(const std::string& name) const { return Find(vectors_, name); }
  std::optional<Matrix4x4> GetMatrix(const std::string& name) const { return Find(matrices_, name); }

  bool empty() const {
    return colors_.empty() && textures_.empty() && floats_.empty() && ints_.empty() && vectors_.empty() &&
           matrices_.empty();
  }
  void Clear() {
    colors_.clear(); textures_.clear(); floats_.clear(); ints_.clear(); vectors_.clear(); matrices_.clear();
  }

  const tsl::ordered_map<std::string, Color>& colors() const { return colors_; }
  const tsl::ordered_map<std::string, TexturePtr>& textures() const { return textures_; }
  const tsl::ordered_map<std::string, float>& floats() const { return floats_; }
  const tsl::ordered_map<std::string, int>& ints() const { return ints_; }
  const tsl::ordered_map<std::string, Vector4>& vectors() const { return vectors_; }
  const tsl::ordered_map<std::string, Matrix4x4>& matrices() const { return matrices_; }

 private:
  template <class M>
  static std::optional<typename M::mapped_type> Find(const M& m, const std::string& name) {
    auto it = m.find(name);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
  tsl::ordered_map<std::string, Color> colors_;
  tsl::ordered_map<std::string, TexturePtr> textures_;
  tsl::ordered_map<std::string, float> floats_;
  tsl::ordered_map<std::string, int> ints_;
  tsl::ordered_map<std::string, Vector4> vectors_;
  tsl::ordered_map<std::string, Matrix4x4> matrices_;
};

// Per-renderer overrides of its material's parameters.
using MaterialPropertyBlock = MaterialProperties;

class Material : public MaterialProperties {
 public:
  explicit Material(std::string shaderName = "Unlit/Color") : shader(std::move(shaderName)) {}

  std::string name;
  std::string shader;
  int renderQueue = RenderQueue::Geometry;
  CullMode cull = CullMode::Back;
  BlendMode blend = BlendMode::Opaque;
  bool depthTest = true;
  bool depthWrite = true;
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
