/*
 * Gives the JSON tests plain structs and enumerations, each registered right after its definition
 * by a macro that lists the fields or values to map. Root holds Scenes and a Scene holds a Media
 * and Markers, so one document can reach several levels deep, while Catalogue gathers the
 * container, pointer and number types. The initial values matter as much as the types, because
 * tests check what a missing or null member leaves behind.
 */
#pragma once
// Small models shared by the JSON mapping tests.
#include "engine/json/Json.hpp"

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace JsonTest {

// Tests also read these values as the numbers 0 to 3, so inserting a value in the middle shifts
// the later ones.
enum class Quality { raw, resHD, resFullHD, res4k };
ORV_JSON_ENUM(Quality, raw, resHD, resFullHD, res4k)

// A value name that is a C++ keyword.
enum class MenuTemplate { default_ = 0 };
ORV_JSON_ENUM_EX(MenuTemplate, ORV_JE_NAMED(default_, "default"))

struct Media {
  int id = 0;
  std::string name;
  Quality quality = Quality::raw;
  bool operator==(const Media&) const = default;
};
ORV_JSON_OBJECT(Media, id, name, quality)

// Construction values that differ from the types' zero values.
struct Settings {
  int resetTimer = 5000;
  bool enableStreaming = true;
  float skipTime = 2.5f;
  std::string profile = "cardboard";
  Quality quality = Quality::resHD;
};
ORV_JSON_OBJECT(Settings, resetTimer, enableStreaming, skipTime, profile, quality)

struct Marker {
  std::string label;
  int icon = 7;
  int volume = 100;
  int gaze = 2000;
  std::optional<int> priority = 3;
  std::optional<int> layer = 4;
  std::shared_ptr<Media> media = std::make_shared<Media>();
  Engine::Json::Value extra = "kept";
};
// The null rules differ by field: null is an error for volume, puts 2000 back into gaze, and
// leaves layer alone although it is optional.
ORV_JSON_OBJECT_EX(Marker, ORV_JF_NAMED(label, "caption"), ORV_JF(icon), ORV_JF_NULL_ERROR(volume),
                   ORV_JF_NULL_RESETS(gaze), ORV_JF(priority), ORV_JF_NULL_KEEPS(layer), ORV_JF(media),
                   ORV_JF(extra))

struct Scene {
  int sceneId = 0;
  Media media;
  std::vector<Marker> markers;
  std::map<std::string, std::string> meta;
};
// A scene without markers fails to read, so documents about other members still carry an empty
// markers array.
ORV_JSON_OBJECT_EX(Scene, ORV_JF(sceneId), ORV_JF(media), ORV_JF_REQUIRED(markers), ORV_JF(meta))

struct Root {
  long long updated = 0;
  std::vector<Scene> scenes;
};
ORV_JSON_OBJECT_EX(Root, ORV_JF(updated), ORV_JF_REQUIRED(scenes))

// Every container and nullable kind, for round trips.
struct Catalogue {
  std::vector<Media> mediaList;
  std::map<int, std::set<Quality>> required;
  std::unordered_map<std::string, int> counts;
  tsl::ordered_map<Quality, std::string> urls;
  tsl::ordered_set<int> linked;
  std::map<long long, Media> byId;
  std::optional<Media> featured;
  std::optional<std::string> note;
  std::shared_ptr<Settings> settings;
  std::unique_ptr<Media> spare;
  std::vector<std::vector<float>> grid;
  std::vector<bool> flags;
  Engine::Json::Value raw;
  Engine::Vector2 size{0, 0};
  Engine::Vector3 position{0, 0, 0};
  Engine::Quaternion rotation{1, 0, 0, 0};
  Engine::Color tint = Engine::Color::white();
  MenuTemplate menu = MenuTemplate::default_;
  unsigned char level = 0;
  std::uint64_t bytes = 0;
  double ratio = 0;
};
ORV_JSON_OBJECT(Catalogue, mediaList, required, counts, urls, linked, byId, featured, note, settings, spare, grid,
                flags, raw, size, position, rotation, tint, menu, level, bytes, ratio)

}  // namespace JsonTest
