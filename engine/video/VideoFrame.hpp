#pragma once
// A decoded video picture as the decoder delivers it: 8-bit YUV 4:2:0 planes, never RGBA. The
// renderer uploads the planes as they are and converts them in the shader ("Unlit/VideoYUV").
//
// Layout of every plane: tightly packed rows (no padding), row 0 at the bottom, as Texture2D keeps
// its pixels; a shader samples the planes with the same texture coordinates as any other texture
// (no flip). The chroma planes are half the luma size, rounded up.
//   I420: y (width x height), u and v (chromaWidth() x chromaHeight()), one byte per sample.
//   NV12: y as above, uv (chromaWidth() x chromaHeight()) with U and V interleaved; u and v empty.
#include <cstdint>
#include <vector>

namespace Engine {

enum class VideoPlaneLayout { I420 = 0, NV12 = 1 };

// The YUV-to-RGB matrix and value range of a stream, as the int "_ColorSpace" the shader takes:
// 0 = BT.601 limited range (16-235), 1 = BT.709 limited, 2 = BT.601 full range (0-255), 3 = BT.709
// full. Streams that do not say which are BT.709 from 720 lines up and BT.601 below; other
// matrices (BT.2020) are shown as BT.709.
enum class VideoColorSpace { Bt601Limited = 0, Bt709Limited = 1, Bt601Full = 2, Bt709Full = 3 };

constexpr bool IsFullRange(VideoColorSpace c) {
  return c == VideoColorSpace::Bt601Full || c == VideoColorSpace::Bt709Full;
}
constexpr bool IsBt709(VideoColorSpace c) {
  return c == VideoColorSpace::Bt709Limited || c == VideoColorSpace::Bt709Full;
}

struct VideoFrame {
  VideoPlaneLayout layout = VideoPlaneLayout::I420;
  VideoColorSpace colorSpace = VideoColorSpace::Bt601Limited;
  int width = 0, height = 0;  // of the picture (the luma plane)
  std::vector<std::uint8_t> y, u, v;
  std::vector<std::uint8_t> uv;  // NV12 only

  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
  bool empty() const { return y.empty(); }
  // Sizes the planes for a picture of this layout and size (keeps the buffers when they fit).
  void Allocate(VideoPlaneLayout l, int w, int h);
  void Swap(VideoFrame& other) noexcept;
};

// Converts a frame to RGBA (width * height * 4 bytes, bottom row first) with libswscale, by the
// frame's colour space. For tests and tools that look at pixels; playback never calls it. False
// when the frame is empty.
bool ConvertToRgba(const VideoFrame& frame, std::vector<std::uint8_t>& rgba);

}  // namespace Engine
