#pragma once
// Loaders that fetch a URL (http, https or a local file URL) with the HTTP client and turn the answer
// into a text, a parsed JSON record, a texture, a sprite, an audio clip or the raw bytes.
//
//   auto loader = DataLoader::Create<Engine::Texture2D>(url,
//       [](const Engine::TexturePtr& texture) { ... }, [](const std::string& error) { ... });
//
// Every loader reports at most once, through its finish or its error callback, on the main thread in
// a later frame (an invalid URL fails at once, within Create). A loader keeps itself alive while its
// request runs, so a caller may drop it. Results are shared pointers; a null result means "none".
// The result type is chosen per call as well: a texture loader also serves a sprite of its image
// (GetLoadedData<Engine::Sprite>()), which the memory cache relies on.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"
#include "engine/json/Json.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/net/Url.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/net/LoaderBase.hpp"
#include "foundation/net/TrimBlanks.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {

template <class T>
using Loaded = std::shared_ptr<T>;
using Bytes = std::vector<std::uint8_t>;

template <class T>
class DataLoaderOf;

// The name of a result type as loaders log it ("Texture2D", "Sprite", "String", ...).
std::string LoaderTypeName(const std::type_info& type);

class DataLoader : public LoaderBase, public std::enable_shared_from_this<DataLoader> {
 public:
  // Keys of Create's option map and their value types.
  static constexpr const char* Parameter_Texture_FilterMode = "FilterMode";    // Engine::FilterMode
  static constexpr const char* Parameter_Texture_AnisoLevel = "AnisoLevel";    // int
  static constexpr const char* Parameter_Texture_EnableMipmap = "EnableMipmap";  // bool
  static constexpr const char* Parameter_Audio_AudioType = "AudioType";        // Engine::AudioType
  using ParameterDict = std::unordered_map<std::string, std::any>;

  template <class T>
  using FinishCallback = std::function<void(const Loaded<T>&)>;
  using ErrorCallback = std::function<void(const std::string&)>;

  // A started loader for T: textures and sprites decode the image (options "FilterMode",
  // "AnisoLevel", "EnableMipmap", each used only when it holds exactly the expected type), audio clips
  // decode the sound ("AudioType", MPEG by default), anything else goes through the known converter
  // of T (text, bytes).
  template <class T>
  static std::shared_ptr<DataLoaderOf<T>> Create(std::string url, FinishCallback<T> successCallBack,
                                                 ErrorCallback errorCallback,
                                                 const ParameterDict* parameterDict = nullptr);

  // Web loads always complete through the frame loop; there is no blocking mode.
  bool isAsync() const override { return true; }
  void SetIsAsync(bool) override {}

  // The result as U: null when the loader does not serve U (logged) or has nothing yet.
  template <class U>
  Loaded<U> GetLoadedData() const {
    return std::static_pointer_cast<U>(GetLoadedDataAs(typeid(U)));
  }
  // Subscribes while the loader runs: the finish callback receives GetLoadedData<U>(). Either
  // callback may be empty.
  template <class U>
  void AddCallback(FinishCallback<U> finish, ErrorCallback error) {
    std::function<void()> onFinish;
    if (finish) onFinish = [this, finish = std::move(finish)] { finish(GetLoadedData<U>()); };
    AddCallbackErased(std::move(onFinish), std::move(error));
  }

 protected:
  using LoaderBase::LoaderBase;
  // The result as the requested type, or null (and a log line) when it cannot be served as that.
  virtual std::shared_ptr<void> GetLoadedDataAs(const std::type_info& requested) const = 0;
  virtual void AddCallbackErased(std::function<void()> finish, ErrorCallback error) = 0;
};

template <class T>
class DataLoaderOf : public DataLoader {
 public:
  using Result = Loaded<T>;

  // Subscribes; ignored once the loader has finished.
  void AddCallback(FinishCallback<T> finish, ErrorCallback error) {
    if (finished_) return;
    AddCallbackUnchecked(std::move(finish), std::move(error));
  }
  using DataLoader::AddCallback;
  const Result& GetLoadedData() const { return loadedData_; }
  using DataLoader::GetLoadedData;

