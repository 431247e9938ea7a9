// Video frames drawn from their planes (I420 and NV12) through "Unlit/VideoYUV" match what
// libswscale makes of the same frame.
extern "C" {
#include <libswscale/swscale.h>
#include <libavutil/pixfmt.h>
}

#include <random>

#include "RenderTestSupport.hpp"
#include "engine/render/Primitives.hpp"

namespace OrvantaTest {
namespace {

using Engine::Texture2D;
using Engine::TextureFormat;

constexpr int kSize = 64;  // the test target's size: one video pixel per target pixel

struct Frame {
  std::vector<std::uint8_t> y, u, v;  // rows from the top, as decoders give them
};

// Random luma; chroma that changes slowly (so that where a decoder sites its chroma samples
// matters less than a step of the result).
Frame MakeFrame(bool fullRange) {
  Frame f;
  std::mt19937 rng(7);
  const int lo = fullRange ? 0 : 16, hi = fullRange ? 255 : 235;
  std::uniform_int_distribution<int> luma(lo, hi);
  f.y.resize(kSize * kSize);
  for (auto& p : f.y) p = static_cast<std::uint8_t>(luma(rng));
  const int c = kSize / 2;
  f.u.resize(c * c);
  f.v.resize(c * c);
  for (int r = 0; r < c; ++r)
    for (int k = 0; k < c; ++k) {
      f.u[r * c + k] = static_cast<std::uint8_t>(100 + k + r / 2);
      f.v[r * c + k] = static_cast<std::uint8_t>(150 - r + k / 2);
    }
  return f;
}

// One plane as a texture, rows turned to bottom-up.
Engine::TexturePtr Plane(const std::vector<std::uint8_t>& topDown, int w, int h, TextureFormat format) {
  auto t = std::make_shared<Texture2D>(w, h, format);
  const std::size_t row = static_cast<std::size_t>(w) * t->channels();
  for (int r = 0; r < h; ++r)
    std::copy_n(topDown.data() + row * r, row, t->pixels().data() + row * (h - 1 - r));
  t->wrapMode = Engine::TextureWrapMode::Clamp;
  t->MarkChanged();
  return t;
}

// libswscale's RGB of the frame, rows bottom-up.
std::vector<std::uint8_t> SwscaleRgb(const Frame& f, bool bt709, bool fullRange) {
  SwsContext* ctx = sws_getContext(kSize, kSize, AV_PIX_FMT_YUV420P, kSize, kSize, AV_PIX_FMT_RGB24,
                                   SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
  const int* coefficients = sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
  sws_setColorspaceDetails(ctx, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
  const std::uint8_t* src[] = {f.y.data(), f.u.data(), f.v.data()};
  const int srcStride[] = {kSize, kSize / 2, kSize / 2};
  std::vector<std::uint8_t> rgb(kSize * kSize * 3);
  std::uint8_t* dst[] = {rgb.data()};
  const int dstStride[] = {kSize * 3};
  sws_scale(ctx, src, srcStride, 0, kSize, dst, dstStride);
  sws_freeContext(ctx);
  std::vector<std::uint8_t> bottomUp(rgb.size());
  for (int r = 0; r < kSize; ++r)
    std::copy_n(rgb.data() + r * kSize * 3, kSize * 3, bottomUp.data() + (kSize - 1 - r) * kSize * 3);
  return bottomUp;
}

class VideoPlaneTest : public RenderTest {};

TEST_F(VideoPlaneTest, PlanesConvertedInTheShaderMatchSwscaleWithinTwoSteps) {
  auto camera = AddCamera(90.f);
  camera->backgroundColor = {1, 0, 1, 1};
  // A 2 x 2 quad at distance 1 fills a 90-degree view exactly.
  Engine::MeshRenderer* screen = AddRenderer(Engine::Primitives::CreateQuad(2.f, 2.f), nullptr, {0, 0, 1});

  struct Case {
    int colorSpace;
    bool bt709, fullRange;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const Case& c : cases) {
    const Frame frame = MakeFrame(c.fullRange);
    const std::vector<std::uint8_t> reference = SwscaleRgb(frame, c.bt709, c.fullRange);
    std::vector<std::uint8_t> interleaved(frame.u.size() * 2);
    for (std::size_t i = 0; i < frame.u.size(); ++i) {
      interleaved[2 * i] = frame.u[i];
      interleaved[2 * i + 1] = frame.v[i];
    }
    for (const bool nv12 : {false, true}) {
      auto material = std::make_shared<Engine::Material>("Unlit/VideoYUV");
      material->SetTexture("_YTex", Plane(frame.y, kSize, kSize, TextureFormat::R8));
      if (nv12) {
        material->SetTexture("_UVTex", Plane(interleaved, kSize / 2, kSize / 2, TextureFormat::RG8));
        material->SetInt("_NV12", 1);
      } else {
        material->SetTexture("_UTex", Plane(frame.u, kSize / 2, kSize / 2, TextureFormat::R8));
        material->SetTexture("_VTex", Plane(frame.v, kSize / 2, kSize / 2, TextureFormat::R8));
      }
      material->SetInt("_ColorSpace", c.colorSpace);
      screen->sharedMaterial = material;
      Draw();
      int worst = 0;
      for (int i = 0; i < kSize * kSize; ++i)
        for (int ch = 0; ch < 3; ++ch)
          worst = std::max(worst, std::abs(pixels[i * 4 + ch] - reference[i * 3 + ch]));
      EXPECT_LE(worst, 2) << "colour space " << c.colorSpace << (nv12 ? " NV12" : " I420");
    }
  }
}

}  // namespace
}  // namespace OrvantaTest
