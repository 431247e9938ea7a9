#pragma once
// Names of enumeration values, cached: the same string object for a value on every call.
//
//   const std::string& name = StringUtility::GetEnumString(Quality::resHD);   // "resHD"
//
// The names are those declared with ORV_JSON_ENUM; a value without one is named by its number.
#include <cstdint>
#include <map>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/json/Json.hpp"

namespace Orvanta {

class StringUtility {
 public:
  template <class E>
  static const std::string& GetEnumString(E en) {
    static_assert(std::is_enum_v<E>, "GetEnumString names enumeration values");
    const Key key{std::type_index(typeid(E)), static_cast<std::int64_t>(en)};
    auto& dict = enumStringDict();
    auto it = dict.find(key);
    if (it == dict.end()) it = dict.emplace(key, NameOf(en)).first;
    return it->second;
  }

 private:
  using Key = std::pair<std::type_index, std::int64_t>;
  static std::map<Key, std::string>& enumStringDict();

  template <class E>
  static std::string NameOf(E en) {
    if constexpr (Engine::Json::detail::MappedEnum<E>) {
      if (auto name = Engine::Json::EnumValueName(en)) return std::string(*name);
    }
    return std::to_string(static_cast<std::int64_t>(en));
  }
};

}  // namespace Orvanta
