/*
 * Keeps the process's single OpenAL device and context in one state object and hands out the
 * voices and clip buffers that sources play through. Open first closes what was there, creates the
 * context, reads its extensions, then hooks Update into the draw phase and may start the feeding
 * thread. Close stops that thread before it frees anything the thread uses. Voices are registered
 * by weak pointer under a mutex, since the main and the feeding thread both walk the list. Clip
 * uploads are cached per clip until the clip is gone, and a generation counter marks state that
 * belongs to an earlier device.
 */
#include "engine/audio/AudioDevice.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/internal/AudioVoice.hpp"

namespace Engine {
namespace {

// Shorter chunks refill streams more often during one Render call; longer ones risk a stream
// running dry inside a chunk.
constexpr int kRenderChunk = 256;           // loopback: streams are fed between chunks this long

// The uploads of one clip. The weak pointer keeps the cache from prolonging the clip's life and
// shows when the entry is stale; either buffer name stays 0 until that form is first asked for.
struct ClipBuffers {
  std::weak_ptr<AudioClip> clip;
  ALuint native = 0;
  ALuint mono = 0;
};

// The feeding thread reads threadRun and, under voicesMutex, the voice list. The remaining plain
// fields have no lock, so they must not be touched from that thread.
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  // Set by every Open, successful or not, and cleared by Close; it stops the lazy open from
  // retrying a failed device on each call.
  bool attempted = false;
  int rate = 0;
  AudioDevice::Capabilities caps;
  std::atomic<std::uint64_t> generation{1};
  std::optional<AudioDeviceOptions> defaults;
  EventToken pump = 0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALDEFERUPDATESSOFT deferUpdates = nullptr;
  LPALPROCESSUPDATESSOFT processUpdates = nullptr;
  bool hrtfWanted = false;
  bool renderEachFrame = false;
  double captureSeconds = 0;
  // Fraction of a sample frame left over from the last Update, so that rounding down does not make
  // the loopback clock drift.
  double renderCarry = 0;
  std::vector<float> captured;
  std::map<const AudioClip*, ClipBuffers> clipBuffers;
  // Voices, for the audio thread and for Close.
  std::mutex voicesMutex;
  std::vector<std::weak_ptr<AudioInternal::Voice>> voices;
  std::thread thread;
  std::atomic<bool> threadRun{false};
};

// The state is never freed, so it is still valid for destructors that run during static teardown,
// and the std::thread member is never destroyed while joinable.
DeviceState& D() {
  static DeviceState* s = new DeviceState();
  return *s;
}

// Turns the weak entries into owning pointers under the lock and returns them. Callers then work
// without the mutex, and a voice in the returned list cannot be freed under them even if its
// source lets go meanwhile.
std::vector<AudioInternal::VoicePtr> LiveVoices() {
  auto& d = D();
  std::vector<AudioInternal::VoicePtr> out;
  std::lock_guard<std::mutex> lock(d.voicesMutex);
  out.reserve(d.voices.size());
  for (auto& w : d.voices)
    if (auto v = w.lock()) out.push_back(std::move(v));
  return out;
}

void PumpStreams() {
  for (auto& v : LiveVoices())
    if (v->streaming()) v->Pump();
}

void AudioThread() {
  auto& d = D();
  while (d.threadRun.load()) {
    PumpStreams();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void DeleteClipBuffer(const ClipBuffers& b) {
  if (b.native) alDeleteBuffers(1, &b.native);
  if (b.mono) alDeleteBuffers(1, &b.mono);
}

void LogSilent() { Debug::LogWarning("Audio: no output device, running silent"); }

// Needs the new context to be current, because the al* queries and the distance model settings act
// on the current context. It also needs hrtfWanted to be set already, or a missing HRTF would not
// be reported.
void ReadCapabilities() {
  auto& d = D();
  auto& c = d.caps;
  c.bformat = alIsExtensionPresent("AL_EXT_BFORMAT");
  c.float32 = alIsExtensionPresent("AL_EXT_FLOAT32");
  c.spatializeControl = alIsExtensionPresent("AL_SOFT_source_spatialize");
  c.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
  c.sourceDistanceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
  c.hrtf = false;
  // The extension being present only means HRTF can be requested; whether it is really on has to
  // be read back from the device.
  if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) {
    ALCint on = 0;
    alcGetIntegerv(d.device, ALC_HRTF_SOFT, 1, &on);
    c.hrtf = on == ALC_TRUE;
  }
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    d.deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    d.processUpdates = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
  }
  // With this enabled each source uses its own distance model; without it the context-wide model
  // set below applies to all of them.
  if (c.sourceDistanceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  std::string missing;
  if (d.hrtfWanted && !c.hrtf) missing += " HRTF";
  if (!c.bformat) missing += " B-format";
  if (!c.float32) missing += " float samples";
  if (!c.spatializeControl) missing += " spatialisation switch";
  if (!c.directChannels) missing += " direct channels";
  if (!missing.empty()) Debug::LogWarning("Audio: the device lacks" + missing + "; playing without them");
}

// On failure this may leave a device or context behind in the state; Open then calls
// ReleaseDevice, which copes with either being null.
bool OpenLoopback(const AudioDeviceOptions& o) {
  auto& d = D();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Debug::LogWarning("Audio: OpenAL has no loopback device");
    return false;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  d.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !d.renderSamples) return false;
  d.device = open(nullptr);
  if (!d.device) return false;
  const int rate = o.sampleRate > 0 ? o.sampleRate : 48000;
  // Stereo float is the only format asked for, because Render sizes its output as two floats per
  // frame.
  if (!supported(d.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) return false;
  std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate};
  if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) {
    attrs.push_back(ALC_HRTF_SOFT);
    attrs.push_back(o.hrtf ? ALC_TRUE : ALC_FALSE);
  }
  // OpenAL reads the attribute list up to a terminating zero.
  attrs.push_back(0);
  d.context = alcCreateContext(d.device, attrs.data());
  d.rate = rate;
  d.loopback = true;
  d.renderEachFrame = o.renderEachFrame;
  d.captureSeconds = std::max(0.0, o.captureSeconds);
  return d.context != nullptr;
}

