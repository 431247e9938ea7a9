#pragma once
// Shared by the request, loader and localisation tests: log capture, a temporary folder, generated
// images and sounds, and a fixture that runs the content server on loopback with frames that
// deliver the HTTP client's completions.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/TestHost.hpp"
#include "foundation/net/DataLoader.hpp"
#include "tests/support/TestFiles.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace OrvantaTest {

// What the finish and error callbacks of one load saw.
template <class T>
struct LoadAnswer {
  int finishCalls = 0;
  int errorCalls = 0;
  ZemkoLib::Loaded<T> data;
  std::string error;
  int calls() const { return finishCalls + errorCalls; }
  ZemkoLib::DataLoader::FinishCallback<T> OnFinish() {
    return [this](const ZemkoLib::Loaded<T>& d) {
      ++finishCalls;
      data = d;
    };
  }
  ZemkoLib::DataLoader::ErrorCallback OnError() {
    return [this](const std::string& e) {
      ++errorCalls;
      error = e;
    };
  }
};

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int Count(Engine::LogType type, const std::string& text) const;
  int CountContaining(Engine::LogType type, const std::string& part) const;

  std::vector<std::pair<Engine::LogType, std::string>> lines;

 private:
  Engine::EventToken token_;
};



// An image file of width x height pixels, every pixel `rgba` except the one at (x, y) counted from the
// bottom row, which is `special`.
struct Pixel {
  std::uint8_t r, g, b, a;
};
std::string MakePng(int width, int height, Pixel rgba, int x = -1, int y = -1, Pixel special = {});
std::string MakeJpeg(int width, int height, Pixel rgb);

enum class SoundFile { Wav, Ogg };
// `frames` frames of a 441 Hz sine at 22050 Hz.
std::string MakeSound(SoundFile format, int channels, int frames);

// A test host (its frames deliver the HTTP client's completions and background resource loads) with
// a temporary folder.
class FrameFixture : public ::testing::Test {
 protected:
  FrameFixture();
  // Runs frames until cond() holds; false when it did not within a generous number of frames.
  bool StepUntil(const std::function<bool()>& cond);

  TempFolder temp;
  Engine::TestHost host{60.0};
};

// The content server on 127.0.0.1 serves the files written with ServeFile().
class NetFixture : public FrameFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  void ServeFile(const std::string& relativePath, const std::string& bytes);
  std::string Url(const std::string& path) const { return server->Url(path); }

  std::unique_ptr<Orvanta::Tools::ContentServer> server;
};

}  // namespace OrvantaTest
