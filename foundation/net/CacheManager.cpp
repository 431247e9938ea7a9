#include "foundation/net/CacheManager.hpp"

#include "foundation/net/CacheProcessorBaseDefault.hpp"

namespace ZemkoLib {

namespace {
std::shared_ptr<CacheProcessorBase>& Current() {
  static std::shared_ptr<CacheProcessorBase> processor;
  return processor;
}
}  // namespace

void CacheManager::SetCacheProcessor(std::shared_ptr<CacheProcessorBase> newProcessor) {
  // The previous processor goes only after the downloads are stopped: a cancelled download must
  // not find it half torn down.
  std::shared_ptr<CacheProcessorBase> previous = std::exchange(Current(), std::move(newProcessor));
  FileDownloader::StopAllDownload();
}

void CacheManager::SetDefaultCacheProcessor() { SetCacheProcessor(std::make_shared<CacheProcessorBaseDefault>()); }

std::shared_ptr<CacheProcessorBase> CacheManager::cacheProcessor() {
  if (!Current()) SetDefaultCacheProcessor();
  return Current();
}

}  // namespace ZemkoLib