bool OpenOutput(const AudioDeviceOptions& o) {
  auto& d = D();
  d.device = alcOpenDevice(o.deviceName.empty() ? nullptr : o.deviceName.c_str());
  if (!d.device) return false;
  std::vector<ALCint> attrs;
  if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) {
    attrs.push_back(ALC_HRTF_SOFT);
    attrs.push_back(o.hrtf ? ALC_TRUE : ALC_FALSE);
  }
  attrs.push_back(0);
  d.context = alcCreateContext(d.device, attrs.data());
  if (!d.context) return false;
  // The device chooses its own mixing rate, so the actual one is read back; 48000 stands in if the
  // query yields nothing.
  ALCint rate = 0;
  alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &rate);
  d.rate = rate > 0 ? rate : 48000;
  return true;
}

// The order matters: the context is made non-current, then destroyed, and only then is its device
// closed. The fields are reset afterwards so that nothing keeps a function pointer or capability
// of the old device. The attempted flag and the generation are left to the callers.
void ReleaseDevice() {
  auto& d = D();
  if (d.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d.context);
  }
  if (d.device) alcCloseDevice(d.device);
  d.context = nullptr;
  d.device = nullptr;
  d.loopback = false;
  d.rate = 0;
  d.caps = {};
  d.renderSamples = nullptr;
  d.deferUpdates = nullptr;
  d.processUpdates = nullptr;
  d.renderEachFrame = false;
  d.captureSeconds = 0;
  d.renderCarry = 0;
  d.captured.clear();
}

// Without a listener, or with one lacking a transform, the defaults put the ear at the origin
// facing forward. The master gain is set in either case.
void SyncListener() {
  AudioListener* l = AudioListener::current();
  Vector3 pos(0), fwd = Math::forward, up = Math::up;
  if (l && l->transform()) {
    pos = l->transform()->position();
    fwd = l->transform()->forward();
    up = l->transform()->up();
  }
  const Vector3 p = AudioInternal::ToAl(pos), at = AudioInternal::ToAl(fwd), u = AudioInternal::ToAl(up);
  // OpenAL expects the facing direction first and the up vector second in one array of six.
  const ALfloat orientation[6] = {at.x, at.y, at.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, AudioListener::volume());
}

