/*
 * Drives one audio source from an asynchronous clip load, a play wish and a frame-by-frame
 * strength measurement. LoadAudio checks its inputs, then starts a request that ends in
 * SetAudioClip or LoadFailed, and both mark the load finished. The play wish and the clip may come
 * in either order: SwitchPlayAudio plays a clip that is already there, otherwise SetAudioClip
 * starts it on arrival. The request number ties an answer to the load that asked for it, and
 * ResetValue advances it to cut off answers still under way.
 */
#include "scenes/elements/AudioPointController.hpp"

#include <numeric>
#include <vector>

#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "engine/Log.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"
#include "scenes/elements/MIManager.hpp"

namespace Orvanta {

namespace {
ZemkoLib::DataLoader::ParameterDict AudioParam(Engine::AudioType type) {
  return {{ZemkoLib::DataLoader::Parameter_Audio_AudioType, type}};
}
}  // namespace

// Built on the first call and kept for the whole run, so LoadAudio can hand the loader a pointer
// to it that outlives the asynchronous request.
const ZemkoLib::DataLoader::ParameterDict& AudioPointController::PARAM_MP3() {
  static const auto param = AudioParam(Engine::AudioType::MPEG);
  return param;
}

const ZemkoLib::DataLoader::ParameterDict& AudioPointController::PARAM_OGG() {
  static const auto param = AudioParam(Engine::AudioType::OGGVORBIS);
  return param;
}

const ZemkoLib::DataLoader::ParameterDict& AudioPointController::targetAudioParam() {
  return MediaQualityHelperService::deviceAudioQuality() == MediaQualityType::typeOgg ? PARAM_OGG() : PARAM_MP3();
}

// A source assigned beforehand is kept; the lookup on the own object only fills the gap.
void AudioPointController::OnCreate() {
  if (!spotAudioSource) spotAudioSource = GetComponent<Engine::AudioSource>();
}

void AudioPointController::LoadAudio(const AudioContentModel* audioContent) {
  Engine::AudioSource* audio = source();
  if (!audio) {
    LoadFailed("no audio source");
    return;
  }
  if (!audioContent) {
    LoadFailed("no audio content");
    return;
  }
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  const MediaSourceUrlStruct url =
      catalogue ? catalogue->GetMediaSourceMainUrl(audioContent->audioSourceId, MediaQualityHelperService::deviceAudioQuality())
                : MediaSourceUrlStruct::Empty;
  if (!ZemkoLib::ZemkoLibUtility::IsUrlValid(url.url)) {
    Engine::Debug::LogWarningFormat("AudioPointController.LoadAudio(): no playable address, audioSourceId={0}",
                                    audioContent->audioSourceId);
    LoadFailed("url is not valid");
    return;
  }
  audio->SetClip(nullptr);
  // LoadFailed switches the source off, so a point that failed earlier has to be enabled again
  // here.
  audio->SetEnabled(true);
  // Both callbacks carry this number and are ignored once it differs from request_. If load 3 is
  // pending and ResetValue or a new load moves the counter to 4, the answer to 3 changes nothing.
  const unsigned request = ++request_;
  loadFinished_ = false;
  Engine::Ref<AudioPointController> self(this);
  Engine::Component* owner = MIManager::instance();
  ZemkoLib::CacheManager::RetrieveEngineObjAsync<Engine::AudioClip>(
      url, url.fileName, owner ? owner : this,
      [self, request](const Engine::AudioClipPtr& clip) {
        if (auto* point = self.Get(); point && point->request_ == request) point->SetAudioClip(clip);
      },
      [self, request](const std::string& error) {
        if (auto* point = self.Get(); point && point->request_ == request) point->LoadFailed(error);
      },
      &targetAudioParam());
  audio->loop = audioContent->audioLoop;
  // The content holds a percentage and the source takes a fraction: 80 becomes 0.8.
  audio->volume = audioContent->audioVolumePercent / 100.f;
  audio->spatialize = audioContent->audioSpatialize;
}

void AudioPointController::SetAudioClip(const Engine::AudioClipPtr& clip) {
  if (!clip) {
    LoadFailed("the clip is empty");
    return;
  }
  // Set before the source is looked up, so the load counts as finished even when the source has
  // gone in the meantime.
  loadFinished_ = true;
  Engine::AudioSource* audio = source();
  if (!audio) return;
  audio->SetClip(clip);
  if (shouldAudioPlay_) audio->PlayDelayed(PLAY_DELAY_SECONDS);
}

// Finished here means ended, not successful; IsAudioLoaded tells the two apart, as it needs a
// clip.
void AudioPointController::LoadFailed(const std::string& errorMsg) {
  loadFinished_ = true;
  Engine::Debug::LogWarningFormat("AudioPointController.LoadFailed(): {0}", errorMsg);
  if (Engine::AudioSource* audio = source()) {
    audio->SetClip(nullptr);
    audio->SetEnabled(false);
  }
}

// The wish is stored first. With no clip yet, a call with true falls through to Stop, and
// SetAudioClip starts the sound later.
void AudioPointController::SwitchPlayAudio(bool shouldPlay) {
  shouldAudioPlay_ = shouldPlay;
  Engine::AudioSource* audio = source();
  if (shouldPlay && audio && audio->clip()) {
    audio->PlayDelayed(PLAY_DELAY_SECONDS);
    return;
  }
  if (audio) audio->Stop();
  strength_ = 0;
}

bool AudioPointController::IsAudioLoaded() const {
  Engine::AudioSource* audio = source();
  return audio && audio->clip() != nullptr;
}

// IsAudioLoaded has already ruled out a null source when the right-hand side runs.
bool AudioPointController::IsAudioPlaying() const { return IsAudioLoaded() && source()->isPlaying(); }

void AudioPointController::SetCheckStrength(bool enableStrength) {
  strength_ = 0;
  enableCheckStrength_ = enableStrength;
}

void AudioPointController::ResetValue() {
  ++request_;
  if (Engine::AudioSource* audio = source()) audio->SetClip(nullptr);
  shouldAudioPlay_ = false;
  loadFinished_ = false;
  enableCheckStrength_ = false;
  strengthCalcThreshold_ = 0;
  strength_ = 0;
}

void AudioPointController::OnFrame() {
  if (!enableCheckStrength_ || !IsAudioPlaying()) return;
  // Counting up from 0, five frames raise the counter to 5 and the sixth measures, which sets it
  // back to 0. Frames without playback don't count.
  if (strengthCalcThreshold_ < VALUE_UPDATE_INTERVAL) {
    ++strengthCalcThreshold_;
    return;
  }
  MeasureStrength();
}

void AudioPointController::MeasureStrength() {
  float sum = 0;
  if (Engine::AudioSource* audio = source(); audio && audio->isPlaying()) {
    const std::vector<float> spectrum = audio->GetSpectrumData(SPECTRUM_VALUES, 0, Engine::FFTWindow::Rectangular);
    // The last value is left out of the sum: of 64 values, the first 63 are added.
    sum = std::accumulate(spectrum.begin(), spectrum.end() - 1, 0.f);
  }
  strength_ = sum;
  strengthCalcThreshold_ = 0;
}

}  // namespace Orvanta
