#pragma once
// The interaction elements of a media scene, as the scene's life cycle drives them: the scene
// creates a manager when it has element models, hands it the models and its clock, lets it create
// and preload the elements, waits until they are loaded, starts showing them once the scene is
// open and clears them when it closes.
//
// The manager is the interaction timeline of scenes/elements (MIManager); a test may install its
// own factory (SceneElements::createManager).
#include <functional>
#include <vector>

#include "content/MediaInteractionDataModel.hpp"
#include "engine/Object.hpp"

namespace Orvanta {

class TimeRef;

class MediaInteractionManagerBase : public Engine::Component {
 public:
  enum class ProcessorType { still = 0, simpleTimer = 1, advancedTimer = 2 };
  virtual void InitProcessor(ProcessorType type, TimeRef* clock) {}
  virtual void SetMIData(const std::vector<MediaInteractionDataModel>& models) {}
  virtual void CreateMIElements() {}
  virtual void LoadMIElements() {}
  virtual void ClearMIElements() {}
  virtual bool isAllMILoaded() const { return true; }
  virtual void StartShowMediaInteraction() {}
};

// The interaction timeline's manager on a new object, and the watermark's element models
// (scenes/elements/MIManager.cpp).
MediaInteractionManagerBase* CreateInteractionManager();
std::vector<MediaInteractionDataModel> InteractionWatermarkModels();

struct SceneElements {
  // Creates the manager of a scene (on a new object); the default makes the timeline's.
  static inline std::function<MediaInteractionManagerBase*()> createManager;
  // The watermark's element models added when the project shows a watermark.
  static inline std::function<std::vector<MediaInteractionDataModel>()> watermarkModels = InteractionWatermarkModels;

  static MediaInteractionManagerBase* CreateManager() {
    if (createManager) return createManager();
    return CreateInteractionManager();
  }
};

}  // namespace Orvanta
