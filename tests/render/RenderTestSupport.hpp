/*
 * Backs tests that build a scene, render it and check colours. A test fills the scene through
 * AddCamera and AddRenderer, then Draw renders one frame and copies the target into pixels, width
 * and height, which Probe reads and Near compares. Probe therefore needs a successful Draw before
 * it, and shows that frame until the next one. The context is shared by the tests of a program, so
 * SetUp restores its size, and TearDown frees the renderer while the context is current.
 */
#pragma once
// Offscreen drawing for the renderer tests: one EGL surfaceless context per test program, a fresh
// renderer and test host per test, pixel probes at positions relative to the target, and the log's
// error lines. Set ORV_RENDER_PNG_DIR to keep each test's last frame as a PNG for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Mesh.hpp"
#include "engine/Object.hpp"
#include "engine/TestHost.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/RenderHost.hpp"
#include "engine/render/Renderer.hpp"

namespace OrvantaTest {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
// Every channel within tolerance.
inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance = 3) {
  // The bound is inclusive and alpha counts too: with tolerance 3, a channel of 252 matches 255
  // but 251 does not.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance &&
      std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want << " (within " << tolerance << ")";
}

struct ErrorLog {
  std::vector<std::string> errors;
  Engine::EventToken token;
  ErrorLog() {
    // The handler captures this, so the object must stay at its address until the destructor
    // unsubscribes.
    token = Engine::Debug::logMessageReceived().Subscribe([this](const std::string& m, const std::string&, Engine::LogType t) {
      if (t == Engine::LogType::Error) errors.push_back(m);
    });
  }
  ~ErrorLog() { Engine::Debug::logMessageReceived().Unsubscribe(token); }
  int Count(const std::string& part) const {
    int n = 0;
    // Each message adds at most 1, however often part occurs in it.
    for (const auto& e : errors) n += e.find(part) != std::string::npos;
    return n;
  }
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64, kHeight = 64;

  // The initialiser runs once, so a failed creation is remembered as null: the failure is added on
  // the first call only, and later tests stop at the assertion in SetUp.
  static Engine::OffscreenContext* Context() {
    // Kept for the whole program (never torn down during static destruction).
    static Engine::OffscreenContext* context = [] {
      std::string error;
      auto c = Engine::OffscreenContext::Create(kWidth, kHeight, &error);
      if (!c) ADD_FAILURE() << "no offscreen context: " << error;
      return c.release();
    }();
    return context;
  }

  void SetUp() override {
    ASSERT_NE(Context(), nullptr);
    Context()->MakeCurrent();
    Context()->Resize(kWidth, kHeight);
    renderer = std::make_unique<Engine::Renderer>();
  }
  void TearDown() override {
    if (const char* dir = std::getenv("ORV_RENDER_PNG_DIR"); dir && !pixels.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name();
      // Parameterised test names contain slashes, which would otherwise be taken as directories in
      // the path.
      for (char& c : name)
        if (c == '/') c = '_';
      Engine::WritePng(std::string(dir) + "/" + name + ".png", pixels, width, height);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the context may be null
    // here.
    if (Context()) Context()->MakeCurrent();
    renderer.reset();
  }

  // Draws a frame into the offscreen target and reads it back.
  void Draw(const std::vector<Engine::UICanvasDrawList>& canvases = {}) {
    Context()->MakeCurrent();
    int w = 0, h = 0;
    Context()->BindTarget(w, h);
    renderer->DrawFrame(w, h, canvases);
    // A failed assertion here returns from Draw only; the calling test carries on.
    ASSERT_TRUE(Context()->ReadPixels(pixels, width, height));
  }
  // The pixel at (fx, fy) of the target, each in 0..1 from the bottom left.
  Rgba Probe(float fx, float fy) const {
    // The cap keeps fx = 1 inside the target: at width 64 it gives column 63 instead of 64, while
    // 0.25 gives 16. Negative positions are not caught.
    const int x = std::min(width - 1, static_cast<int>(fx * static_cast<float>(width)));
    const int y = std::min(height - 1, static_cast<int>(fy * static_cast<float>(height)));
    // Rows are stored bottom first, 4 bytes per pixel: x = 16, y = 32 at width 64 starts at byte
    // (32 * 64 + 16) * 4 = 8256.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  Engine::Camera* AddCamera(float fov = 90.f, const Engine::Vector3& euler = {0, 0, 0}) {
    Engine::GameObject* go = Engine::GameObject::Create("Camera");
    go->transform()->SetLocalEulerAngles(euler);
    auto* cam = go->AddComponent<Engine::Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.01f;
    return cam;
  }
  Engine::MeshRenderer* AddRenderer(Engine::MeshPtr mesh, Engine::MaterialPtr material, const Engine::Vector3& position = {}) {
    Engine::GameObject* go = Engine::GameObject::Create("Renderer");
    go->transform()->SetLocalPosition(position);
    go->AddComponent<Engine::MeshFilter>()->sharedMesh = std::move(mesh);
    auto* r = go->AddComponent<Engine::MeshRenderer>();
    r->sharedMaterial = std::move(material);
    return r;
  }
  static Engine::MaterialPtr ColorMaterial(const Engine::Color& c) {
    auto m = std::make_shared<Engine::Material>("Unlit/Color");
    m->SetColor("_Color", c);
    return m;
  }
  static Engine::MaterialPtr TextureMaterial(Engine::TexturePtr t) {
    auto m = std::make_shared<Engine::Material>("Unlit/Texture");
    m->SetTexture("_MainTex", std::move(t));
    return m;
  }

  // Declared before renderer, so it is destroyed after it.
  Engine::TestHost host;
  std::unique_ptr<Engine::Renderer> renderer;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

}  // namespace OrvantaTest
