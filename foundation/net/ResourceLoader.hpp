#pragma once
// Loads a built-in resource (below the assets root, named by its path without extension) as T: a
// text (std::string), its bytes (Bytes), a texture (Engine::Texture2D), an audio clip
// (Engine::AudioClip), or a JSON record of any type with a field table.
//
//   auto list = ResourceLoader<LocalizationAvailableList>::Create("Localization/LocalizationList", nullptr)->loadedData();
//
// The synchronous form loads within Create. The asynchronous form loads in the background and
// finishes through a task on the context component (stopped with the context's object; without a
// context the task is not tied to any object). A missing resource is no error: the loader succeeds
// and hands over null; so does a record resource that does not parse (logged).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Task.hpp"
#include "engine/json/Json.hpp"
#include "foundation/net/DataLoader.hpp"
#include "foundation/net/LoaderBase.hpp"

namespace ZemkoLib {

namespace detail {

template <class T>
constexpr Engine::ResourceKind ResourceKindOf() {
  if constexpr (std::is_same_v<T, Engine::Texture2D>) return Engine::ResourceKind::Texture;
  else if constexpr (std::is_same_v<T, Engine::AudioClip>) return Engine::ResourceKind::Audio;
  else if constexpr (std::is_same_v<T, Bytes>) return Engine::ResourceKind::Any;
  else return Engine::ResourceKind::Text;
}

// A text or bytes resource's content as T; null, with an error line, for a record that does not parse.
template <class T>
Loaded<T> ResourceFromContent(const std::string& name, const std::optional<std::string>& content) {
  if (!content) return nullptr;
  if constexpr (std::is_same_v<T, std::string>) {
    return std::make_shared<std::string>(*content);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return std::make_shared<Bytes>(content->begin(), content->end());
  } else {
    auto record = std::make_shared<T>();
    Engine::Json::ReadError error;
    if (Engine::Json::Parse(*content, *record, &error)) return record;
    Engine::Debug::LogErrorFormat("ResourceLoader: resource is not a valid {0}, name={1} error={2}",
                                  LoaderTypeName(typeid(T)), name, error.ToString());
    return nullptr;
  }
}

}  // namespace detail

template <class T>
class ResourceLoader : public ContextLoaderBase, public std::enable_shared_from_this<ResourceLoader<T>> {
 public:
  using Callback = std::function<void(const Loaded<T>&)>;

  // Loads at once, without a context; callBack (may be empty) runs within the call.
  static std::shared_ptr<ResourceLoader> Create(std::string resourceSubPath, Callback callBack) {
    return Create(nullptr, std::move(resourceSubPath), std::move(callBack), false);
  }
  static std::shared_ptr<ResourceLoader> Create(Engine::Component* context, std::string resourceSubPath,
                                                Callback callBack, bool isAsync) {
    std::shared_ptr<ResourceLoader> loader(new ResourceLoader(context, std::move(resourceSubPath)));
    loader->callBack_ = std::move(callBack);
    loader->isAsync_ = isAsync;
    loader->StartLoad();
    return loader;
  }

  const Loaded<T>& loadedData() const { return loadedData_; }

  bool isAsync() const override { return isAsync_; }
  void SetIsAsync(bool value) override { isAsync_ = value; }
  // A resource load cannot be called off.
  void CancelLoad() override {}

  void StartLoad() override {
    if (started_) return;
    started_ = true;
    if (!isAsync_) {
      loadedData_ = LoadNow();
      LoadFinished();
      return;
    }
    request_ = Engine::Resources::LoadAsync(url_, detail::ResourceKindOf<T>());
    StartRoutine();
  }

  // Finished and successful first, then the callback.
  void LoadFinished() override {
    finished_ = true;
    success_ = true;
    if (callBack_) Engine::Guarded("ResourceLoader callback", [&] { callBack_(loadedData_); });
    callBack_ = nullptr;
  }

 protected:
  void ContextReplaced() override {
    routine_.Stop();
    StartRoutine();
  }

 private:
  ResourceLoader(Engine::Component* context, std::string url)
      : ContextLoaderBase("ResourceLoader", std::move(url), context) {}

  Loaded<T> LoadNow() const {
    if constexpr (std::is_same_v<T, Engine::Texture2D>) {
      return Engine::Resources::LoadTexture(url_);
    } else if constexpr (std::is_same_v<T, Engine::AudioClip>) {
      return Engine::Resources::LoadAudio(url_);
    } else if constexpr (std::is_same_v<T, Bytes>) {
      return detail::ResourceFromContent<T>(url_, Engine::Resources::Load(url_));
    } else {
      return detail::ResourceFromContent<T>(url_, Engine::Resources::LoadText(url_));
    }
  }

  Loaded<T> FromRequest() const {
    if constexpr (std::is_same_v<T, Engine::Texture2D>) {
      return request_->texture();
    } else if constexpr (std::is_same_v<T, Engine::AudioClip>) {
      return request_->audioClip();
    } else {
      return detail::ResourceFromContent<T>(url_, request_->content());
    }
  }

  void StartRoutine() {
    Engine::Component* owner = context_.Get();
    auto task = Routine(this->shared_from_this());
    routine_ = owner ? owner->StartTask(std::move(task)) : Engine::Tasks::Start(std::move(task));
  }

  // The task holds the loader until it ends.
  static Engine::Task Routine(std::shared_ptr<ResourceLoader> self) {
    co_await Engine::NextFrame();
    const auto requestDone = [request = self->request_.get()] { return request->isDone(); };
    co_await Engine::WaitUntil(requestDone);
    co_await Engine::NextFrame();
    self->loadedData_ = self->FromRequest();
    self->request_.reset();
    self->LoadFinished();
  }

  bool isAsync_ = false;
  Loaded<T> loadedData_;
  Callback callBack_;
  std::unique_ptr<Engine::ResourceRequest> request_;
  Engine::TaskHandle routine_;
};

}  // namespace ZemkoLib
