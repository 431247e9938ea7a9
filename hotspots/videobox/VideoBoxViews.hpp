#pragma once
// The two video boxes: the mesh panel (a rounded panel with the video on a quad in front of it)
// and the canvas view (a canvas box with the video on a quad inside it). Both play through their
// VideoBoxPlayer on the same object.
#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Object.hpp"
#include "foundation/net/CacheKey.hpp"
#include "hotspots/ContentBoxBase.hpp"
#include "hotspots/videobox/VideoBoxPlayer.hpp"

namespace Orvanta {

class VideoBoxMeshPanel : public ContentRoundMeshBoxBase {
 public:
  Engine::Ref<VideoBoxPlayer> playback;
  // The quad that shows the video (scaled to the box).
  Engine::TransformRef<> videoQuad;
  // Fraction of the box the video covers (the panel shows as a frame around it; editor data).
  float videoInset = 0.96f;

  bool isPlaying() const { return playback && playback->isPlaying(); }
  void SetVideoKey(const MediaSourceUrlStruct& record) { if (auto* p = playback.Get()) p->SetVideoKey(record); }
  void SetSpatialize(bool spatialize) { if (auto* p = playback.Get()) p->SetSpatialize(spatialize); }
  void LoadVideo() { if (auto* p = playback.Get()) p->LoadVideo(); }
  void UnloadVideo() { if (auto* p = playback.Get()) p->UnloadVideo(); }
  void SetVolume(int volumePercent) { if (auto* p = playback.Get()) p->SetVolume(volumePercent); }
  void SetPlayVideo(bool shouldPlay) { if (auto* p = playback.Get()) p->SetPlayVideo(shouldPlay); }
  void SetForward(int deltaTimeMs) { if (auto* p = playback.Get()) p->SetForward(deltaTimeMs); }

  void SetBoxSize(float sizeX, float sizeY) override;
  using ContentRoundMeshBoxBase::SetBoxSize;
  // Video unloaded, address cleared, the subscribers of both events dropped.
  void ResetValue() override;
};

class VideoBoxUIView : public BaseBoxUIView {
 public:
  Engine::Ref<VideoBoxPlayer> playback;
  Engine::TransformRef<> videoQuad;

  void SetVideoKey(const ZemkoLib::CacheKey& key) { if (auto* p = playback.Get()) p->SetVideoKey(key); }
  void SetSpatialize(bool spatialize) { if (auto* p = playback.Get()) p->SetSpatialize(spatialize); }
  // Hides the close button's graphic until the first frame (or until the video turns out not to play).
  void LoadVideo();
  void UnloadVideo() { if (auto* p = playback.Get()) p->UnloadVideo(); }
  void SetPlayVideo(bool shouldPlay) { if (auto* p = playback.Get()) p->SetPlayVideo(shouldPlay); }

  void SetBoxSize(float sizeX, float sizeY) override;
  using BaseBoxUIView::SetBoxSize;
  // Close-request subscribers dropped, video unloaded, address cleared.
  void ResetValue() override;
  bool closeGraphicShown() const;

  void OnCreate() override;

 private:
  void ShowCloseGraphic(bool show);
  Engine::Subscriptions subs_;
};

}  // namespace Orvanta