// Frees the uploads of clips that no longer exist. A source owns its clip and releases its voice
// before dropping it, so a buffer is normally detached by the time its clip expires.
void PurgeClipBuffers() {
  auto& d = D();
  for (auto it = d.clipBuffers.begin(); it != d.clipBuffers.end();) {
    if (it->second.clip.expired()) {
      DeleteClipBuffer(it->second);
      it = d.clipBuffers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

AudioDeviceOptions AudioDeviceOptions::FromEnvironment() {
  AudioDeviceOptions o;
  const char* env = std::getenv("ORV_AUDIO_DEVICE");
  // getenv returns null for an unset variable, and a std::string must not be built from null.
  const std::string v = env ? env : "";
  if (v == "loopback") {
    o.kind = Kind::Loopback;
    o.renderEachFrame = true;
  }
  else if (v == "none") o.kind = Kind::None;
  else o.deviceName = v;
  return o;
}

void AudioDevice::SetDefaultOptions(const AudioDeviceOptions& options) { D().defaults = options; }

// Close comes first, so opening again never leaks the previous device. A failed open leaves
// attempted set, which keeps EnsureOpen silent until Close is called or Open is called explicitly.
bool AudioDevice::Open(const AudioDeviceOptions& options) {
  Close();
  auto& d = D();
  d.attempted = true;
  bool ok = false;
  if (options.kind == AudioDeviceOptions::Kind::Loopback) ok = OpenLoopback(options);
  else if (options.kind == AudioDeviceOptions::Kind::Default) ok = OpenOutput(options);
  // OpenAL calls work on the current context, so this must succeed before capabilities are read or
  // voices are made.
  if (ok) ok = alcMakeContextCurrent(d.context) == ALC_TRUE;
  if (!ok) {
    ReleaseDevice();
    LogSilent();
    return false;
  }
  // Voices and buffers made for an earlier device now carry an older number and are discarded by
  // their holders.
  ++d.generation;
  d.hrtfWanted = options.hrtf;
  ReadCapabilities();
  // The audio thread and OpenAL's own clean-up must not outlive the frame loop.
  static const EventToken closeOnQuit = Application::quitting().Subscribe([] { AudioDevice::Close(); });
  (void)closeOnQuit;
  d.pump = Loop::AddPump(LoopPhase::Draw, [] { AudioDevice::Update(); });
  // Started last, once the context is current and the state is filled in. A loopback device
  // without the thread has its streams fed by Render instead.
  if (!d.loopback || options.feedOnThread) {
    d.threadRun = true;
    d.thread = std::thread(AudioThread);
  }
  Debug::LogFormat("Audio: {0} at {1} Hz{2}", d.loopback ? "loopback device" : "output device", d.rate,
                   d.caps.hrtf ? ", HRTF on" : "");
  return true;
}

bool AudioDevice::EnsureOpen() {
  auto& d = D();
  if (d.context) return true;
  if (d.attempted) return false;
  return Open(d.defaults ? *d.defaults : AudioDeviceOptions::FromEnvironment());
}

// Also works when nothing is open; it then mainly clears attempted, so the next EnsureOpen tries
// again.
void AudioDevice::Close() {
  auto& d = D();
  // The join must come before the voices are released, since the thread may be in the middle of
  // pumping one of them.
  if (d.threadRun.exchange(false) && d.thread.joinable()) d.thread.join();
  if (d.pump) Loop::RemovePump(LoopPhase::Draw, d.pump);
  d.pump = 0;
  if (d.context) {
    // Voices go before clip buffers, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    for (auto& v : LiveVoices()) v->Release();
    for (auto& [clip, buffers] : d.clipBuffers) DeleteClipBuffer(buffers);
  }
  {
    std::lock_guard<std::mutex> lock(d.voicesMutex);
    d.voices.clear();
  }
  d.clipBuffers.clear();
  const bool wasOpen = d.context != nullptr;
  ReleaseDevice();
  if (wasOpen) ++d.generation;
  d.attempted = false;
}

bool AudioDevice::isOpen() { return D().context != nullptr; }
bool AudioDevice::isLoopback() { return D().loopback; }
int AudioDevice::sampleRate() { return D().rate; }
const AudioDevice::Capabilities& AudioDevice::capabilities() { return D().caps; }
std::uint64_t AudioDevice::generation() { return D().generation.load(); }

// Mixes in steps of at most kRenderChunk frames: 600 frames become 256, 256 and 88. Frame counts
// are doubled wherever they index the interleaved stereo output.
std::vector<float> AudioDevice::Render(int frames) {
  auto& d = D();
  std::vector<float> out;
  if (!d.context || !d.loopback || frames <= 0) return out;
  out.resize(static_cast<size_t>(frames) * 2);
  for (int done = 0; done < frames;) {
    const int n = std::min(kRenderChunk, frames - done);
    if (!d.threadRun) PumpStreams();
    d.renderSamples(d.device, out.data() + static_cast<size_t>(done) * 2, n);
    done += n;
  }
  return out;
}

std::vector<float> AudioDevice::TakeCaptured() {
  std::vector<float> out;
  out.swap(D().captured);
  return out;
}

void AudioDevice::Update() {
  auto& d = D();
  if (!d.context) return;
  // Deferring makes the listener and source changes take effect together, so no mix hears the
  // listener moved but the sources not yet.
  if (d.deferUpdates) d.deferUpdates();
  SyncListener();
  AudioSource::UpdateAll();
  if (d.processUpdates) d.processUpdates();
  PurgeClipBuffers();
  if (d.loopback && d.renderEachFrame) {
    // At 48000 Hz a frame of 0.0101 s is worth 484.8 sample frames: 484 are rendered and 0.8 is
    // carried, so an equal next frame gives 485.6 and renders 485.
    d.renderCarry += Time::unscaledDeltaTime() * d.rate;
    const int n = std::min(d.rate, static_cast<int>(std::floor(d.renderCarry)));  // at most a second
    // The whole part is removed even when n was capped, so time beyond one second after a long
    // stall is dropped, not caught up later.
    d.renderCarry -= std::floor(d.renderCarry);
    std::vector<float> block = Render(n);
    // Counted in floats: 0.5 s at 48000 Hz is 24000 frames, or 48000 floats. The even limit keeps
    // left and right aligned when the oldest samples are cut. With a limit of zero the block has
    // still been rendered, which is what advances playback.
    const size_t limit = static_cast<size_t>(d.captureSeconds * d.rate) * 2;
    if (limit == 0) return;
    d.captured.insert(d.captured.end(), block.begin(), block.end());
    if (d.captured.size() > limit)
      d.captured.erase(d.captured.begin(), d.captured.begin() + static_cast<std::ptrdiff_t>(d.captured.size() - limit));
  }
}

namespace AudioInternal {

// The caller holds the owning pointer and the registry only a weak one, so dropping the voice ends
// it. Expired entries are swept here, which keeps the list from growing with every voice created.
// Returns null without a device or when the voice could not be set up.
VoicePtr CreateVoice() {
  auto& d = D();
  if (!d.context) return nullptr;
  auto v = std::make_shared<Voice>();
  if (!v->alive()) return nullptr;
  std::lock_guard<std::mutex> lock(d.voicesMutex);
  std::erase_if(d.voices, [](const std::weak_ptr<Voice>& w) { return w.expired(); });
  d.voices.push_back(v);
  return v;
}


// Returns the cached upload of the clip in the form it will be played, creating it on first use. 0
// means there is no device, the clip is empty or has no rate, or OpenAL failed.
ALuint ClipBuffer(const AudioClipPtr& clip, bool mono) {
  auto& d = D();
  if (!d.context || !clip || clip->frameCount() <= 0 || clip->frequency <= 0) return 0;
  auto it = d.clipBuffers.find(clip.get());
  // The map is keyed by raw address, which a new clip can reuse. An expired weak pointer locks to
  // null and so never equals the clip asked for.
  if (it != d.clipBuffers.end() && it->second.clip.lock() != clip) {  // an old clip at the same address
    DeleteClipBuffer(it->second);
    d.clipBuffers.erase(it);
    it = d.clipBuffers.end();
  }
  if (it == d.clipBuffers.end()) it = d.clipBuffers.emplace(clip.get(), ClipBuffers{clip, 0, 0}).first;
  const int channels = PlayedChannels(*clip, mono);
  const bool useMono = channels == 1 && clip->channels != 1;
  // A reference into the map entry, so the name generated below is cached by writing to it. A
  // failure puts 0 back, and the next call tries again.
  ALuint& slot = useMono ? it->second.mono : it->second.native;
  if (slot) return slot;
  const auto frames = static_cast<int>(clip->frameCount());
  // Clears any error left by earlier calls, so the checks below see only errors raised here.
  alGetError();
  alGenBuffers(1, &slot);
  if (alGetError() != AL_NO_ERROR) {
    slot = 0;
    return 0;
  }
  if (useMono) {
    std::vector<float> mix(static_cast<size_t>(frames));
    const int c = clip->channels;
    const bool wOnly = c == 4;  // B-format: the omnidirectional W channel (-3 dB in FuMa)
    for (int f = 0; f < frames; ++f) {
      const float* in = clip->samples.data() + static_cast<size_t>(f) * c;
      float s = 0;
      if (wOnly) s = in[0] * std::sqrt(2.f);
      else {
        // Other layouts are averaged: a stereo frame of 0.5 and 0.1 becomes 0.3.
        for (int i = 0; i < c; ++i) s += in[i];
        s /= static_cast<float>(c);
      }
      // The W gain can exceed full scale: 0.8 becomes about 1.13 and is cut to 1.
      mix[static_cast<size_t>(f)] = std::clamp(s, -1.f, 1.f);
    }
    UploadBuffer(slot, mix.data(), frames, 1, clip->frequency);
  } else {
    UploadBuffer(slot, clip->samples.data(), frames, channels, clip->frequency);
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &slot);
    slot = 0;
  }
  return slot;
}

}  // namespace AudioInternal
}  // namespace Engine
