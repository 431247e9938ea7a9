#pragma once
// A video asset: a file the player can be given as its clip. Its picture size, frame count and
// length are read from the file the first time one of them is asked for.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/video/VideoDecoder.hpp"

namespace Engine {

class VideoClip {
 public:
  explicit VideoClip(std::string path);
  static std::shared_ptr<VideoClip> FromFile(std::string path) { return std::make_shared<VideoClip>(std::move(path)); }

  std::string name;  // the file name without its folder and extension
  const std::string& originalPath() const { return path_; }

  int width() const { return Info().width; }
  int height() const { return Info().height; }
  std::uint64_t frameCount() const { return static_cast<std::uint64_t>(Info().frameCount); }
  double frameRate() const { return Info().frameRate; }
  double length() const { return Info().duration; }
  // False when the file could not be read (the reason is in probeError()).
  bool readable() const { return Info().width > 0; }
  const std::string& probeError() const {
    Info();
    return probeError_;
  }

 private:
  const VideoInfo& Info() const;
  std::string path_;
  mutable bool probed_ = false;
  mutable VideoInfo info_;
  mutable std::string probeError_;
};
using VideoClipPtr = std::shared_ptr<VideoClip>;

}  // namespace Engine
