/*
 * Records from the default microphone through OpenAL's capture calls: Open starts a device, Read
 * is polled for what has built up since, and Close ends it. device_ is the only state they share,
 * and null means closed. Opening again closes the earlier device first.
 */
#include "engine/audio/MicrophoneCapture.hpp"

#include <AL/al.h>
#include <AL/alc.h>

namespace Engine {

MicrophoneCapture::~MicrophoneCapture() { Close(); }

bool MicrophoneCapture::Open(int sampleRate, std::string* error) {
  Close();
  // Half a second of buffer: the reader drains it far more often.
  ALCdevice* dev = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(sampleRate), AL_FORMAT_MONO16, sampleRate / 2);
  if (!dev) {
    if (error) *error = "no microphone could be opened";
    return false;
  }
  alcCaptureStart(dev);
  if (alcGetError(dev) != ALC_NO_ERROR) {
    alcCaptureCloseDevice(dev);
    if (error) *error = "the microphone could not start capturing";
    return false;
  }
  device_ = dev;
  return true;
}

int MicrophoneCapture::Read(std::int16_t* out, int maxSamples) {
  auto* dev = static_cast<ALCdevice*>(device_);
  if (!dev || maxSamples <= 0) return 0;
  ALCint available = 0;
  alcGetIntegerv(dev, ALC_CAPTURE_SAMPLES, 1, &available);
  if (available <= 0) return 0;
  // OpenAL reports an error when asked for more samples than are waiting, so with 300 waiting and
  // room for 512 this takes 300.
  const int n = available < maxSamples ? available : maxSamples;
  alcCaptureSamples(dev, out, n);
  return n;
}

void MicrophoneCapture::Close() {
  if (auto* dev = static_cast<ALCdevice*>(device_)) {
    alcCaptureStop(dev);
    alcCaptureCloseDevice(dev);
    device_ = nullptr;
  }
}

}  // namespace Engine
