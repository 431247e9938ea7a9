/*
 * Probes the clip's file once, on the first query; a failed probe is remembered too and leaves
 * default info.
 */
#include "engine/video/VideoClip.hpp"

#include <filesystem>

namespace Engine {

VideoClip::VideoClip(std::string path) : path_(std::move(path)) {
  name = std::filesystem::path(path_).stem().string();
}

const VideoInfo& VideoClip::Info() const {
  if (!probed_) {
    probed_ = true;
    if (!VideoDecoder::Probe(path_, info_, probeError_)) info_ = {};
  }
  return info_;
}

}  // namespace Engine
