/*
 * Binds a video player's current planes to the shared materials of a list of renderers on each
 * frame, and separately decodes MP3 bytes into a clip.
 */
#include "scenes/TextureApplyers.hpp"

#include "engine/Log.hpp"

namespace Orvanta {

void TextureApplyer::OnFrame() {
  auto* p = player.Get();
  // Without a Y plane there is no picture to bind.
  if (!p || !p->planes().y) return;
  for (const auto& ref : targetMeshRenderer)
    if (auto* r = ref.Get(); r && r->sharedMaterial) p->planes().ApplyTo(*r->sharedMaterial);
}

Engine::AudioClipPtr Mp3ClipConverter::FromMp3Data(std::string_view bytes) {
  std::string error;
  Engine::AudioClipPtr clip = Engine::DecodeAudio(bytes, Engine::AudioType::MPEG, &error);
  if (!clip) Engine::Debug::LogError("Mp3ClipConverter.FromMp3Data(): the MP3 decoder cannot read the data: " + error);
  return clip;
}

}  // namespace Orvanta
