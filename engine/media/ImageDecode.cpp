#include "engine/media/ImageDecode.hpp"

#include <climits>
#include <cstring>

#include "engine/media/ReadFile.hpp"

// The decoder is private to this file (static functions), so other users of stb_image in the
// program cannot clash with it; only the two formats textures come in are compiled.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= sizeof sig && std::memcmp(b.data(), sig, sizeof sig) == 0;
}
bool IsJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

TexturePtr Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

}  // namespace

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "The image data is empty");
  const bool png = IsPng(bytes);
  if (!png && !IsJpeg(bytes)) return Fail(error, "The data is neither a PNG nor a JPEG image");
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "The image data is too large");

  int w = 0, h = 0, channels = 0;
  // The size comes from the header: a picture too large to hold is refused before it is decoded.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) &&
      (w > kMaxImageSide || h > kMaxImageSide || static_cast<long long>(w) * h > kMaxImagePixels)) {
    return Fail(error, "The image is too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    return Fail(error, std::string("Cannot decode the ") + (png ? "PNG" : "JPEG") +
                           " image: the data is truncated or corrupt (" + stbi_failure_reason() + ")");
  }

  // stb_image gives the top row first; textures keep the bottom row first.
  auto texture = std::make_shared<Texture2D>(w, h);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  std::uint8_t* dst = texture->pixels().data();
  for (int y = 0; y < h; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * rowBytes, pixels + static_cast<size_t>(h - 1 - y) * rowBytes, rowBytes);
  }
  stbi_image_free(pixels);
  return texture;
}

TexturePtr DecodeImage(std::string_view bytes, std::string* error) {
  return DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

TexturePtr DecodeImageFile(const std::filesystem::path& path, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, data, error)) return nullptr;
  std::string why;
  TexturePtr texture = DecodeImage(data, &why);
  if (!texture) return Fail(error, why + " (" + path.string() + ")");
  texture->name = path.stem().string();
  return texture;
}

}  // namespace Engine
