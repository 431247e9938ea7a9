/*
 * Runs the two video-box hotspots, which rent their parts from the object pool and turn show and
 * open calls into calls on the video box. SetExtraHotspotData has to come first, since
 * Load_Step_Immediate hands the box the key stored there. Showing then loads the video and hiding
 * unloads it, while ActivateContent starts or pauses playback in between. In the mesh family the
 * playback events come back to the hotspot, to swap the play/pause picture and, if the model asks
 * for it, to close the content. Unload gives the rented parts back under the templates they were
 * rented with.
 */
#include "hotspots/videobox/VideoBoxHotspots.hpp"

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/HotspotHelper.hpp"
#include "content/HubSettingModel.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "engine/Log.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "hotspots/ContentBoxTemplates.hpp"
#include "hotspots/ControlSlideBehaviour.hpp"
#include "hotspots/videobox/VideoBoxTemplates.hpp"
#include "hotspots/videobox/VideoBoxViews.hpp"
#include "scenes/elements/ElementTemplates.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

using ZemkoLib::ObjectPoolSystem;

namespace {
// Gives the empty record when there is no data container or no catalogue, so callers need no check
// of their own.
MediaSourceUrlStruct MainUrl(int sourceId, MediaQualityType quality) {
  if (!DataContainer::HasInstance()) return MediaSourceUrlStruct::Empty;
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  return catalogue ? catalogue->GetMediaSourceMainUrl(sourceId, quality) : MediaSourceUrlStruct::Empty;
}

// Hands a rented component back and drops the reference. An empty reference is only reset, so
// Unload need not know which parts were made. The prefab has to be the one the part was retrieved
// with.
template <class T>
void ReturnToPool(Engine::Ref<T>& ref, const Engine::Prefab* prefab) {
  if (T* c = ref.Get()) HotspotHelper::Unload_Universal(c, prefab, c->gameObject());
  ref.Reset();
}
}  // namespace

// ---- mesh ----

int Hotspot_VideoBoxMesh::fastSkipTimeMS() {
  if (DataContainer::HasInstance()) {
    const auto& setting = DataContainer::instance().hubSetting;
    if (setting && setting->videoFastSkipTimeMS > 0) return static_cast<int>(setting->videoFastSkipTimeMS);
  }
  return DEFAULT_FAST_SKIP_MS;
}

// Both the making and the returning of control buttons ask here, so the two agree on the prefab as
// long as controlSlideButtonTemplate does not change between load and unload.
const Engine::Prefab* Hotspot_VideoBoxMesh::ButtonTemplate() const {
  return controlSlideButtonTemplate ? controlSlideButtonTemplate : ElementTemplates::MeshButton();
}

// The model must carry video content, since its source id is read straight away.
void Hotspot_VideoBoxMesh::SetExtraHotspotData(const HotspotData& hotspotModel) {
  videoContent = hotspotModel.videoContent;
  // contentSize serves as both dimensions here; together with the starting distance it decides the
  // quality of the source.
  const MediaQualityType quality = MediaQualityHelperService::GetTargetQuality_Hotspot(
      HotspotType::videoBox, hotspotModel.contentSize, hotspotModel.contentSize, initialDistance());
  videoKey = MainUrl(videoContent->videoSourceId, quality);
}

