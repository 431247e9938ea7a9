#pragma once
// PNG and JPEG decoding into RGBA8 textures (stb_image), row 0 at the bottom.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/Texture.hpp"

namespace Engine {

// Pictures larger than this (per side, or in all) are refused: their pixels would not fit in memory
// on the device, and no texture of the renderer could hold them.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 8192ll * 8192ll;

// Decodes a PNG or JPEG image held in memory into a readable RGBA8 texture. Anything else (another
// format, truncated or corrupt data, a picture above the limits) gives nullptr and the reason in
// *error.
TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
TexturePtr DecodeImage(std::string_view bytes, std::string* error = nullptr);
// Reads and decodes a file; the texture is named after the file's stem.
TexturePtr DecodeImageFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Engine
