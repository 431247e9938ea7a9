/*
 * Names result types for log and error text, and turns raw image bytes into a texture or sprite;
 * both converters return null with a warning on undecodable bytes, but only the texture one also
 * rejects tiny images.
 */
#include "foundation/net/DataLoader.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/media/ImageDecode.hpp"

namespace ZemkoLib {

std::string LoaderTypeName(const std::type_info& type) {
  if (type == typeid(Engine::Texture2D)) return "Texture2D";
  if (type == typeid(Engine::Sprite)) return "Sprite";
  if (type == typeid(Engine::AudioClip)) return "AudioClip";
  if (type == typeid(std::string)) return "String";
  if (type == typeid(Bytes)) return "Byte[]";
  int status = 0;
  // __cxa_demangle returns a malloc buffer or null, so the text is copied before std::free, which
  // accepts null.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

namespace detail {

Engine::TexturePtr ToTexture2D(const std::string& bytes) {
  Engine::TexturePtr texture = Engine::DecodeImage(bytes);
  // Both sides must be 8 or less for a refusal: 8 x 8 gives null, 16 x 4 passes.
  if (!texture || (texture->width() <= 8 && texture->height() <= 8)) {
    Engine::Debug::LogWarning("EngineObjectLoader texture has error.");
    return nullptr;
  }
  return texture;
}

Engine::SpritePtr ToSprite(const std::string& bytes) {
  Engine::TexturePtr texture = Engine::DecodeImage(bytes);
  if (!texture) {
    Engine::Debug::LogWarning("EngineObjectLoader texture has error.");
    return nullptr;
  }
  texture->wrapMode = Engine::TextureWrapMode::Clamp;
  return Engine::Sprite::Create(std::move(texture), {0.f, 0.f});
}

}  // namespace detail
}  // namespace ZemkoLib
