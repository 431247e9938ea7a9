#pragma once
// Helpers of the scene catalogues for sets of cache keys: a pooled set that goes back to its pool
// when it leaves scope, and removal of many keys in one pass (an ordered set shifts its elements on
// every single erase).
#include <utility>

#include "content/MediaSourceUrlStruct.hpp"

namespace Orvanta {

class PooledUrlSet {
 public:
  PooledUrlSet() : set_(MediaSourceUrlStruct::RequestHashSet()) {}
  explicit PooledUrlSet(MediaSourceUrlSet set) : set_(std::move(set)) {}
  ~PooledUrlSet() { MediaSourceUrlStruct::RecycleHashSet(std::move(set_)); }
  PooledUrlSet(const PooledUrlSet&) = delete;
  PooledUrlSet& operator=(const PooledUrlSet&) = delete;

  MediaSourceUrlSet& operator*() { return set_; }
  MediaSourceUrlSet* operator->() { return &set_; }

 private:
  MediaSourceUrlSet set_;
};

// Adds to `into` the keys of `from` that `other` lacks.
inline void AddKeysLackingIn(MediaSourceUrlSet& into, const MediaSourceUrlSet& from, const MediaSourceUrlSet& other) {
  for (const auto& key : from) {
    if (!other.contains(key)) into.insert(key);
  }
}

// Removes from `set` every key that `keys` holds, keeping the order of the rest.
inline void EraseKeys(MediaSourceUrlSet& set, const MediaSourceUrlSet& keys) {
  if (set.empty() || keys.empty()) return;
  PooledUrlSet rest;
  rest->reserve(set.size());
  for (const auto& key : set) {
    if (!keys.contains(key)) rest->insert(key);
  }
  std::swap(set, *rest);
}

}  // namespace Orvanta
