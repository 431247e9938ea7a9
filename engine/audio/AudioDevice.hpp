#pragma once
// The one audio output of the process: an OpenAL Soft device and context.
//
// The device is opened lazily (the first enabled AudioSource asks for it) with the default
// options, or explicitly with Open. Which output the default options name comes from the
// environment variable ORV_AUDIO_DEVICE: unset or empty for the system's default output,
// "loopback" for OpenAL Soft's loopback device rendering each frame's share of samples (nothing
// reaches a sound card; the test programs run with it), "none" for no output, anything else for an output device of that name.
//
// Without an output (none chosen, no sound card, the device refused to open) the player logs
// "Audio: no output device, running silent" once and every audio call does nothing: sources
// report not playing, spectra are zero, streams are not drained.
//
// Each frame, in the frame loop's draw phase (a pump registered while the device is open), Update
// moves the listener and the sources to their transforms, starts delayed sources that are due and
// applies the sources' settings. Streamed sources are fed from a small audio thread (every 5 ms,
// four buffers of 1024 frames per stream) on a real device; on the loopback device Render feeds
// them between the chunks it mixes, so what a test renders never depends on thread timing (unless
// feedOnThread asks for the thread).
//
// Main thread only, except what the audio thread does internally.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct AudioDeviceOptions {
  enum class Kind { Default, Loopback, None };
  Kind kind = Kind::Default;
  std::string deviceName;   // Default: an output of this name; empty for the system's default
  int sampleRate = 48000;   // Loopback: frames per second rendered
  bool hrtf = true;         // render for headphones with HRTF where the device offers it
  // Loopback: each frame also renders the frame's share of samples (its unscaled frame time), so
  // the device keeps time with the engine's clock as a sound card would.
  bool renderEachFrame = false;
  // Loopback with renderEachFrame: how many seconds of those samples TakeCaptured keeps (the
  // latest ones); 0 keeps none.
  double captureSeconds = 0;
  // Loopback: feed streams from the audio thread (as a real device does) instead of from Render.
  bool feedOnThread = false;

  // The options named by ORV_AUDIO_DEVICE.
  static AudioDeviceOptions FromEnvironment();
};

class AudioDevice {
 public:
  // What the open device offers (all false while none is open).
  struct Capabilities {
    bool bformat = false;              // four-channel first-order ambisonic buffers
    bool float32 = false;              // float sample buffers (else 16-bit ones are uploaded)
    bool hrtf = false;                 // HRTF rendering is on
    bool spatializeControl = false;    // per-source spatialisation switch
    bool directChannels = false;       // multichannel sources straight to the outputs
    bool sourceDistanceModel = false;  // per-source distance models (linear or inverse roll-off)
  };

  // The options used by the lazy open (default: FromEnvironment()).
  static void SetDefaultOptions(const AudioDeviceOptions& options);
  // Closes an open device and opens one with these options. False when no output could be opened
  // (logged once; the player runs silent).
  static bool Open(const AudioDeviceOptions& options);
  // Opens with the default options unless a device was opened or tried since the last Close.
  static bool EnsureOpen();
  // Closes the device (also done when the application quits). Sources stop and keep their
  // settings; a later Play uses the device opened next.
  static void Close();

  static bool isOpen();
  static bool isLoopback();
  static int sampleRate();  // 0 while none is open
  static const Capabilities& capabilities();
  // Counts each open or Close, so state made for one device is not used on the next.
  static std::uint64_t generation();

  // Loopback only: mixes `frames` frames of stereo output and returns them interleaved (left,
  // right) as floats. Streamed sources are fed between chunks. Empty without a loopback device.
  static std::vector<float> Render(int frames);
  // Loopback with renderEachFrame: the frames rendered by the frame loop since the last call (at
  // most captureSeconds of them).
  static std::vector<float> TakeCaptured();

  // The per-frame step (the draw-phase pump calls it; tests may call it directly).
  static void Update();
};

}  // namespace Engine
