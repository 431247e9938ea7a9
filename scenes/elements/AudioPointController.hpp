#pragma once
// The sound source that hotspots carry: fetches the audio file of a media source through the
// content cache in the device's format (MP3 or OGG), plays it at the point's position with the
// loop, volume and spatialisation of the hotspot's audio content, starts a fifth of a second after
// it is asked to, and measures a rough loudness ("strength") every sixth frame while playing.
//
// Every load ends: without a source, without content, with an implausible address or when the
// download or the decoding fails, the point reports loadFinished with no clip. ResetValue returns
// a pooled point to a fresh copy's state: a clip still on its way for the earlier use is dropped,
// and a pending play is called off.
#include <string>

#include "content/ContentModels.hpp"
#include "engine/Object.hpp"
#include "engine/audio/AudioSource.hpp"
#include "foundation/net/DataLoader.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Orvanta {

class AudioPointController : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  static constexpr int VALUE_UPDATE_INTERVAL = 5;  // frames skipped between two measurements
  static constexpr float PLAY_DELAY_SECONDS = 0.2f;
  static constexpr int SPECTRUM_VALUES = 64;

  static const ZemkoLib::DataLoader::ParameterDict& PARAM_MP3();
  static const ZemkoLib::DataLoader::ParameterDict& PARAM_OGG();
  // OGG on a device whose audio quality is OGG, else MP3.
  static const ZemkoLib::DataLoader::ParameterDict& targetAudioParam();

  Engine::Ref<Engine::AudioSource> spotAudioSource;

  void LoadAudio(const AudioContentModel* audioContent);
  void LoadAudio(const AudioContentModel& audioContent) { LoadAudio(&audioContent); }
  void SetAudioClip(const Engine::AudioClipPtr& clip);
  void LoadFailed(const std::string& errorMsg);
  void SwitchPlayAudio(bool shouldPlay);

  bool IsAudioLoadFinished() const { return loadFinished_; }
  bool IsAudioLoaded() const;
  bool IsAudioPlaying() const;
  void SetCheckStrength(bool enableStrength);
  float GetAudioStrength() const { return strength_; }
  bool shouldAudioPlay() const { return shouldAudioPlay_; }

  void ResetValue() override;

  void OnCreate() override;
  void OnFrame() override;

 private:
  Engine::AudioSource* source() const { return spotAudioSource.Get(); }
  void MeasureStrength();

  bool shouldAudioPlay_ = false;
  bool loadFinished_ = false;
  bool enableCheckStrength_ = false;
  int strengthCalcThreshold_ = 0;
  float strength_ = 0;
  unsigned request_ = 0;  // loads of earlier uses answer into nothing
};

}  // namespace Orvanta