void Hotspot_VideoBoxMesh::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  // Without a model the size counts as 0, the close button is still made and the end of the video
  // closes nothing.
  const HotspotData* m = model() ? &*model() : nullptr;
  const float width = HotspotHelper::CalculateMeshSize(static_cast<float>(m ? m->contentSize : 0));
  const float h = BoxHeight16x9(width);

  const Engine::Prefab* boxPrefab = videoBoxMeshTemplate ? videoBoxMeshTemplate : VideoBoxTemplates::VideoBoxMesh();
  if (auto* box = ObjectPoolSystem::RetrieveFromPooling<VideoBoxMeshPanel>(boxPrefab, contentParent(), {0, 0, 0}, true)) {
    // A pooled box may hold the state of an earlier hotspot, so it is reset before size, key and
    // sound are set.
    box->ResetValue();
    box->transform()->SetLocalPosition({0, 0, 0});
    box->SetBoxSize(width);
    box->SetVideoKey(videoKey);
    box->SetSpatialize(videoContent ? videoContent->audioSpatialize : true);
    Engine::Ref<Hotspot_VideoBoxMesh> self(this);
    if (auto* playback = box->playback.Get()) {
      playback->videoPlayStatusChangedEvent.SubscribeFor(self, [](Hotspot_VideoBoxMesh* hs) { hs->RefreshVideoStatus(); });
      if (m && m->closeAfterPlay)
        playback->videoPlayFinishedEvent.SubscribeFor(self, [](Hotspot_VideoBoxMesh* hs) { hs->VideoPlayFinished(); });
    }
    videoBox = box;
  }

  const bool showControl = videoContent && videoContent->showControl;
  if (showControl) {
    const Engine::Prefab* stripPrefab = controlSlidePanelTemplate ? controlSlidePanelTemplate : ContentBoxTemplates::ControlSlide();
    // The strip's centre lies one padding and half a strip height below the box's lower edge: with
    // h = 2 that is -1 - 0.16 - 0.32 = -1.48.
    const Engine::Vector3 at{0, -h / 2 - CONTROL_SLIDER_TB_PADDING - CONTROL_SLIDER_HEIGHT / 2, 0};
    if (auto* strip = ObjectPoolSystem::RetrieveFromPooling<ControlSlideBehaviour>(stripPrefab, contentParent(), at, true)) {
      strip->transform()->SetLocalPosition(at);
      strip->SetPanelColor(DefaultMediaAssetContainer::colorDarkShade());
      strip->SetPanelHeight(CONTROL_SLIDER_HEIGHT);
      if (auto* switcher = contentSwitcher.Get()) switcher->AddLookAtUserTransform(strip->transform());
      controlSlidePanel = strip;
    }
    // Fetched here because RefreshVideoStatus needs both pictures as soon as the play/pause button
    // exists.
    playTexture = DefaultMediaAssetContainer::GetTextureByCommand(CommandType::play);
    pauseTexture = DefaultMediaAssetContainer::GetTextureByCommand(CommandType::pause);
  }

  if (!(m && m->hideCloseButton)) {
    float y = -h / 2 - CLOSE_BUTTON_DELTA_Y;
    // The strip takes 0.16 + 0.64 = 0.8 below the box, so the close button moves down by that much
    // to stay beneath it.
    if (showControl) y -= CONTROL_SLIDER_TB_PADDING + CONTROL_SLIDER_HEIGHT;
    const Engine::Prefab* closePrefab = closeButtonTemplate ? closeButtonTemplate : ElementTemplates::MeshButton();
    if (auto* button = HotspotHelper::Load_Step_Immediate_CloseButton(closePrefab, contentParent(), {0, y, 0},
                                                                      {CLOSE_BUTTON_SIZE.x, CLOSE_BUTTON_SIZE.y, 1.f})) {
      Engine::Ref<Hotspot_VideoBoxMesh> self(this);
      button->interactiveConfirmedEvent.SubscribeFor(self, [](Hotspot_VideoBoxMesh* hs) { hs->OnFeatureClose(); });
      if (auto* switcher = contentSwitcher.Get()) switcher->AddLookAtUserTransform(button->transform());
      closeButton = button;
    }
  }
  // The parts are built even without a video; the icon then takes no clicks, and ActivateContent
  // refuses as well.
  if (!hasVideo()) {
    Engine::Debug::LogWarning("Hotspot_VideoBoxMesh.Load_Step_Immediate(): no video to play; the hotspot does not open");
    if (auto* icon = triggerIcon.Get()) icon->SetClickable(false);
  }
}

