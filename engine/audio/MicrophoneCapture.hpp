#pragma once
// Capture from the default microphone through OpenAL: mono 16-bit samples at a chosen rate. Not
// tied to a thread, but one capture is used by one thread at a time.
#include <cstdint>
#include <string>

namespace Engine {

class MicrophoneCapture {
 public:
  MicrophoneCapture() = default;
  ~MicrophoneCapture();
  MicrophoneCapture(const MicrophoneCapture&) = delete;
  MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

  // Opens the default capture device and starts capturing; false with the reason when there is
  // no microphone.
  bool Open(int sampleRate, std::string* error);
  // Copies up to maxSamples captured samples; 0 when none are waiting.
  int Read(std::int16_t* out, int maxSamples);
  void Close();
  bool isOpen() const { return device_ != nullptr; }

 private:
  void* device_ = nullptr;  // ALCdevice
};

}  // namespace Engine
