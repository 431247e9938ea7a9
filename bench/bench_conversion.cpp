// The conversion of root documents (read, convert, link) beside parsing the same text with
// nlohmann-json alone, for generated projects of 50, 200 and 800 scenes of about 40 elements, every
// medium in 3 qualities. Scenes link to their neighbours within chapters of 20 scenes, so that the
// related-scene closure of a scene is its chapter. Prints the ratio of conversion to parse per size
// and the time per scene.
#include "content/RootDocumentConverter.hpp"
#include "engine/Log.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Element picks its kind by i % 9, so 40 elements hold five each of the first four kinds and four
// each of the other five.
constexpr int ElementsPerScene = 40;
// Menus link to the first four scenes of their chapter, so the last chapter must hold at least
// four. With 50 scenes it runs from 41 to 50.
constexpr int ChapterSize = 20;
constexpr int SharedMedia = 60;  // hotspot images, videos, sounds and icons
// A scene's own medium has the scene's number as its id, so shared ids start above any scene count
// used here. The two ranges would collide at 100,000 scenes.
constexpr int FirstSharedMediaId = 100000;

json Urls(const std::string& name, std::initializer_list<const char*> keys) {
  json urls = json::object();
  for (const char* key : keys) urls[key] = "https://cdn.example.org/project/" + name + "_" + key + ".bin";
  return urls;
}

// The sizes must carry the same quality keys as the URLs, so they are built from urls before it is
// moved into the result. Medium 7 gets 1000007 bytes for each of its qualities.
json Media(int id, const std::string& mime, const std::string& vrType, json urls) {
  json sizes = json::object();
  for (auto& [key, url] : urls.items()) sizes[key] = 1000000 + id;
  return {{"mediaId", id},      {"name", "file_" + std::to_string(id) + ".dat"}, {"mime", mime},
          {"created", "2024-11-02T09:15:00+01:00"},
          {"vrType", vrType},   {"stereoType", ""}, {"urls", std::move(urls)}, {"filesizes", std::move(sizes)}};
}

// All values derive from i, so every scene carries the same markers and the text is the same on
// each run. For i = 5 the marker lasts from 2.5 to 6.75, with posLon 185 - 180 = 5 and posLat 85.
// The remainders keep posLon within -180 to 179 and posLat within 0 to 179.
json Marker(int i) {
  return {{"label", "Marker " + std::to_string(i)}, {"labelShow", i % 3 == 0 ? "onHover" : "show"},
          {"colorTheme", "Light"}, {"startTime", 0.5 * i}, {"endTime", 0.5 * i + 4.25}, {"posLon", (i * 37) % 360 - 180},
          {"posLat", (i * 17) % 180}, {"posDis", 6.5}, {"icon", FirstSharedMediaId + i % 10}, {"iconSize", 5},
          {"trigger", i % 2 ? "instant" : "gazeDelay"}, {"autoplay", false}, {"hideCloseBtn", false}};
}

