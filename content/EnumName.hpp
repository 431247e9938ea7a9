#pragma once
// The value name of a JSON-mapped enumeration, as files and logs show it.
#include "engine/json/Json.hpp"

#include <string>
#include <type_traits>

namespace Orvanta {

// The name declared with ORV_JSON_ENUM, or the number for a value without a name.
template <class E>
  requires std::is_enum_v<E>
std::string EnumName(E value) {
  if (const std::string_view* name = Engine::Json::detail::EnumInfo<E>::NameOf(value)) return std::string(*name);
  return std::to_string(static_cast<long long>(value));
}

}  // namespace Orvanta
