#pragma once
// Insertion-ordered maps and sets for the content model: where the order of a collection is
// observable (files, the order media are met, logs). Their values live in a vector, which (unlike
// the default deque) allocates nothing while empty; the model holds many small collections.
#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Orvanta {

template <class Key, class Value, class Hash = std::hash<Key>>
using OrderedMap = tsl::ordered_map<Key, Value, Hash, std::equal_to<Key>, std::allocator<std::pair<Key, Value>>,
                                    std::vector<std::pair<Key, Value>>>;

template <class Key, class Hash = std::hash<Key>>
using OrderedSet = tsl::ordered_set<Key, Hash, std::equal_to<Key>, std::allocator<Key>, std::vector<Key>>;

}  // namespace Orvanta
