#include "ui/widgets/StringUtility.hpp"

namespace Orvanta {

std::map<StringUtility::Key, std::string>& StringUtility::enumStringDict() {
  static auto* dict = new std::map<Key, std::string>();  // kept until exit: names handed out stay valid
  return *dict;
}

}  // namespace Orvanta
