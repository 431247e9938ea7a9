#pragma once
// The prepare screen's question before a large download: download or stream (streaming offered),
// or a notice with a single "OK" (download only). It shows the size still to download.
#include <functional>
#include <string>

#include "engine/Event.hpp"
#include "ui/DialogBase.hpp"

namespace Orvanta {

class DownloadDialogScript : public DialogBase {
 public:
  // true: download, false: stream.
  using ClickAction = std::function<void(bool agree)>;

  Engine::Ref<Engine::UI::Image> dialogBackground;
  Engine::Ref<Engine::UI::Text> mainQuestionText;
  Engine::Ref<Engine::UI::Text> fileSizeShowText;
  Engine::Ref<RayInputReaction> buttonDownload;
  Engine::Ref<RayInputReaction> buttonStream;
  Engine::Ref<Engine::UI::Text> buttonDownloadText;
  Engine::Ref<Engine::UI::Text> buttonStreamText;
  std::string downloadFileSizeStr;
  bool enableStream = false;
  ClickAction onClickAction;

  // The template the prepare screen asks with (registered on first use).
  static const Engine::Prefab* DefaultTemplate();
  // A shown dialog for the size in MB (negative while not yet known).
  static DownloadDialogScript* CreateDialog(const Engine::Prefab* dialogTemplate, bool enableStream,
                                            float downloadFileSize, ClickAction clickAction, Engine::Transform* parent);

  void SetFileSize(float downloadFileSize);
  void Answer(bool agree);

  void ResetValue() override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::Task Calculating();

  Engine::TaskHandle calculatingTask_;
  Engine::EventToken downloadToken_ = 0;
  Engine::EventToken streamToken_ = 0;
};

}  // namespace Orvanta