// chapterStart is the first scene of the chapter and chapterEnd is one past its last. All links
// written here stay inside that range.
json Element(int sceneId, int i, int chapterStart, int chapterEnd) {
  static const char* kinds[] = {"mediaLink", "textBox", "imageBox", "videoBox", "audio", "externalLink", "quiz",
                                "menu",      "settings"};
  const std::string kind = kinds[i % 9];
  // The last scene links back to the first, which closes the chapter into a ring. In chapter 21 to
  // 40, chapterEnd is 41: scene 39 links to 40, and scene 40 to 21.
  const int neighbour = sceneId + 1 < chapterEnd ? sceneId + 1 : chapterStart;
  json attributes = {{"colorTheme", "Dark"}, {"pauseVideo", true}, {"title", "Title"}, {"content", "Some text."},
                     {"volume", 80}, {"sizeValue", 40}, {"url", "https://example.org"}};
  if (kind == "mediaLink") attributes["targetMediaId"] = neighbour;
  // The offsets added to FirstSharedMediaId must agree with the bands GenerateRoot fills: 0 to 19
  // images, 20 to 29 videos, 30 to 39 sounds, 40 and up covers. Marker icons take the first ten
  // images, so image boxes start at 10.
  if (kind == "imageBox") attributes["imgUrl"] = FirstSharedMediaId + 10 + i % 10;
  if (kind == "videoBox") attributes["videoUrl"] = FirstSharedMediaId + 20 + i % 10;
  if (kind == "audio") attributes["audioUrl"] = FirstSharedMediaId + 30 + i % 10;
  if (kind == "quiz") {
    attributes["questionText"] = "Which one?";
    attributes["questionTextColor"] = "#FFFFFF";
    attributes["answerBackgroundRightColor"] = "#33AA33";
    attributes["answers"] = json::array({{{"text", "a"}, {"correct", true}, {"audioUrl", FirstSharedMediaId + 30}},
                                         {{"text", "b"}, {"correct", false}}, {{"text", "c"}, {"correct", false}}});
  }
  if (kind == "menu") {
    attributes["template"] = "default";
    attributes["endActionOverride"] = chapterStart;
    json entries = json::array();
    for (int e = 0; e < 4; ++e) {
      entries.push_back({{"targetMediaId", chapterStart + e}, {"title", "Entry"}, {"subtitle", "Sub"},
                         {"coverUrl", FirstSharedMediaId + 40 + e}});
    }
    attributes["elements"] = std::move(entries);
  }
  json element = {{"type", kind}, {"marker", Marker(i)}, {"attributes", std::move(attributes)}};
  // Ten of a scene's 40 elements carry a condition and an event, both on the "score" variable that
  // GenerateRoot declares.
  if (i % 4 == 0) {
    // json::array forces a list even for a single entry, instead of leaving it to how
    // nlohmann-json reads nested braces.
    element["logic"] = {{"conditions", {{"showIf", json::array({{{"var", "score"}, {"operation", ">="}, {"value", "1"}}})}}},
                        {"events", {{"onActivate", json::array({{{"var", "score"}, {"operation", "+="}, {"value", "1"}}})}}}};
  }
  return element;
}

// A root document of `scenes` scenes.
std::string GenerateRoot(int scenes) {
  json media = json::array();
  for (int m = 0; m < SharedMedia; ++m) {
    const int id = FirstSharedMediaId + m;
    if (m < 20) {
      media.push_back(Media(id, "image/png", "2D", Urls("img" + std::to_string(m), {"raw", "fullHD", "thumb"})));
    } else if (m < 30) {
      media.push_back(Media(id, "video/mp4", "2D", Urls("vid" + std::to_string(m), {"raw", "HD", "fullHD"})));
    } else if (m < 40) {
      media.push_back(Media(id, "audio/mpeg", "2D", Urls("snd" + std::to_string(m), {"mp3", "ogg", "wav"})));
    } else {
      media.push_back(Media(id, "image/jpeg", "2D", Urls("cover" + std::to_string(m), {"thumb", "raw", "2k"})));
    }
  }
  json sceneList = json::array();
  json variables = json::array({{{"var", "score"}, {"value", "0"}, {"scope", "persistent"}, {"scopeObjectId", 0}}});
  for (int s = 1; s <= scenes; ++s) {
    media.push_back(Media(s, "video/mp4", s % 2 ? "360" : "3DTB", Urls("scene" + std::to_string(s), {"4k", "fullHD", "HD"})));
    // Integer division rounds down to the chapter. For s = 45 of 50 scenes, 44 / 20 * 20 + 1 gives
    // 41, and the end is cut from 61 to 51, so no link points past the last scene.
    const int chapterStart = (s - 1) / ChapterSize * ChapterSize + 1;
    const int chapterEnd = std::min(chapterStart + ChapterSize, scenes + 1);
    json hotspots = json::array();
    for (int i = 0; i < ElementsPerScene; ++i) hotspots.push_back(Element(s, i, chapterStart, chapterEnd));
    sceneList.push_back({{"sceneId", s},
                         {"title", "Scene " + std::to_string(s)},
                         {"lastUpdate", "2024-12-20T18:30:00+01:00"},
                         {"contentMedia", s},
                         {"spatialAudioMedia", FirstSharedMediaId + 31},
                         {"yaw", s % 360},
                         {"meta", {{"endAction", std::to_string(chapterStart)}, {"volume", "90"}}},
                         {"hotspots", std::move(hotspots)},
                         {"controls", json::array({{{"type", "home"}, {"attr", {{"targetMediaId", chapterStart}}}},
                                                   {{"type", "playPause"}}})}});
    // Every scene has a variable of the same name; only scopeObjectId tells them apart.
    variables.push_back({{"var", "visited"}, {"value", "false"}, {"scope", "scene"}, {"scopeObjectId", s}});
  }
  json root = {{"updated", 1735210800},
               {"loadingStory", json::array({{{"pos", 1}, {"text", "Loading"}, {"duration", 3000}, {"next", -1}}})},
               {"settings", {{"startScene", 1}, {"gazeTime", 1500}, {"enableStreaming", true}}},
               {"variables", std::move(variables)},
               {"media", std::move(media)},
               {"scenes", std::move(sceneList)}};
  return root.dump();
}

