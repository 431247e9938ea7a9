#pragma once
// The interaction elements of a media scene, as the scene's life cycle drives them: the scene
// creates a manager when it has element models, hands it the models and its clock, lets it create
// and preload the elements, waits until they are loaded, starts showing them once the scene is
// open and clears them when it closes.
//
// Until the interaction timeline is built the factory makes an empty manager: no elements, always
// loaded. The timeline installs its own factory (SceneElements::createManager).
#include <functional>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class TimeRef;

class MediaInteractionManagerBase : public Engine::Component {
 public:
  enum class ProcessorType { still, simpleTimer };
  virtual void InitProcessor(ProcessorType type, TimeRef* clock) {}
  virtual void SetMIData(const std::vector<MediaInteractionDataModel>& models) {}
  virtual void CreateMIElements() {}
  virtual void LoadMIElements() {}
  virtual void ClearMIElements() {}
  virtual bool isAllMILoaded() const { return true; }
  virtual void StartShowMediaInteraction() {}
};

struct SceneElements {
  // Creates the manager of a scene (on a new object); the default makes an empty one.
  static inline std::function<MediaInteractionManagerBase*()> createManager;
  // The watermark's element models added when the project shows a watermark.
  static inline std::function<std::vector<MediaInteractionDataModel>()> watermarkModels;

  static MediaInteractionManagerBase* CreateManager() {
    if (createManager) return createManager();
    return Engine::GameObject::Create("SceneMediaInteractive")->AddComponent<MediaInteractionManagerBase>();
  }
};

}  // namespace Orvanta
