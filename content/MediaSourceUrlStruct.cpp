#include "content/MediaSourceUrlStruct.hpp"

#include "content/EnumName.hpp"
#include "engine/Format.hpp"
#include "engine/Runtime.hpp"

#include <utility>
#include <vector>

namespace Orvanta {

namespace {
constexpr std::size_t MaxFreeSets = 64;
// Clearing a set costs its bucket count, so a set that grew large is not kept: every later small
// use of it would pay for the large one.
constexpr std::size_t MaxPooledBuckets = 256;

// Owned by the engine runtime as a pool: it outlives the global state that still returns sets to it.
struct FreeSetPool {
  std::vector<MediaSourceUrlSet> sets;
};
std::vector<MediaSourceUrlSet>& FreeSets() {
  return Engine::Runtime::Current().Service<FreeSetPool>(Engine::ServiceStage::Pool).sets;
}
}  // namespace

const MediaSourceUrlStruct MediaSourceUrlStruct::Empty{};

std::size_t MediaSourceUrlStructHash::operator()(const MediaSourceUrlStruct& key) const noexcept {
  std::size_t h = std::hash<int>{}(key.id);
  h = h * 31 + static_cast<std::size_t>(key.quality);
  return h ^ (std::hash<std::string>{}(key.url) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

std::string MediaSourceUrlStruct::ToString() const { return Engine::Format("id={0}, quality={1}", id, EnumName(quality)); }

MediaSourceUrlSet MediaSourceUrlStruct::RequestHashSet() {
  auto& sets = FreeSets();
  if (sets.empty()) return {};
  MediaSourceUrlSet set = std::move(sets.back());
  sets.pop_back();
  return set;
}

void MediaSourceUrlStruct::RecycleHashSet(MediaSourceUrlSet&& set) {
  auto& sets = FreeSets();
  if (sets.size() >= MaxFreeSets || set.bucket_count() > MaxPooledBuckets) return;
  set.clear();
  sets.push_back(std::move(set));
}

}  // namespace Orvanta
