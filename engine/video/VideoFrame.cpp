/*
 * Sizes and exchanges the plane buffers of a picture, and turns a finished picture into RGBA
 * through a libswscale context made and freed within each call. Allocate settles the dimensions
 * and layout from which the conversion later derives its plane pointers and strides, so the two
 * must agree on tight packing.
 */
#include "engine/video/VideoFrame.hpp"

#include <utility>

extern "C" {
#include <libswscale/swscale.h>
}

namespace Engine {

// Leaves colorSpace as it was, and reused buffers keep old samples, so the caller has to fill in
// both.
void VideoFrame::Allocate(VideoPlaneLayout l, int w, int h) {
  layout = l;
  width = w;
  height = h;
  // Needs width and height already stored, since the chroma sizes derive from them: 5x3 gives 3x2,
  // so 6 samples per chroma plane.
  const size_t chroma = static_cast<size_t>(chromaWidth()) * chromaHeight();
  y.resize(static_cast<size_t>(w) * h);
  if (l == VideoPlaneLayout::NV12) {
    uv.resize(chroma * 2);
    // clear() keeps the capacity, so switching back to I420 can reuse these buffers.
    u.clear();
    v.clear();
  } else {
    u.resize(chroma);
    v.resize(chroma);
    uv.clear();
  }
}

// Exchanges vector storage only, so the cost does not depend on the picture size.
void VideoFrame::Swap(VideoFrame& o) noexcept {
  std::swap(layout, o.layout);
  std::swap(colorSpace, o.colorSpace);
  std::swap(width, o.width);
  std::swap(height, o.height);
  y.swap(o.y);
  u.swap(o.u);
  v.swap(o.v);
  uv.swap(o.uv);
}

bool ConvertToRgba(const VideoFrame& frame, std::vector<std::uint8_t>& rgba) {
  if (frame.empty() || frame.width <= 0 || frame.height <= 0) return false;
  const bool nv12 = frame.layout == VideoPlaneLayout::NV12;
  const int w = frame.width, h = frame.height, cw = frame.chromaWidth(), ch = frame.chromaHeight();
  SwsContext* sws = sws_getContext(w, h, nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGBA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return false;
  const int* coeffs = sws_getCoefficients(IsBt709(frame.colorSpace) ? SWS_CS_ITU709 : SWS_CS_ITU601);
  // The output is always full range; 1 << 16 is 1.0 in 16.16 fixed point, leaving contrast and
  // saturation unchanged.
  sws_setColorspaceDetails(sws, coeffs, IsFullRange(frame.colorSpace) ? 1 : 0, coeffs, 1, 0, 1 << 16, 1 << 16);
  rgba.resize(static_cast<size_t>(w) * h * 4);
  // Both sides are stored bottom-up: negative strides from the last row let libswscale see them
  // top-down, so chroma rows pair with the luma rows they belong to.
  auto last = [](const std::vector<std::uint8_t>& p, size_t rowBytes, int rows) {
    return p.data() + rowBytes * (rows - 1);
  };
  const std::uint8_t* src[4] = {last(frame.y, w, h), nv12 ? last(frame.uv, static_cast<size_t>(cw) * 2, ch) : last(frame.u, cw, ch),
                                nv12 ? nullptr : last(frame.v, cw, ch), nullptr};
  // For 5x3 NV12, uv rows take 6 bytes, so reading starts at offset 6 and steps by -6.
  const int srcStride[4] = {-w, nv12 ? -2 * cw : -cw, nv12 ? 0 : -cw, 0};
  std::uint8_t* dst[4] = {rgba.data() + static_cast<size_t>(w) * 4 * (h - 1), nullptr, nullptr, nullptr};
  const int dstStride[4] = {-w * 4, 0, 0, 0};
  const int rows = sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(sws);
  return rows > 0;
}

}  // namespace Engine