  // Stops the request without calling back; the loader ends finished and not successful.
  void CancelLoad() override {
    DisposeResource();
    finished_ = true;
  }
  void StartLoad() override;
  void LoadFinished() override;

 protected:
  DataLoaderOf(std::string className, std::string url, FinishCallback<T> finish, ErrorCallback error)
      : DataLoader(std::move(className), std::move(url)) {
    AddCallbackUnchecked(std::move(finish), std::move(error));
  }

  // Second construction step, run by every factory: rejects an invalid URL at once (error callback
  // within the call), else sends the request.
  void Begin();
  // Fails at once: finished, started, not successful, error callback within the call.
  void FailAtOnce(std::string message);

  // The request for url(), not yet sent.
  virtual Engine::WebRequestPtr StartLoad_SendRequest() = 0;
  // Fills loadedData_ from the completed request; an error text when the answer cannot be read.
  virtual std::optional<std::string> LoadFinished_RetrieveData() = 0;
  virtual bool IsRequestError() { return request_->result() != Engine::WebRequestResult::Success; }
  virtual std::string GetErrorMessage() const { return request_ ? request_->error() : std::string(); }
  // Releases the request (aborting it when it still runs) and drops the callbacks.
  virtual void DisposeResource() {
    request_.reset();
    ClearCallback();
  }

  std::shared_ptr<void> GetLoadedDataAs(const std::type_info& requested) const override {
    if (requested == typeid(T)) return loadedData_;
    Engine::Debug::LogErrorFormat(
        "DataLoader<T>.GetLoadedData<U>() type doesn't match. Loader Type={0} requested Type={1}",
        LoaderTypeName(typeid(T)), LoaderTypeName(requested));
    return nullptr;
  }
  void AddCallbackErased(std::function<void()> finish, ErrorCallback error) override {
    if (finish) finishCallback_ += [finish = std::move(finish)](const Result&) { finish(); };
    if (error) errorCallback_ += std::move(error);
  }

  void ClearCallback() {
    finishCallback_.Clear();
    errorCallback_.Clear();
  }

  Engine::WebRequestPtr request_;
  Result loadedData_;

 private:
  void AddCallbackUnchecked(FinishCallback<T> finish, ErrorCallback error) {
    if (finish) finishCallback_ += std::move(finish);
    if (error) errorCallback_ += std::move(error);
  }
  void DownloadOperationCompleted() {
    if (!finished_) LoadFinished();
    DisposeResource();
  }

  Engine::Event<const Result&> finishCallback_;
  Engine::Event<const std::string&> errorCallback_;
};

template <class T>
void DataLoaderOf<T>::Begin() {
  if (!ZemkoLibUtility::IsUrlValid(url_)) {
    FailAtOnce("DataLoader: url not valid");
    return;
  }
  StartLoad();
}

template <class T>
void DataLoaderOf<T>::FailAtOnce(std::string message) {
  SetError(std::move(message));
  errorCallback_.Raise(errorMessage_);
  ClearCallback();
}

template <class T>
void DataLoaderOf<T>::StartLoad() {
  if ((finished_ && !success_) || started_) return;
  request_ = StartLoad_SendRequest();
  auto self = std::static_pointer_cast<DataLoaderOf>(shared_from_this());
  // The handler keeps the loader alive until its request has completed.
  request_->completed += [self](Engine::WebRequest&) { self->DownloadOperationCompleted(); };
  request_->SendWebRequest();
  started_ = true;
}

template <class T>
void DataLoaderOf<T>::LoadFinished() {
  Engine::Debug::LogFormat("{0} LoadFinished. \r\nurl={1}", className(), Engine::UrlForLog(url_));
  std::optional<std::string> failure;
  if (IsRequestError()) {
    failure = GetErrorMessage();
  } else {
    success_ = true;
    failure = LoadFinished_RetrieveData();
  }
  if (failure) {
    success_ = false;
    loadedData_.reset();
    errorMessage_ = className() + ": " + *failure;
    Engine::Debug::LogErrorFormat("{0} async failed, error={1} \r\nurl={2}", className(), *failure,
                                  Engine::UrlForLog(url_));
    errorCallback_.Raise(errorMessage_);
  } else {
    finishCallback_.Raise(loadedData_);
  }
  finished_ = true;  // only now: inside its callbacks the loader still reads as running
}

