#pragma once
// Small components that show an engine video player's picture on renderers, and the MP3 entry
// point of the audio clips.
#include <string_view>
#include <vector>

#include "engine/media/AudioClip.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "scenes/MediaRenderer.hpp"

namespace Orvanta {

// Each frame binds the video player's planes (on the same object) to the material of every target
// renderer, for the shader "Unlit/VideoYUV".
class TextureApplyer : public Engine::Component {
 public:
  std::vector<Engine::Ref<MediaRenderer>> targetMeshRenderer;
  Engine::Ref<Engine::VideoPlayer> player;

  void OnCreate() override { player = GetComponent<Engine::VideoPlayer>(); }
  void OnFrame() override;
};

class Mp3ClipConverter {
 public:
  // Decodes MP3 data into a clip; null (with an error line) when it is not MP3 this build reads.
  static Engine::AudioClipPtr FromMp3Data(std::string_view bytes);
};

}  // namespace Orvanta
