#pragma once
// One scene offered by a rich menu: a pooled view that shows the scene's cover, title, subtitle and
// download size, follows the scene's download state in the catalogue and offers, by that state,
// stream, download, update, cancel, delete and play. The state lives only in the item; the truth is
// the catalogue's, re-read on every binding. The mesh and canvas variants show it.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "appstate/SceneDataManagerBase.hpp"
#include "content/ContentModels.hpp"
#include "content/ErrorCallbackDel.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/pool/IRecyclableGameObject.hpp"

namespace Orvanta {

class MenuItemViewBase : public Engine::Component, public ZemkoLib::IRecyclableObject {
 public:
  enum class MenuMediaItemStatus : std::int32_t {
    NotPrepared = 0,
    NotValid = 1,
    NotDownloaded = 2,
    Downloading = 3,
    Downloaded = 4,
    NeedUpdate = 5,
  };
  using PlayAction = std::function<void(int sceneId, bool streaming)>;

  static constexpr int PLAY_COOLDOWN_FRAMES = 30;
  // Error ids whose user message is also queued for the user.
  static const std::set<int> showErrorCol;

  // The item asks its menu to take it back (its scene was deleted while offline).
  Engine::Event<MenuItemViewBase*> recycleRequestEvent;

  const SceneDataPtr& sceneObj() const { return sceneObj_; }
  const MenuElementItemDataModel& menuItemObj() const { return menuItemObj_; }
  bool isReadyToShow() const { return isReadyToShow_; }
  MenuMediaItemStatus currentStatus() const { return currentStatus_; }
  int totalFileSizeMB() const { return totalFileSizeMB_; }
  bool playActionCooldown() const { return playActionCooldown_; }
  bool downloadWatcherRunning() const { return downloadDetectTask_.IsRunning(); }

  // Back to the state of a fresh copy: watcher stopped, binding and status dropped, no cover load
  // until the next SetView.
  void ResetValue() override;
  // Binds the item to a menu entry and its scene.
  virtual void SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction);
  // The first status decision; also after an online delete.
  void InitializeStatus();

  virtual void OnPlayButtonClicked();
  void OnStreamingButtonClicked() { CallPlay(true); }
  void OnDownloadButtonClicked() { DownloadScene_Start(); }
  void CancelDownloadSceneClicked();
  void DeleteSceneClicked();
  void SetReadyToShow() { isReadyToShow_ = true; }

  ErrorCallbackDel ErrorCallback();
  // The project offers deleting scenes and the app is not in exhibition mode.
  static bool systemShowDelete();

  void OnEnable() override;

 protected:
  virtual void StartLoadItem_RetrieveCover(const MediaSourceUrlStruct& record) = 0;
  virtual void SwitchStatus(MenuMediaItemStatus status);
  virtual void DownloadScene_Start();

 public:
  // The total size in MB (whole MB, at least 1; -1 after a failed size query) and its text.
  virtual void SetFullFileSize(float sizeMB);
  // Shows download progress in percent (0 to 100).
  virtual void SetDownloadProgress(int percent) = 0;

 protected:

  void CallPlay(bool streaming);
  void OutputError(int errorId, const std::string& userMsg, const std::string& techMsg, const std::string& stackTrace);
  // The catalogue's task context: the open scene's interaction manager, else the item.
  Engine::Component* TaskContext();
  // Callbacks of a request made for the current binding; older ones are dropped.
  template <class F>
  auto ForThisBinding(F f) {
    return [self = Engine::Ref<MenuItemViewBase>(this), serial = bindingSerial_, f = std::move(f)](auto&&... args) {
      MenuItemViewBase* item = self.Get();
      if (item && item->bindingSerial_ == serial) f(item, args...);
    };
  }

  // Asks the streamer for the cover; showCover(view) runs on success, and either way the item is
  // ready to show. Without a streamer or a cover record the item is ready at once.
  template <class View, class Streamer, class ShowCover>
  static void RetrieveCover(View* view, Streamer* streamer, const MediaSourceUrlStruct& record, ShowCover showCover) {
    if (!streamer || record.IsEmpty()) {
      view->isReadyToShow_ = true;
      return;
    }
    const Engine::Ref<View> self(view);
    streamer->StartRetrieveImage(
        record, record.fileName,
        [self, showCover] {
          if (View* v = self.Get()) {
            showCover(v);
            v->isReadyToShow_ = true;
          }
        },
        [self](const std::string&) {
          if (View* v = self.Get()) v->isReadyToShow_ = true;
        });
  }

  bool isReadyToShow_ = false;
  int coverImgSourceId_ = 0;
  int totalFileSizeMB_ = 0;
  bool resetView_ = false;

 private:
  void StartLoadItem();
  void RetrieveFullSize_Start();
  void RefreshDownloadStatus();
  Engine::Task DownloadScene_DetectionTask(int sceneId);
  Engine::Task PlayCooldownTask();

  SceneDataPtr sceneObj_;
  MenuElementItemDataModel menuItemObj_;
  MenuMediaItemStatus currentStatus_ = MenuMediaItemStatus::NotPrepared;
  PlayAction playAction_;
  bool playActionCooldown_ = false;
  Engine::TaskHandle downloadDetectTask_;
  std::uint64_t bindingSerial_ = 0;
};

}  // namespace Orvanta
