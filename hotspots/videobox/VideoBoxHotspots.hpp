#pragma once
// The video-box hotspot (type key "videoBox") in both families: a box in front of the scene in
// which a short video plays. The mesh hotspot can add a control strip (skip back, play/pause, skip
// forward) and close itself when the video ends; the canvas hotspot is a canvas box with its close
// button. A show opens the video, a hide closes it; opening plays, closing pauses.
#include <optional>

#include "content/ContentModels.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/Texture.hpp"
#include "foundation/net/CacheKey.hpp"
#include "engine/ui/RectTransform.hpp"
#include "hotspots/HotspotFamilies.hpp"

namespace Orvanta {

class ControlSlideBehaviour;
class InteractiveMeshButton;
class VideoBoxMeshPanel;
class VideoBoxUIView;

class Hotspot_VideoBoxMesh : public HotspotElementMeshBase {
 public:
  static constexpr float CONTROL_SLIDER_HEIGHT = 0.64f;
  static constexpr float CONTROL_SLIDER_ITEM_WIDTH = 0.48f;
  static constexpr float CONTROL_SLIDER_ITEM_PADDING = 0.08f;
  static constexpr float CONTROL_SLIDER_TB_PADDING = 0.16f;
  static constexpr int DEFAULT_FAST_SKIP_MS = 5000;

  const Engine::Prefab* videoBoxMeshTemplate = nullptr;        // default: VideoBoxTemplates::VideoBoxMesh()
  const Engine::Prefab* controlSlidePanelTemplate = nullptr;   // default: the content boxes' control strip
  const Engine::Prefab* controlSlideButtonTemplate = nullptr;  // default: the engine's mesh button
  const Engine::Prefab* closeButtonTemplate = nullptr;         // default: the engine's mesh button
  Engine::Ref<VideoBoxMeshPanel> videoBox;
  Engine::Ref<InteractiveMeshButton> closeButton;
  Engine::Ref<ControlSlideBehaviour> controlSlidePanel;
  Engine::Ref<InteractiveMeshButton> fastForwardButton, fastBackwardButton, playPauseButton;
  Engine::TexturePtr playTexture, pauseTexture;
  std::optional<VideoContentModel> videoContent;
  MediaSourceUrlStruct videoKey;

  // The project setting's skip step when above 0, else 5000 ms.
  static int fastSkipTimeMS();
  bool hasVideo() const { return videoContent && videoContent->videoSourceId != 0; }

  void Load_Step_Immediate() override;
  Engine::Task Load_Step_Async() override;
  void Unload() override;
  void SetShow_Impl(bool show) override;
  void SetExtraHotspotData(const HotspotData& hotspotModel) override;
  void ActivateContent(bool show, bool immediate) override;

  void VideoForward();
  void VideoBackward();
  void VideoPlayPause();
  void RefreshVideoStatus();
  void VideoPlayFinished();

 private:
  InteractiveMeshButton* MakeControlButton(CommandType command, void (Hotspot_VideoBoxMesh::*action)());
  const Engine::Prefab* ButtonTemplate() const;
};

class Hotspot_VideoBoxUI : public HotspotElementUIBase {
 public:
  const Engine::Prefab* videoBoxUITemplate = nullptr;  // default: VideoBoxTemplates::VideoBoxUI()
  Engine::Ref<VideoBoxUIView> videoBoxUI;
  std::optional<VideoContentModel> videoContent;
  ZemkoLib::CacheKey videoKey;

  void Load_Step_Immediate() override;
  void Unload() override;
  void SetShow_Impl(bool show) override;
  void SetExtraHotspotData(const HotspotData& hotspotModel) override;
  void ActivateContent(bool show, bool immediate) override;
};

}  // namespace Orvanta
