#pragma once
// Shared by the interaction-engine tests: the app world with the content server on loopback (its
// project folder in the world's temporary folder), generated tones and pictures, and a scene
// catalogue whose media sources point at the server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "appstate/DataContainer.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "appstate/SceneDataManagerTest.hpp"
#include "engine/Log.hpp"
#include "engine/render/RenderHost.hpp"
#include "tests/xr/XRTestSupport.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "xr/input/EyeGazeRayCursor.hpp"
#include "xr/input/RayInput.hpp"

namespace OrvantaTest {

// A sine tone file in the format libsndfile writes: WAV, Ogg Vorbis or MP3; empty when the format
// cannot be written here.
inline std::string MakeToneFile(int format, float hz = 440.f, float seconds = 1.f, int rate = 44100) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orv_tone_" + std::to_string(format) + "_" + std::to_string(::getpid()));
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return {};
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) samples[i] = 0.5f * std::sin(2.f * std::numbers::pi_v<float> * hz * i / rate);
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}
inline std::string MakeOgg() { return MakeToneFile(SF_FORMAT_OGG | SF_FORMAT_VORBIS); }
inline std::string MakeMp3() { return MakeToneFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III); }

// The bytes of a PNG picture of one colour.
inline std::string MakePngBytes(int width, int height) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("orv_png_" + std::to_string(::getpid()) + ".png");
  std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
  std::string error;
  if (!Engine::WritePng(path.string(), rgba, width, height, &error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

// The app world with the content server serving files written with Serve().
class ServedWorld {
 public:
  ServedWorld() {
    std::filesystem::create_directories(world.Path("project"));
    server = std::make_unique<Orvanta::Tools::ContentServer>(Orvanta::Tools::ContentServerOptions{
        .projectFolder = world.Path("project"), .stateFolder = world.Path("state"), .port = 0, .threads = 4,
        .log = [](const std::string&) {}});
    EXPECT_TRUE(server->Start());
    world.host.SetRealSleepPerFrameMs(1);  // transfers and decoding run on other threads
  }
  ~ServedWorld() { server->Stop(); }

  std::string Serve(const std::string& name, const std::string& bytes) {
    world.Write("project/" + name, bytes);
    return server->Url("/" + name);
  }
  // Installs a catalogue with the media sources (id -> quality -> URL).
  void InstallMedia(const Orvanta::MediaSourceDict& sources) {
    ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<Orvanta::LumoraCacheProcessor>("elements"));
    catalogue = Orvanta::SceneDataManagerTest::CreateInstance("elements");
    catalogue->SetNewSceneCollectionData(nullptr, 0, &sources, nullptr);
    Orvanta::DataContainer::instance().InitSceneDataManager(catalogue);
  }
  static Orvanta::MediaSourceData AudioSource(int id, Orvanta::MediaQualityType quality, const std::string& url) {
    Orvanta::MediaSourceData source(id, Orvanta::MediaSourceType::audio, "tone_" + std::to_string(id),
                                    Orvanta::MediaViewType::none, Orvanta::MediaStereoType::none);
    source.urls[quality] = url;
    return source;
  }
  bool StepUntil(const std::function<bool()>& cond, int maxFrames = 3000) { return world.host.StepUntil(cond, maxFrames); }

  AppWorld world;
  std::unique_ptr<Orvanta::Tools::ContentServer> server;
  std::shared_ptr<Orvanta::SceneDataManagerTest> catalogue;
};

// A head with the gaze ray device and its countdown cursor (2 s dwell without a project setting).
struct GazeHead {
  GazeHead() {
    head = Engine::GameObject::Create("Head");
    auto* cursor = Engine::GameObject::Create("Cursor", head->transform())->AddComponent<Orvanta::EyeGazeRayCursor>();
    device = head->AddComponent<Orvanta::RayInputDevice>(cursor);
    device->SetEnableGazeClick(true);
  }
  void LookAt(Engine::Vector3 p) { head->transform()->LookAt(p); }
  void LookAway() { head->transform()->LookAt({0, 0, -10}); }
  // A press and release of the confirm key on the target under the ray.
  void ConfirmKey() {
    device->GazeInputDown();
    device->GazeInputUp();
  }
  Engine::GameObject* head;
  Orvanta::RayInputDevice* device;
};

}  // namespace OrvantaTest
