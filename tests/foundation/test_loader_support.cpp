/*
 * Makes the inputs and surroundings for the loader tests. Images are encoded in memory, while
 * sounds pass through a temporary file that is read back as bytes. The network fixture builds on
 * the frame fixture: it starts a content server on a project folder inside the temporary folder,
 * and ServeFile writes there, so a file can be requested under its relative path. Log capture
 * works beside them through a subscription that lasts as long as the object.
 */
#include "test_loader_support.hpp"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>


#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace OrvantaTest {

LogCapture::LogCapture() {
  token_ = Engine::Debug::logMessageReceived().Subscribe(
      [this](const std::string& message, const std::string&, Engine::LogType type) { lines.emplace_back(type, message); });
}

// The subscribed callback holds `this`, so it must be removed before `lines` goes away.
LogCapture::~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }

int LogCapture::Count(Engine::LogType type, const std::string& text) const {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == type && l.second == text; }));
}

int LogCapture::CountContaining(Engine::LogType type, const std::string& part) const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
    return l.first == type && l.second.find(part) != std::string::npos;
  }));
}

namespace {

// The image writer may deliver its output in several pieces, so each is appended to the string
// passed as context.
void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

std::string MakePng(int width, int height, Pixel rgba, int x, int y, Pixel special) {
  std::vector<Pixel> pixels(static_cast<size_t>(width) * height, rgba);
  // For a 16 x 9 image, (3, 2) becomes index (9 - 1 - 2) * 16 + 3 = 99. The default of -1 leaves
  // the image plain.
  if (x >= 0 && y >= 0) pixels[static_cast<size_t>(height - 1 - y) * width + x] = special;  // files store the top row first
  std::string out;
  if (!stbi_write_png_to_func(&AppendToString, &out, width, height, 4, pixels.data(), width * 4))
    throw std::runtime_error("cannot write the PNG");
  return out;
}

std::string MakeJpeg(int width, int height, Pixel rgb) {
  std::vector<Pixel> pixels(static_cast<size_t>(width) * height, rgb);
  std::string out;
  // JPEG has no alpha, so the fourth byte of each pixel is skipped. Quality 95 of 100 keeps
  // colours close to the input.
  if (!stbi_write_jpg_to_func(&AppendToString, &out, width, height, 4, pixels.data(), 95))
    throw std::runtime_error("cannot write the JPEG");
  return out;
}

std::string MakeSound(SoundFile format, int channels, int frames) {
  TempFolder dir;
  const auto path = dir.path() / "sound";
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 22050;
  info.format = format == SoundFile::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error(std::string("cannot write the sound: ") + sf_strerror(nullptr));
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(0.5f * std::sin(2.f * std::numbers::pi_v<float> * 441.f * i / 22050.f));
  // The count is in frames, not samples: 4410 stereo frames use 8820 floats.
  sf_writef_float(file, samples.data(), frames);
  // Closing writes out what is still buffered, so it has to come before the file is read.
  sf_close(file);
  return ReadWholeFile(path);
}

FrameFixture::FrameFixture() {
  host.SetRealSleepPerFrameMs(1);  // transfers and background loads run on other threads
}

// With a sleep of 1 ms per frame, the limit of 20000 frames gives other threads roughly 20
// seconds.
bool FrameFixture::StepUntil(const std::function<bool()>& cond) { return host.StepUntil(cond, 20000); }

void NetFixture::SetUp() {
  std::filesystem::create_directories(temp.path() / "project");
  // Port 0 lets the system choose a free port, so tests take their addresses from Url().
  server = std::make_unique<Orvanta::Tools::ContentServer>(Orvanta::Tools::ContentServerOptions{
      .projectFolder = temp.path() / "project", .stateFolder = temp.path() / "state", .port = 0, .threads = 8,
      .log = [](const std::string&) {}});
  // If this fails, the test body is skipped but TearDown still runs.
  ASSERT_TRUE(server->Start());
}

void NetFixture::TearDown() {
  server->Stop();
}

void NetFixture::ServeFile(const std::string& relativePath, const std::string& bytes) {
  WriteFile(temp.path() / "project" / relativePath, bytes);
}

}  // namespace OrvantaTest
