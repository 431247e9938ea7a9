// Fuzzes the conversion of root documents: any text must convert or fail with an error, never crash,
// hang or trip a sanitizer; a converted scene must write, read back and write again to the same text.
#include "content/RootDocumentConverter.hpp"
#include "engine/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Debug::SetSink(nullptr);  // the lines are still formatted, only not printed
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Orvanta;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto maxVideoType = static_cast<MediaQualityType>(size % 12);
  RootDocumentError error;
  const auto result = RootDocumentConverter::ConvertText(text, maxVideoType, &error);
  if (!result) {
    if (error.step < RootDocumentConverter::STEP_READ || error.step > RootDocumentConverter::STEP_POSTPROCESS ||
        error.path.empty() || error.path.front() != '$') {
      __builtin_trap();
    }
    return 0;
  }
  for (const SceneDataModel& scene : result->data.sceneDataList) {
    const std::string written = Engine::Json::Write(scene);
    SceneDataModel back;
    if (!Engine::Json::Parse(written, back) || Engine::Json::Write(back) != written) __builtin_trap();
  }
  return 0;
}
