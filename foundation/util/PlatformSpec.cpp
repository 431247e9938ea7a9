/*
 * Works out platform facts once and answers later queries from the stored result. The first query
 * that needs them goes through Get(), which fills the static slot from MakeFacts(); the predicates
 * then compare the stored platform value. IsEditor() bypasses the slot and asks the engine
 * directly. On Apple players that first query also sets the target frame rate.
 */
#include "foundation/util/PlatformSpec.hpp"

#include <optional>

#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace ZemkoLib {

namespace {

using Engine::RuntimePlatform;

bool IsWindowsPlatform(RuntimePlatform p) {
  return p == RuntimePlatform::WindowsPlayer || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::WSAPlayerX86 || p == RuntimePlatform::WSAPlayerX64 || p == RuntimePlatform::WSAPlayerARM;
}

bool IsApplePlatform(RuntimePlatform p) {
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::OSXPlayer || p == RuntimePlatform::IPhonePlayer ||
         p == RuntimePlatform::tvOS;
}

struct PlatformFacts {
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string fileProtocol;
  bool hasLocalStorage = false;
};

PlatformFacts MakeFacts() {
  PlatformFacts facts;
  facts.platform = Engine::Application::platform();
  if (Engine::Application::isEditor()) {
    facts.fileProtocol = "file:///";
  } else if (facts.platform == RuntimePlatform::Android) {
    facts.fileProtocol = "file://";
  } else if (IsWindowsPlatform(facts.platform)) {
    facts.fileProtocol = "file:///";
  } else if (IsApplePlatform(facts.platform)) {
    facts.fileProtocol = "file://";
    Engine::Time::SetTargetFrameRate(60);
  } else {
    Engine::Debug::LogErrorFormat("PlatformSpec() no known platform! platform={0}",
                                  Engine::RuntimePlatformName(facts.platform));
    // Returns with an empty prefix and hasLocalStorage still false; the result is stored too, so
    // the error is logged once and not per query.
    return facts;
  }
  facts.hasLocalStorage = true;
  return facts;
}

std::optional<PlatformFacts>& Slot() {
  static std::optional<PlatformFacts> facts;
  return facts;
}

// The reference points into the static slot, so it, and the string from fileProtocol(), must not
// be kept across ResetForTests().
const PlatformFacts& Get() {
  auto& slot = Slot();
  if (!slot) slot = MakeFacts();
  return *slot;
}

}  // namespace

RuntimePlatform PlatformSpec::platform() { return Get().platform; }
const std::string& PlatformSpec::fileProtocol() { return Get().fileProtocol; }
bool PlatformSpec::hasLocalStorage() { return Get().hasLocalStorage; }

bool PlatformSpec::IsEditor() { return Engine::Application::isEditor(); }
bool PlatformSpec::IsAndroid() { return platform() == RuntimePlatform::Android; }
bool PlatformSpec::IsWindows() { return IsWindowsPlatform(platform()); }
bool PlatformSpec::IsApple() { return IsApplePlatform(platform()); }
bool PlatformSpec::IsWebGL() { return platform() == RuntimePlatform::WebGLPlayer; }

std::string PlatformSpec::GetShortOSName() {
  switch (platform()) {
    case RuntimePlatform::OSXPlayer: return "MacOS";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WSAPlayerX86:
    case RuntimePlatform::WSAPlayerX64:
    case RuntimePlatform::WSAPlayerARM: return "Windows";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    // Editor platforms land here as well, so OSXEditor gives the engine's name for it and not
    // "MacOS".
    default: return Engine::RuntimePlatformName(platform());
  }
}

void PlatformSpec::ResetForTests() { Slot().reset(); }

}  // namespace ZemkoLib
