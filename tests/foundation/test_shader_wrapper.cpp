// The material editor of one renderer: its own copy of the shared material, colour and alpha,
// rendering on and off, and the swap between the prepared mode materials.
#include <gtest/gtest.h>

#include "engine/TestHost.hpp"
#include "foundation/util/StandardShaderEditingWrapper.hpp"

namespace {

using ZemkoLib::StandardShaderEditingWrapper;
using Mode = ZemkoLib::StandardShaderRenderMode;

// Builds a fresh instance on each call, so comparing pointers is enough to tell which mode's
// material the renderer holds.
Engine::MaterialPtr Prepared(Mode mode) {
  auto material = std::make_shared<Engine::Material>("Standard");
  StandardShaderEditingWrapper::SetupMaterialWithBlendMode(*material, mode);
  return material;
}

TEST(StandardShaderEditingWrapper, EditsItsOwnCopyAndSwapsModeMaterials) {
  Engine::TestHost host;
  auto* go = Engine::GameObject::Create("Controller");
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  auto shared = Prepared(Mode::Opaque);
  shared->SetColor("_Color", {1, 0, 0, 1});
  renderer->sharedMaterial = shared;
  auto* wrapper = go->AddComponent<StandardShaderEditingWrapper>();
  wrapper->defaultMat = shared;
  wrapper->fadeMat = Prepared(Mode::Fade);
  wrapper->transparentMat = Prepared(Mode::Transparent);

  // The first edit gives the renderer a material of its own: red comes over from the shared one
  // and alpha becomes 0.5, while the shared material keeps alpha 1.
  wrapper->SetAlpha(0.5f);
  EXPECT_EQ(wrapper->GetColor(), Engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(shared->GetColor("_Color"), Engine::Color(1, 0, 0, 1)) << "the shared material stays";
  EXPECT_NE(renderer->sharedMaterial, shared);

  wrapper->SetRenderMode(Mode::Fade);
  EXPECT_EQ(renderer->sharedMaterial, wrapper->fadeMat);
  EXPECT_EQ(wrapper->GetRenderMode(), Mode::Fade);
  EXPECT_EQ(wrapper->fadeMat->blend, Engine::BlendMode::Alpha);
  EXPECT_FALSE(wrapper->fadeMat->depthWrite);
  EXPECT_EQ(wrapper->fadeMat->renderQueue, Engine::RenderQueue::Transparent);
  EXPECT_EQ(wrapper->fadeMat->GetInt("_ALPHABLEND_ON"), 1);
  EXPECT_EQ(wrapper->fadeMat->GetInt("_ALPHATEST_ON"), 0);

  // With no material prepared for a mode, the request leaves the renderer on the one it already
  // shows, here the fade material.
  wrapper->SetRenderMode(Mode::Cutout);
  EXPECT_EQ(renderer->sharedMaterial, wrapper->fadeMat) << "there is no cutout material";
  wrapper->fadeMat.reset();
  // Opaque goes back to defaultMat, which is the shared material itself, not the copy edited
  // above. It must be in place before the next step, because an unchanged renderer is recognised
  // by that pointer.
  wrapper->SetRenderMode(Mode::Opaque);
  EXPECT_EQ(renderer->sharedMaterial, shared);
  wrapper->SwapMaterial(Mode::Fade);
  EXPECT_EQ(renderer->sharedMaterial, shared) << "a missing material changes nothing";

  wrapper->SetEnableRendering(false);
  EXPECT_FALSE(renderer->enabled());
  wrapper->SetEnableRendering(true);
  EXPECT_TRUE(renderer->enabled());
}

}  // namespace