// ---- general loader: a plain GET whose bytes a converter turns into T ----

template <class T>
class DataLoaderGeneral : public DataLoaderOf<T> {
 public:
  using typename DataLoader::ErrorCallback;
  template <class U>
  using FinishCallback = DataLoader::FinishCallback<U>;
  // The response bytes to a result (null: none), or an error text in *error.
  using Converter = std::function<Loaded<T>(const std::string& bytes, std::string* error)>;

  // Without a converter the known converter of T applies (text, bytes, texture, sprite); for any
  // other T the loader fails at once.
  static std::shared_ptr<DataLoaderGeneral> Create(std::string url, FinishCallback<T> finish, ErrorCallback error,
                                                   Converter converter = {}) {
    std::shared_ptr<DataLoaderGeneral> loader(
        new DataLoaderGeneral("DataLoaderGeneral", std::move(url), std::move(finish), std::move(error)));
    loader->BeginWith(std::move(converter));
    return loader;
  }

  // The bytes of the answer, once loaded.
  const std::string& loadedByte() const { return loadedByte_; }

 protected:
  using DataLoaderOf<T>::DataLoaderOf;

  void BeginWith(Converter converter) {
    dataConverter_ = converter ? std::move(converter) : KnownConverter();
    if (!dataConverter_) {
      this->FailAtOnce("DataLoader: Converter is empty and it's not a known convertable type. Type=" +
                       LoaderTypeName(typeid(T)));
      return;
    }
    this->Begin();
  }

  Engine::WebRequestPtr StartLoad_SendRequest() override { return Engine::WebRequest::Get(this->url_); }

  std::optional<std::string> LoadFinished_RetrieveData() override {
    loadedByte_ = this->request_->text();
    std::string error;
    this->loadedData_ = dataConverter_(loadedByte_, &error);
    if (!error.empty()) return error;
    return std::nullopt;
  }

 private:
  static Converter KnownConverter();

  Converter dataConverter_;
  std::string loadedByte_;
};

namespace detail {
// Decodes an image answer; null, with the warning "EngineObjectLoader texture has error.", for data
// that gives no image larger than 8 x 8 pixels.
Engine::TexturePtr ToTexture2D(const std::string& bytes);
// A sprite over the whole decoded image with its pivot at the bottom left; null when undecodable.
Engine::SpritePtr ToSprite(const std::string& bytes);
}  // namespace detail

template <class T>
typename DataLoaderGeneral<T>::Converter DataLoaderGeneral<T>::KnownConverter() {
  if constexpr (std::is_same_v<T, std::string>) {
    return [](const std::string& bytes, std::string*) { return std::make_shared<std::string>(bytes); };
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return [](const std::string& bytes, std::string*) { return std::make_shared<Bytes>(bytes.begin(), bytes.end()); };
  } else if constexpr (std::is_same_v<T, Engine::Texture2D>) {
    return [](const std::string& bytes, std::string*) { return detail::ToTexture2D(bytes); };
  } else if constexpr (std::is_same_v<T, Engine::Sprite>) {
    return [](const std::string& bytes, std::string*) { return detail::ToSprite(bytes); };
  } else {
    return {};
  }
}

// ---- JSON loader: the trimmed answer text, or that text parsed into the record T ----

template <class T = std::string>
class JsonLoader : public DataLoaderGeneral<T> {
 public:
  using typename DataLoader::ErrorCallback;
  using RawCallback = std::function<void(const std::string&)>;

  // successRawCallback, when given, receives the untrimmed answer text after a successful load.
  static std::shared_ptr<JsonLoader> Create(std::string url, DataLoader::FinishCallback<T> finish,
                                            RawCallback successRawCallback, ErrorCallback error) {
    std::shared_ptr<JsonLoader> loader(new JsonLoader("JsonLoader", std::move(url), std::move(finish), std::move(error)));
    loader->successRawCallback_ = std::move(successRawCallback);
    loader->BeginWith(&JsonLoader::ParseAnswer);
    return loader;
  }

