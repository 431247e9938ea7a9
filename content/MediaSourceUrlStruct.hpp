#pragma once
// The key of one downloadable file of a medium: the downloads and the caches keep files under it.
#include "content/MediaQualityType.hpp"
#include "content/OrderedContainers.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Orvanta {

struct MediaSourceUrlStruct;

struct MediaSourceUrlStructHash {
  std::size_t operator()(const MediaSourceUrlStruct& key) const noexcept;
};

// Url structs in the order they were added.
using MediaSourceUrlSet = OrderedSet<MediaSourceUrlStruct, MediaSourceUrlStructHash>;

struct MediaSourceUrlStruct {
  int id = 0;
  MediaQualityType quality = MediaQualityType::raw;
  std::string url;
  std::string fileName;
  std::int64_t fileSize = 0;  // bytes

  // Stands for a file that does not exist.
  static const MediaSourceUrlStruct Empty;

  bool IsEmpty() const { return id == 0; }
  bool IsUrlValid() const { return !url.empty(); }
  // "id={0}, quality={1}" with the quality's name.
  std::string ToString() const;

  // Two structs name the same file when id, quality and URL are equal; a quality whose URL changed is
  // another file. File name and size are not part of the key.
  bool operator==(const MediaSourceUrlStruct& o) const { return id == o.id && quality == o.quality && url == o.url; }

  // An empty set from a small free list (keeping the storage of sets given back), or a new one.
  static MediaSourceUrlSet RequestHashSet();
  // Clears the set and keeps it for the next request.
  static void RecycleHashSet(MediaSourceUrlSet&& set);
};

}  // namespace Orvanta

template <>
struct std::hash<Orvanta::MediaSourceUrlStruct> : Orvanta::MediaSourceUrlStructHash {};
