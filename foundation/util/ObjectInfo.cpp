/*
 * Keeps an optional list of text lines that exists only after the first SetInfo and then grows or
 * restarts.
 */
#include "foundation/util/ObjectInfo.hpp"

namespace ZemkoLib {

void ObjectInfo::SetInfo(bool clear, const std::vector<std::string>& infos) {
  if (!infoList_) {
    infoList_.emplace();
  } else if (clear) {
    infoList_->clear();
  }
  infoList_->insert(infoList_->end(), infos.begin(), infos.end());
}

}  // namespace ZemkoLib
