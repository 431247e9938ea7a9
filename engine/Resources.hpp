#pragma once
// Built-in resources: files below one root folder (the app's assets), named by their path without
// extension, e.g. "Localization/LocalizationList" for "<root>/Localization/LocalizationList.json".
//
// A name resolves to the first existing file of its stem with the extensions of the requested kind,
// in this order, and otherwise to the file of exactly that name:
//   Any: .json .txt .png .jpg .wav .ogg .mp3   Text: .json .txt   Texture: .png .jpg
//   Audio: .wav .ogg .mp3
// Names never leave the root: absolute names and names with ".." resolve to nothing. A resource
// that is not there is not an error: the loaders give nothing, and log nothing.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Event.hpp"
#include "engine/Texture.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/net/WebRequest.hpp"

namespace Engine {

enum class ResourceKind { Any, Text, Texture, Audio };

class ResourceRequest;

class Resources {
 public:
  // The root folder; by default the assets folder the program was built with.
  static std::filesystem::path Root();
  static void SetRoot(std::filesystem::path root);

  // The file a resource name stands for, if there is one.
  static std::optional<std::filesystem::path> Resolve(std::string_view name, ResourceKind kind = ResourceKind::Any);

  // The file's content (text or bytes); nothing when the resource does not exist or cannot be read.
  static std::optional<std::string> Load(std::string_view name);
  // As Load, for text resources; a UTF-8 byte-order mark is dropped.
  static std::optional<std::string> LoadText(std::string_view name);
  // A PNG or JPEG resource decoded; nullptr when missing or undecodable (the latter is logged).
  static TexturePtr LoadTexture(std::string_view name);
  // A WAV, Ogg Vorbis or MP3 resource decoded; nullptr when missing or undecodable (logged).
  static AudioClipPtr LoadAudio(std::string_view name);

  // Loads in the background; the request completes in a later WebRequest::PollAll() (never within
  // this call or the poll that is running now).
  static std::unique_ptr<ResourceRequest> LoadAsync(std::string_view name, ResourceKind kind = ResourceKind::Any);
};

// One background load of a resource. Destroying it stops the load.
class ResourceRequest {
 public:
  ResourceRequest(const ResourceRequest&) = delete;
  ResourceRequest& operator=(const ResourceRequest&) = delete;
  ~ResourceRequest();

  const std::string& name() const { return name_; }
  ResourceKind kind() const { return kind_; }
  bool isDone() const { return done_; }
  // Whether a file was found for the name (known once done).
  bool found() const { return found_; }
  // Why a found resource could not be loaded; empty otherwise.
  const std::string& error() const { return error_; }

  // The content (Any and Text; text drops a UTF-8 byte-order mark), the decoded texture or clip.
  const std::optional<std::string>& content() const { return content_; }
  const TexturePtr& texture() const { return texture_; }
  const AudioClipPtr& audioClip() const { return audioClip_; }

  // Raised once, when the load has ended (also for a missing resource).
  Event<ResourceRequest&> completed;

 private:
  friend class Resources;
  ResourceRequest(std::string name, ResourceKind kind) : name_(std::move(name)), kind_(kind) {}
  void Start(const std::optional<std::filesystem::path>& file);
  void OnLoaded(WebRequest& request);
  void Finish();

  std::string name_;
  ResourceKind kind_;
  bool done_ = false;
  bool found_ = false;
  std::string error_;
  std::optional<std::string> content_;
  TexturePtr texture_;
  AudioClipPtr audioClip_;
  WebRequestPtr request_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace Engine
