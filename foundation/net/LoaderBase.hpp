#pragma once
// The state of one load (URL, started, finished, success, error message) shared by every loader and
// download, and the base of loaders whose per-frame work runs as a task on a context component.
#include <string>
#include <string_view>

#include "engine/Object.hpp"

namespace ZemkoLib {

class LoaderBase {
 public:
  LoaderBase(const LoaderBase&) = delete;
  LoaderBase& operator=(const LoaderBase&) = delete;
  virtual ~LoaderBase() = default;

  // The source: a URL, a local file URL, a resource path or an asset name.
  const std::string& url() const { return url_; }
  bool started() const { return started_; }
  bool finished() const { return finished_; }
  bool success() const { return success_; }
  // Why the load failed; empty otherwise.
  const std::string& errorMessage() const { return errorMessage_; }
  // Started, finished and not successful.
  bool HasError() const { return started_ && finished_ && !success_; }
  // The loader's class name, as its log lines and error messages show it.
  const std::string& className() const { return className_; }

  virtual bool isAsync() const = 0;
  virtual void SetIsAsync(bool value) = 0;
  virtual void CancelLoad() = 0;
  virtual void StartLoad() = 0;
  virtual void LoadFinished() = 0;

 protected:
  // Logs "<className> created." with the URL.
  LoaderBase(std::string className, std::string url);

  // Finished and started without success, with the reason.
  void SetError(std::string message);

  std::string url_;
  bool started_ = false;
  bool finished_ = false;
  bool success_ = false;
  std::string errorMessage_;

 private:
  std::string className_;
};

class ContextLoaderBase : public LoaderBase {
 public:
  // The component on which the loader's per-frame tasks run; null once it is gone.
  Engine::Component* context() const { return context_.Get(); }

  // Moves the loader's per-frame work to another component. Nothing happens once the loader has
  // finished, for a null context or for the current one.
  void ReplaceContext(Engine::Component* newContext);

 protected:
  ContextLoaderBase(std::string className, std::string url, Engine::Component* context);

  // Restarts the per-frame work on the new context (called only while an asynchronous load runs).
  virtual void ContextReplaced() = 0;

  Engine::Ref<Engine::Component> context_;
};

}  // namespace ZemkoLib
