#pragma once
// Small media the engine tests make themselves: images written with stb_image_write, sounds written
// with libsndfile, and a temporary folder that goes away with the test.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestFiles.hpp"

namespace OrvantaTest {

using TempDir = TempFolder;

struct Rgba {
  std::uint8_t r, g, b, a;
};

// Image files from rows of pixels given top row first (as image files store them).
std::string MakePng(int width, int height, const std::vector<Rgba>& topDownPixels);
std::string MakeJpeg(int width, int height, const std::vector<Rgba>& topDownPixels, int quality = 95);
// A width x height image whose top half is `top` and bottom half `bottom`.
std::vector<Rgba> TwoBands(int width, int height, Rgba top, Rgba bottom);

enum class SoundFormat { Wav16, OggVorbis, Mp3 };
struct Sound {
  int channels = 2;
  int frequency = 22050;
  int frames = 11025;
};
// A sine of 441 Hz at half amplitude, the same on every channel, in the given file format.
std::string MakeSound(SoundFormat format, const Sound& sound);
// The value of that sine at a frame.
float SineAt(const Sound& sound, int frame);

// `size` bytes of a fixed pseudo-random pattern; PatternByte(i) is byte i.
std::uint8_t PatternByte(std::uint64_t i);
std::string MakePattern(std::uint64_t size);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace OrvantaTest