// Rents one button as a child of the strip and binds its confirm event to the given member
// function. Returns null when there is no strip or the pool gives no button, which the caller has
// to allow for.
InteractiveMeshButton* Hotspot_VideoBoxMesh::MakeControlButton(CommandType command, void (Hotspot_VideoBoxMesh::*action)()) {
  auto* strip = controlSlidePanel.Get();
  if (!strip) return nullptr;
  auto* button = ObjectPoolSystem::RetrieveFromPooling<InteractiveMeshButton>(ButtonTemplate(), strip->transform(), {0, 0, 0}, true);
  if (!button) return nullptr;
  button->ResetValue();
  button->SetSize({CONTROL_SLIDER_ITEM_WIDTH, CONTROL_SLIDER_ITEM_WIDTH});
  button->SetTexture(DefaultMediaAssetContainer::GetTextureByCommand(command));
  Engine::Ref<Hotspot_VideoBoxMesh> self(this);
  button->interactiveConfirmedEvent.SubscribeFor(self, [action](Hotspot_VideoBoxMesh* hs) { (hs->*action)(); });
  return button;
}

// Adds the control buttons one frame after the base step. It relies on Load_Step_Immediate having
// made the strip, which is the parent of each button.
Engine::Task Hotspot_VideoBoxMesh::Load_Step_Async() {
  co_await HotspotElementMeshBase::Load_Step_Async();
  if (!(videoContent && videoContent->showControl)) co_return;
  co_await Engine::NextFrame();
  playPauseButton = MakeControlButton(CommandType::playPause, &Hotspot_VideoBoxMesh::VideoPlayPause);
  fastForwardButton = MakeControlButton(CommandType::fastForward, &Hotspot_VideoBoxMesh::VideoForward);
  fastBackwardButton = MakeControlButton(CommandType::fastBackward, &Hotspot_VideoBoxMesh::VideoBackward);
  if (auto* strip = controlSlidePanel.Get()) {
    // The order of this list, not the order of creation, is the order in which the strip receives
    // the buttons: back, play/pause, forward. Missing buttons are skipped.
    for (InteractiveMeshButton* b : {fastBackwardButton.Get(), playPauseButton.Get(), fastForwardButton.Get()})
      if (b) strip->AddElement(b->gameObject(), CONTROL_SLIDER_ITEM_WIDTH, CONTROL_SLIDER_ITEM_PADDING, CONTROL_SLIDER_ITEM_PADDING);
  }
  // The button was made with the general playPause picture; this replaces it with the one that
  // fits the current state.
  RefreshVideoStatus();
}

// The buttons are children of the strip, so they go back to the pool before it; otherwise the
// strip would be returned with them still attached.
void Hotspot_VideoBoxMesh::Unload() {
  HotspotElementMeshBase::Unload();
  ReturnToPool(videoBox, videoBoxMeshTemplate ? videoBoxMeshTemplate : VideoBoxTemplates::VideoBoxMesh());
  ReturnToPool(closeButton, closeButtonTemplate ? closeButtonTemplate : ElementTemplates::MeshButton());
  ReturnToPool(fastForwardButton, ButtonTemplate());
  ReturnToPool(fastBackwardButton, ButtonTemplate());
  ReturnToPool(playPauseButton, ButtonTemplate());
  ReturnToPool(controlSlidePanel, controlSlidePanelTemplate ? controlSlidePanelTemplate : ContentBoxTemplates::ControlSlide());
}

void Hotspot_VideoBoxMesh::SetShow_Impl(bool show) {
  // Before initialisation there is no box to drive, so only the base class hears of the change.
  // Afterwards the video is loaded or unloaded before the base class acts.
  if (initCalled()) {
    if (auto* box = videoBox.Get()) {
      if (show)
        box->LoadVideo();
      else
        box->UnloadVideo();
    }
  }
  HotspotElementMeshBase::SetShow_Impl(show);
}

void Hotspot_VideoBoxMesh::ActivateContent(bool show, bool immediate) {
  // Covers opening and closing alike, and also guarantees that videoContent is set where the
  // volume is read below.
  if (!hasVideo()) return;
  HotspotElementMeshBase::ActivateContent(show, immediate);
  if (auto* box = videoBox.Get()) {
    box->SetVolume(videoContent->videoVolumePercent);
    box->SetPlayVideo(show);
  }
}

void Hotspot_VideoBoxMesh::VideoForward() {
  if (auto* box = videoBox.Get()) box->SetForward(fastSkipTimeMS());
  RefreshVideoStatus();
}

