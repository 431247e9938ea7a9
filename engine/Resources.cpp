/*
 * Maps extensionless resource names to files below a shared root folder and loads them, either at
 * once or through a WebRequest on a file URL. Both routes go through Resolve, so a given name and
 * kind picks its file by the same search. A background load keeps its outcome in the request's own
 * fields, and its paths, a missing file included, end in Finish, which raises completed.
 */
#include "engine/Resources.hpp"

#include <mutex>
#include <span>

#include "engine/Log.hpp"
#include "engine/media/ImageDecode.hpp"
#include "engine/media/ReadFile.hpp"
#include "engine/net/Transfer.hpp"

#ifndef ORV_ASSETS_DIR
#define ORV_ASSETS_DIR "assets"
#endif

namespace Engine {
namespace {

// Guards the path in RootStorage. Root returns a copy, because a reference would be read after the
// lock is released.
std::mutex gRootMutex;
std::filesystem::path& RootStorage() {
  static std::filesystem::path root = ORV_ASSETS_DIR;
  return root;
}

// Array order is search priority. The arrays are static, so the returned span stays valid after
// the call. kAny repeats the other lists, so a new extension has to be added in both places.
std::span<const char* const> ExtensionsOf(ResourceKind kind) {
  static constexpr const char* kText[] = {".json", ".txt"};
  static constexpr const char* kTexture[] = {".png", ".jpg"};
  static constexpr const char* kAudio[] = {".wav", ".ogg", ".mp3"};
  static constexpr const char* kAny[] = {".json", ".txt", ".png", ".jpg", ".wav", ".ogg", ".mp3"};
  switch (kind) {
    case ResourceKind::Text: return kText;
    case ResourceKind::Texture: return kTexture;
    case ResourceKind::Audio: return kAudio;
    case ResourceKind::Any: break;
  }
  return kAny;
}

// A relative name that stays below the root: no root, no "..".
bool IsInsideRoot(const std::filesystem::path& name) {
  // Both root tests are needed: on Windows "C:x" has a root name but no root directory, and "/x"
  // the reverse. Joining such a name to the root could discard the root.
  if (name.empty() || name.has_root_name() || name.has_root_directory()) return false;
  // Compares whole path components, so "a..b" passes while "a/../b" is refused even though it
  // would end up inside the root.
  for (const auto& part : name)
    if (part == "..") return false;
  return true;
}

bool IsFile(const std::filesystem::path& p) {
  // With an error_code, a failed query counts as "no file" instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

void DropByteOrderMark(std::string& text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

}  // namespace

std::filesystem::path Resources::Root() {
  std::lock_guard lock(gRootMutex);
  return RootStorage();
}

void Resources::SetRoot(std::filesystem::path root) {
  std::lock_guard lock(gRootMutex);
  RootStorage() = std::move(root);
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view name, ResourceKind kind) {
  const std::filesystem::path relative(name);
  if (!IsInsideRoot(relative)) return std::nullopt;
  const std::filesystem::path base = Root() / relative;
  for (const char* ext : ExtensionsOf(kind)) {
    std::filesystem::path candidate = base;
    // Appends to the last component without a separator and keeps dots already there: "maps/v1.2"
    // is tried as "maps/v1.2.json".
    candidate += ext;
    if (IsFile(candidate)) return candidate;
  }
  // The exact name comes last and its extension is not checked against the kind, so a Text request
  // for "logo.png" can return that image file.
  if (IsFile(base)) return base;
  return std::nullopt;
}

std::optional<std::string> Resources::Load(std::string_view name) {
  // Uses kind Any: with both "a.txt" and "a.png" present, "a" gives the bytes of "a.txt".
  auto file = Resolve(name);
  if (!file) return std::nullopt;
  std::string content, why;
  if (!ReadWholeFile(*file, content, &why)) {
    Debug::LogError(Format("Resources: cannot load \"{0}\": {1}", name, why));
    return std::nullopt;
  }
  return content;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto file = Resolve(name, ResourceKind::Text);
  if (!file) return std::nullopt;
  std::string content, why;
  if (!ReadWholeFile(*file, content, &why)) {
    Debug::LogError(Format("Resources: cannot load the text \"{0}\": {1}", name, why));
    return std::nullopt;
  }
  DropByteOrderMark(content);
  return content;
}

TexturePtr Resources::LoadTexture(std::string_view name) {
  auto file = Resolve(name, ResourceKind::Texture);
  if (!file) return nullptr;
  std::string why;
  TexturePtr texture = DecodeImageFile(*file, &why);
  if (!texture) Debug::LogError(Format("Resources: cannot load the texture \"{0}\": {1}", name, why));
  return texture;
}

AudioClipPtr Resources::LoadAudio(std::string_view name) {
  auto file = Resolve(name, ResourceKind::Audio);
  if (!file) return nullptr;
  std::string why;
  AudioClipPtr clip = DecodeAudioFile(*file, AudioType::UNKNOWN, &why);
  if (!clip) Debug::LogError(Format("Resources: cannot load the audio clip \"{0}\": {1}", name, why));
  return clip;
}

std::unique_ptr<ResourceRequest> Resources::LoadAsync(std::string_view name, ResourceKind kind) {
  // The constructor is private and open to Resources as a friend, which std::make_unique could not
  // use.
  std::unique_ptr<ResourceRequest> request(new ResourceRequest(std::string(name), kind));
  // The file search runs here, on the caller's thread; a later SetRoot does not affect this
  // request.
  request->Start(Resolve(name, kind));
  return request;
}

// ---------------------------------------------------------------------------------------------

ResourceRequest::~ResourceRequest() { completed.Clear(); }

void ResourceRequest::Start(const std::optional<std::filesystem::path>& file) {
  if (!file) {
    // The posted callback holds a raw this, and the request may be destroyed before the next poll.
    // life_ dies with the request, so an expired token means this must not be touched.
    std::weak_ptr<char> life = life_;
    detail::PostToNextPoll([this, life] {
      if (!life.expired()) Finish();
    });
    return;
  }
  found_ = true;
  const std::string url = FileUrlFromPath(*file);
  switch (kind_) {
    case ResourceKind::Texture: request_ = WebRequest::GetTexture(url); break;
    case ResourceKind::Audio:
      // The type comes from the resolved file, since the requested name usually has no extension.
      request_ = WebRequest::GetAudioClip(url, AudioTypeFromExtension(file->extension().string()));
      break;
    default: request_ = WebRequest::Get(url); break;
  }
  // Subscribed before sending, so the completion cannot be missed.
  request_->completed += [this](WebRequest& r) { OnLoaded(r); };
  request_->SendWebRequest();
}

void ResourceRequest::OnLoaded(WebRequest& request) {
  if (request.result() != WebRequest::Result::Success) {
    error_ = request.error();
    Debug::LogError(Format("Resources: cannot load \"{0}\": {1}", name_, error_));
  } else if (kind_ == ResourceKind::Texture) {
    texture_ = request.texture();
  } else if (kind_ == ResourceKind::Audio) {
    audioClip_ = request.audioClip();
  } else {
    content_ = request.text();
    // Only Text loses the mark; Any keeps the file's bytes as they are.
    if (kind_ == ResourceKind::Text) DropByteOrderMark(*content_);
  }
  request_.reset();  // the request is done; it may go while its completion is being raised
  Finish();
}

void ResourceRequest::Finish() {
  // Set before raising, so handlers already see isDone() as true.
  done_ = true;
  // A handler may destroy this request. The local token outlives it and tells whether completed
  // can still be accessed after Raise.
  std::weak_ptr<char> life = life_;
  completed.Raise(*this);
  if (!life.expired()) completed.Clear();
}

}  // namespace Engine