  void LoadFinished() override {
    DataLoaderGeneral<T>::LoadFinished();
    if (this->success_ && successRawCallback_) {
      Engine::Guarded("JsonLoader raw callback", [&] { successRawCallback_(this->loadedByte()); });
    }
  }

 protected:
  using DataLoaderGeneral<T>::DataLoaderGeneral;

  void DisposeResource() override {
    DataLoaderGeneral<T>::DisposeResource();
    successRawCallback_ = nullptr;
  }

 private:
  static Loaded<T> ParseAnswer(const std::string& bytes, std::string* error) {
    std::string text = detail::TrimBlanks(bytes);
    if constexpr (std::is_same_v<T, std::string>) {
      return std::make_shared<std::string>(std::move(text));
    } else {
      auto record = std::make_shared<T>();
      Engine::Json::ReadError readError;
      if (Engine::Json::Parse(text, *record, &readError)) return record;
      *error = "json parse failed, " + readError.ToString();
      return nullptr;
    }
  }

  RawCallback successRawCallback_;
};

// ---- texture loader: the HTTP client decodes the image; serves it as a texture and as a sprite ----

template <class T>
  requires std::is_same_v<T, Engine::Texture2D> || std::is_same_v<T, Engine::Sprite>
class DataLoader_Texture : public DataLoaderOf<T> {
 public:
  using typename DataLoader::ErrorCallback;

  static std::shared_ptr<DataLoader_Texture> Create(std::string url, DataLoader::FinishCallback<T> finish,
                                                    ErrorCallback error,
                                                    Engine::FilterMode filterMode = Engine::FilterMode::Bilinear,
                                                    int anisoLevel = 1, bool enableMipmap = true) {
    std::shared_ptr<DataLoader_Texture> loader(
        new DataLoader_Texture("DataLoader_Texture", std::move(url), std::move(finish), std::move(error)));
    loader->targetFilterMode_ = filterMode;
    loader->targetAnisoLevel_ = anisoLevel;
    loader->enableMipmap_ = enableMipmap;
    loader->Begin();
    return loader;
  }

  Engine::FilterMode targetFilterMode() const { return targetFilterMode_; }
  int targetAnisoLevel() const { return targetAnisoLevel_; }
  bool enableMipmap() const { return enableMipmap_; }

 protected:
  using DataLoaderOf<T>::DataLoaderOf;

  Engine::WebRequestPtr StartLoad_SendRequest() override { return Engine::WebRequest::GetTexture(this->url_); }

  // Data the decoder cannot read fails the load; so does an image that is exactly the decoders'
  // usual placeholder (8 x 8 with pure red at (4, 4)).
  bool IsRequestError() override {
    const auto& request = *this->request_;
    const bool undecodable = request.result() == Engine::WebRequestResult::DataProcessingError;
    if (request.result() != Engine::WebRequestResult::Success && !undecodable) return true;
    if (undecodable || IsPlaceholder(request.texture())) {
      Engine::Debug::LogError("DataLoader_Texture<T>.GetLoadedData<U>() the file seems have unsupported format.");
      // The message stays the class name alone; the decoder's reason goes to the log.
      if (!request.error().empty()) Engine::Debug::LogWarningFormat("DataLoader_Texture decoder: {0}", request.error());
      unsupportedFormat_ = true;
      return true;
    }
    return false;
  }
  std::string GetErrorMessage() const override {
    return unsupportedFormat_ ? std::string() : DataLoaderOf<T>::GetErrorMessage();
  }

  std::optional<std::string> LoadFinished_RetrieveData() override {
    loadedTexture_ = this->request_->texture();
    loadedTexture_->filterMode = targetFilterMode_;
    loadedTexture_->anisoLevel = targetAnisoLevel_;
    loadedTexture_->wrapMode = Engine::TextureWrapMode::Clamp;
    loadedTexture_->mipChain = enableMipmap_;
    if constexpr (std::is_same_v<T, Engine::Texture2D>) {
      this->loadedData_ = loadedTexture_;
    } else {
      this->loadedData_ = GenerateSprite();
    }
    return std::nullopt;
  }

