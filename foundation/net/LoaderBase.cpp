/*
 * Keeps the shared load state consistent when a load fails or moves to another context.
 */
#include "foundation/net/LoaderBase.hpp"

#include "engine/Log.hpp"
#include "engine/net/Url.hpp"

namespace ZemkoLib {

LoaderBase::LoaderBase(std::string className, std::string url)
    : url_(std::move(url)), className_(std::move(className)) {
  Engine::Debug::LogFormat("{0} created.\r\nurl={1}", className_, Engine::UrlForLog(url_));
}

// Sets started_ too, so HasError() also holds for a load that fails before it was started.
void LoaderBase::SetError(std::string message) {
  success_ = false;
  started_ = true;
  finished_ = true;
  errorMessage_ = std::move(message);
}

ContextLoaderBase::ContextLoaderBase(std::string className, std::string url, Engine::Component* context)
    : LoaderBase(std::move(className), std::move(url)), context_(context) {}

void ContextLoaderBase::ReplaceContext(Engine::Component* newContext) {
  if (finished_ || newContext == nullptr || newContext == context_.Get()) return;
  context_ = Engine::Ref<Engine::Component>(newContext);
  // The context is already swapped here, so the override restarts its work on the new one.
  if (started_ && isAsync()) ContextReplaced();
}

}  // namespace ZemkoLib