// Builds each size once and keeps it, so both benchmarks read the same text and their repeated
// calls do not generate it again. The returned reference stays valid while other sizes are added,
// because a std::map does not move its elements.
const std::string& Document(int scenes) {
  static std::map<int, std::string> documents;
  auto it = documents.find(scenes);
  // The lookup comes first because emplace would evaluate GenerateRoot even for a size already
  // present.
  if (it == documents.end()) it = documents.emplace(scenes, GenerateRoot(scenes)).first;
  return it->second;
}

void BM_Parse(benchmark::State& state) {
  const std::string& text = Document(static_cast<int>(state.range(0)));
  // The parsed tree is a temporary, so freeing it is part of the measured time, as freeing the
  // result is in BM_Convert.
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Convert(benchmark::State& state) {
  const std::string& text = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto result = Orvanta::RootDocumentConverter::ConvertText(text, Orvanta::MediaQualityType::res4k);
    if (!result) state.SkipWithError("the generated document did not convert");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// main finds the results by names such as "BM_Parse/50" and prints them as milliseconds. The sizes
// and the unit here must therefore match its table.
BENCHMARK(BM_Parse)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// Keeps the real time of every benchmark by name (the median when repeated) for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, each single run overwrites the entry of the one before, and the median,
      // reported after them under the same run name, replaces the last.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        realTimeMs[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> realTimeMs;
};

}  // namespace

int main(int argc, char** argv) {
  Engine::Debug::SetSink(nullptr);
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nscenes  bytes      parse ms  convert ms  convert/parse  convert ms per scene\n");
  for (int scenes : {50, 200, 800}) {
    const auto parse = reporter.realTimeMs.find("BM_Parse/" + std::to_string(scenes));
    const auto convert = reporter.realTimeMs.find("BM_Convert/" + std::to_string(scenes));
    // A size left out by a benchmark filter has no entry, and a row needs both times.
    if (parse == reporter.realTimeMs.end() || convert == reporter.realTimeMs.end()) continue;
    // With 200 scenes, a parse time of 20 ms and a conversion time of 50 ms would print a ratio of
    // 2.50 and 0.2500 ms per scene.
    std::printf("%6d  %9zu  %8.2f  %10.2f  %13.2f  %20.4f\n", scenes, Document(scenes).size(), parse->second,
                convert->second, convert->second / parse->second, convert->second / scenes);
  }
  benchmark::Shutdown();
  return 0;
}