  std::shared_ptr<void> GetLoadedDataAs(const std::type_info& requested) const override {
    if (requested == typeid(Engine::Texture2D)) return loadedTexture_;
    if (requested == typeid(Engine::Sprite)) return GenerateSprite();
    Engine::Debug::LogErrorFormat(
        "DataLoader_Texture<T>.GetLoadedData<U>() This is not an texture or sprite type! requested Type={0}",
        LoaderTypeName(requested));
    return nullptr;
  }

 private:
  static bool IsPlaceholder(const Engine::TexturePtr& texture) {
    return texture && texture->width() == 8 && texture->height() == 8 && texture->GetPixel(4, 4) == Engine::Color::red();
  }
  // The sprite over the whole texture, pivot at the bottom left; made on first request.
  Engine::SpritePtr GenerateSprite() const {
    if (!loadedSprite_ && loadedTexture_) loadedSprite_ = Engine::Sprite::Create(loadedTexture_, {0.f, 0.f});
    return loadedSprite_;
  }

  Engine::TexturePtr loadedTexture_;
  mutable Engine::SpritePtr loadedSprite_;
  Engine::FilterMode targetFilterMode_ = Engine::FilterMode::Bilinear;
  int targetAnisoLevel_ = 1;
  bool enableMipmap_ = true;
  bool unsupportedFormat_ = false;  // the image could not be decoded
};

// ---- audio clip loader: the HTTP client decodes the sound of the given type ----

template <class T>
  requires std::is_same_v<T, Engine::AudioClip>
class DataLoader_AudioClip : public DataLoaderOf<T> {
 public:
  using typename DataLoader::ErrorCallback;

  static std::shared_ptr<DataLoader_AudioClip> Create(std::string url, DataLoader::FinishCallback<T> finish,
                                                      ErrorCallback error,
                                                      Engine::AudioType audioType = Engine::AudioType::MPEG) {
    std::shared_ptr<DataLoader_AudioClip> loader(
        new DataLoader_AudioClip("DataLoader_AudioClip", std::move(url), std::move(finish), std::move(error)));
    loader->audioType_ = audioType;
    loader->Begin();
    return loader;
  }

  Engine::AudioType audioType() const { return audioType_; }

 protected:
  using DataLoaderOf<T>::DataLoaderOf;

  Engine::WebRequestPtr StartLoad_SendRequest() override {
    return Engine::WebRequest::GetAudioClip(this->url_, audioType_);
  }
  std::optional<std::string> LoadFinished_RetrieveData() override {
    this->loadedData_ = this->request_->audioClip();
    if (!this->loadedData_) Engine::Debug::LogError("DataLoader_AudioClip.LoadFinished_RetrieveData(): retrieve failed.");
    return std::nullopt;
  }

 private:
  Engine::AudioType audioType_ = Engine::AudioType::MPEG;
};

// ---- the factory ----

template <class T>
std::shared_ptr<DataLoaderOf<T>> DataLoader::Create(std::string url, FinishCallback<T> successCallBack,
                                                    ErrorCallback errorCallback, const ParameterDict* parameterDict) {
  auto option = [parameterDict]<class V>(const char* key, V defaultValue) {
    if (!parameterDict) return defaultValue;
    const auto it = parameterDict->find(key);
    return it == parameterDict->end() ? defaultValue : ZemkoLibUtility::ObjectToT<V>(it->second, defaultValue);
  };
  if constexpr (std::is_same_v<T, Engine::Texture2D> || std::is_same_v<T, Engine::Sprite>) {
    return DataLoader_Texture<T>::Create(std::move(url), std::move(successCallBack), std::move(errorCallback),
                                         option(Parameter_Texture_FilterMode, Engine::FilterMode::Bilinear),
                                         option(Parameter_Texture_AnisoLevel, 1),
                                         option(Parameter_Texture_EnableMipmap, true));
  } else if constexpr (std::is_same_v<T, Engine::AudioClip>) {
    return DataLoader_AudioClip<T>::Create(std::move(url), std::move(successCallBack), std::move(errorCallback),
                                           option(Parameter_Audio_AudioType, Engine::AudioType::MPEG));
  } else {
    return DataLoaderGeneral<T>::Create(std::move(url), std::move(successCallBack), std::move(errorCallback));
  }
}

}  // namespace ZemkoLib
