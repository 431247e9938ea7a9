#pragma once
// Information lines on a scene object, for inspection while developing.
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.hpp"

namespace ZemkoLib {

class ObjectInfo : public Engine::Component {
 public:
  // Creates the list on first use (then `clear` has no effect), else empties it when `clear` is set;
  // then appends infos in order.
  void SetInfo(bool clear, const std::vector<std::string>& infos = {});

  // Null until the first SetInfo.
  const std::vector<std::string>* infoList() const { return infoList_ ? &*infoList_ : nullptr; }

 private:
  std::optional<std::vector<std::string>> infoList_;
};

}  // namespace ZemkoLib