void Hotspot_VideoBoxMesh::VideoBackward() {
  // The same step as forward with its sign turned: a setting of 3000 gives -3000 ms, and the
  // default gives -5000 ms.
  if (auto* box = videoBox.Get()) box->SetForward(-fastSkipTimeMS());
  RefreshVideoStatus();
}

void Hotspot_VideoBoxMesh::VideoPlayPause() {
  // Toggles on what the box reports at this moment, not on a flag kept here, so it stays right
  // after the video has ended or been paused elsewhere.
  if (auto* box = videoBox.Get()) box->SetPlayVideo(!box->isPlaying());
  RefreshVideoStatus();
}

void Hotspot_VideoBoxMesh::RefreshVideoStatus() {
  auto* button = playPauseButton.Get();
  // There is no button before the async step has run or when the model shows no controls, yet
  // playback events can already arrive.
  if (!button) return;
  button->SetTexture(videoBox && videoBox->isPlaying() ? pauseTexture : playTexture);
}

// Subscribed only when the model sets closeAfterPlay; closes the content with immediate = false.
void Hotspot_VideoBoxMesh::VideoPlayFinished() { ActivateContent(false, false); }

// ---- canvas ----

void Hotspot_VideoBoxUI::SetExtraHotspotData(const HotspotData& hotspotModel) {
  videoContent = hotspotModel.videoContent;
  // The canvas box asks for a fixed quality, regardless of size and distance. videoKey is a plain
  // CacheKey in this class, so the record's url is not kept with it.
  videoKey = MainUrl(videoContent->videoSourceId, MediaQualityType::resHD);
}

void Hotspot_VideoBoxUI::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  const Engine::Prefab* prefab = videoBoxUITemplate ? videoBoxUITemplate : VideoBoxTemplates::VideoBoxUI();
  // The box hangs under the hotspot's own transform when no parent container is set.
  Engine::Transform* parent = parentContainer.Get() ? parentContainer.Get() : transform();
  auto* box = ObjectPoolSystem::RetrieveFromPooling<VideoBoxUIView>(prefab, parent, {0, 0, 0}, true);
  // videoBoxUI then stays empty, which the methods below check before they use it.
  if (!box) return;
  box->ResetValue();
  box->transform()->SetLocalPosition({0, 0, 0});
  const HotspotData* m = model() ? &*model() : nullptr;
  box->SetBoxSize(HotspotHelper::CalculateUISize(m ? m->contentSize : 0));
  // A theme other than Dark or Light keeps the colour the box has after its reset.
  if (m && m->colorTheme == HotspotColorTheme::Dark) box->SetCloseButtonColor(Engine::Color::black());
  if (m && m->colorTheme == HotspotColorTheme::Light) box->SetCloseButtonColor(Engine::Color::white());
  Engine::Ref<Hotspot_VideoBoxUI> self(this);
  box->CloseRequestEvent.SubscribeFor(self, [](Hotspot_VideoBoxUI* hs) { hs->OnFeatureClose(); });
  box->SetShowCloseButton(!(m && m->hideCloseButton));
  if (auto* switcher = contentSwitcher.Get()) switcher->SetContentBox(box->boxRectTransform.Get());
  box->SetVideoKey(videoKey);
  box->SetSpatialize(videoContent ? videoContent->audioSpatialize : true);
  videoBoxUI = box;
}

void Hotspot_VideoBoxUI::Unload() {
  // The base class unloads first, while the box still exists; the box then goes back under the
  // prefab chosen at load.
  HotspotElementUIBase::Unload();
  ReturnToPool(videoBoxUI, videoBoxUITemplate ? videoBoxUITemplate : VideoBoxTemplates::VideoBoxUI());
}

void Hotspot_VideoBoxUI::SetShow_Impl(bool show) {
  if (initCalled()) {
    if (auto* box = videoBoxUI.Get()) {
      if (show)
        box->LoadVideo();
      else
        box->UnloadVideo();
    }
  }
  HotspotElementUIBase::SetShow_Impl(show);
}

// Opening plays and closing pauses; the video itself stays loaded until SetShow_Impl(false)
// unloads it.
void Hotspot_VideoBoxUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (auto* box = videoBoxUI.Get()) box->SetPlayVideo(show);
}

}  // namespace Orvanta
