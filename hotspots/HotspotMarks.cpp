/*
 * Implements three kinds of content, text box, image box and audio mark, each as a mesh and a
 * canvas variant on top of its marker family. The immediate step builds the marker and then takes
 * the kind's parts from the pool; the asynchronous step waits for pictures and sound. A trigger or
 * close request leads to ActivateContent, which runs the family's protocol and switch and then
 * switches the audio point, so the sound follows the content. The audio marks have no box: OnFrame
 * scales their icon with the strength of the playing clip. Unload lets the family clean up first
 * and then returns the kind's own parts.
 */
#include "hotspots/HotspotMarks.hpp"

#include <memory>

#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/HotspotHelper.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "hotspots/HotspotPool.hpp"
#include "hotspots/ImageBoxes.hpp"
#include "hotspots/TextBoxes.hpp"
#include "scenes/elements/AudioPointController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

namespace {

// Colours of the canvas text box per colour theme.
constexpr Engine::Color kLightBackground{1, 1, 1, 0.95f};
// Both backgrounds have an alpha of 0.95, so a little of the scene shows through the box.
constexpr Engine::Color kDarkBackground{0, 0, 0, 0.95f};
constexpr Engine::Color kBlack{0, 0, 0, 1};
constexpr Engine::Color kWhite{1, 1, 1, 1};

// A missing model, an id of 0 and a negative id all count as no audio.
bool HasAudio(const std::optional<HotspotData>& model) { return model && model->audioContent.audioSourceId > 0; }

// The close-button colour of a canvas view by the colour theme.
Engine::Color CloseColorFor(HotspotColorTheme theme) { return theme == HotspotColorTheme::Dark ? kBlack : kWhite; }

// The mesh family's close button: below the content, its confirmation closes, it turns to the user.
InteractiveMeshButton* MakeMeshCloseButton(HotspotElementMeshBase& hotspot, const Engine::Prefab* closeButtonTemplate,
                                           Engine::Vector3 position) {
  const Engine::Vector2 size = HotspotElementMeshBase::CLOSE_BUTTON_SIZE;
  // Under the content parent the button scales with the content, where there is a content area.
  // The third size component is a filler that the helper does not read.
  InteractiveMeshButton* button = HotspotHelper::Load_Step_Immediate_CloseButton(
      closeButtonTemplate, hotspot.contentParent(), position, {size.x, size.y, 0});
  if (!button) return nullptr;
  button->interactiveConfirmedEvent.SubscribeFor(Engine::Ref<HotspotElementBase>(&hotspot),
                                                 [](HotspotElementBase* h) { h->OnFeatureClose(); });
  // The turning happens within the switch's updates, so without a switch the button keeps its
  // orientation. The family's Unload clears this entry again.
  if (HotspotMeshOnOffAnimation* switcher = hotspot.contentSwitcher.Get())
    switcher->AddLookAtUserTransform(button->transform());
  return button;
}

// A canvas view's close request closes the content; the view is the switch's content box.
void ConnectCanvasBox(HotspotElementUIBase& hotspot, BaseBoxUIView& view) {
  view.CloseRequestEvent.SubscribeFor(Engine::Ref<HotspotElementBase>(&hotspot),
                                      [](HotspotElementBase* h) { h->OnFeatureClose(); });
  // Without a model the close button is shown.
  view.SetShowCloseButton(!(hotspot.model() && hotspot.model()->hideCloseButton));
  // SetContentBox applies the switch's current value, so the fresh view takes on the matching
  // scale and alpha immediately.
  if (HotspotOnOffAnimation* switcher = hotspot.contentSwitcher.Get())
    switcher->SetContentBox(view.gameObject()->transformAs<Engine::RectTransform>());
}

// The canvas family's audio point: under the container, reset, at the origin, measuring strength.
AudioPointController* MakeCanvasAudioPoint(HotspotElementUIBase& hotspot, const Engine::Prefab* audioPointTemplate) {
  AudioPointController* point = TakeFromPool<AudioPointController>(audioPointTemplate, hotspot.parentContainer.Get());
  // The audio marks need the measurement, as their pulse reads GetAudioStrength.
  if (point) point->SetCheckStrength(true);
  return point;
}

// Loads the clip into the audio point and waits until it reports the load finished.
Engine::Task CanvasContentAudioTask(Engine::Ref<AudioPointController> point, AudioContentModel content) {
  // Both parameters are copies held by the coroutine, so they outlast the caller's model. A null
  // or destroyed point ends the wait instead of blocking the load.
  if (AudioPointController* p = point.Get()) p->LoadAudio(content);
  co_await Engine::WaitUntil([point] {
    AudioPointController* p = point.Get();
    return !p || p->IsAudioLoadFinished();
  });
}

// The marker icon cannot be clicked (the kinds that have nothing to open).
void MakeUnclickable(InteractiveTriggerBase* trigger) {
  if (trigger) trigger->SetClickable(false);
}

}  // namespace

// Strength 0 maps to minScale and 4 to maxScale. Both audio marks use this, so their pulses share
// one range.
float AudioMarkTargetScale(float strength) {
  return ZemkoLib::MethodExtend::Mapping(strength, 0.f, 4.f, Hotspot_AudioMarkMesh::minScale,
                                         Hotspot_AudioMarkMesh::maxScale);
}

// ---- text box, mesh --------------------------------------------------------------------------

void Hotspot_TextBoxMesh::Load_Step_Immediate() {
  // The box comes before the close button, whose position is taken from the box's height. The
  // audio point is made only when there is a clip, and the later steps take its presence as the
  // test for one.
  HotspotElementMeshBase::Load_Step_Immediate();
  Load_Step_Immediate_TextBox();
  if (model() && !model()->hideCloseButton) Load_Step_Immediate_CloseButton();
  if (HasAudio(model()))
    audioPoint = HotspotHelper::Load_Step_Immediate_AudioPoint(audioPointTemplate, parentContainer.Get(), true);
}

// Without a model the box is still held, so that Unload can return it, but it gets no text, size
// or colours.
void Hotspot_TextBoxMesh::Load_Step_Immediate_TextBox() {
  TextBoxMeshPanel* box = TakeFromPool<TextBoxMeshPanel>(textBoxTemplate, contentParent());
  textBox = box;
  if (!box || !model()) return;
  const HotspotData& data = *model();
  if (data.textTitle.empty()) box->SetEnableTitle(false);
  box->SetText(data.textTitle, data.textContent);
  box->SetBoxSize(HotspotHelper::CalculateMeshSize(static_cast<float>(data.contentSize)));
  box->SetBackgroundColor(DefaultMediaAssetContainer::colorDarkShade());
  box->SetTitleTextColor(DefaultMediaAssetContainer::colorLightShade());
  box->SetContentTextColor(DefaultMediaAssetContainer::colorLightShade());
}

// A box 4 units high puts the button at y = -2 - 0.48 = -2.48, below the lower edge. Without a box
// the height counts as 0 and y is -0.48.
void Hotspot_TextBoxMesh::Load_Step_Immediate_CloseButton() {
  const TextBoxMeshPanel* box = textBox.Get();
  const float h = box ? box->GetBoxSize().y : 0.f;
  closeButton = MakeMeshCloseButton(*this, closeButtonTemplate, {0, -h * 0.5f - CLOSE_BUTTON_DELTA_Y, 0});
}

Engine::Task Hotspot_TextBoxMesh::Load_Step_Async() { return LoadContentTask(); }

// The marker is finished before the clip starts loading, so this step ends only when both are
// done.
Engine::Task Hotspot_TextBoxMesh::LoadContentTask() {
  co_await HotspotElementMeshBase::Load_Step_Async();
  if (AudioPointController* point = audioPoint.Get())
    co_await HotspotHelper::Load_Step_Async_ContentAudio(point, model()->audioContent);
}

// The sound is switched after the family's protocol, so the content being replaced has been told
// to close before this clip starts.
void Hotspot_TextBoxMesh::ActivateContent(bool show, bool immediate) {
  HotspotElementMeshBase::ActivateContent(show, immediate);
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

// The family goes first: it clears the switch's look-at list, which still names the close button,
// before that button is pooled.
void Hotspot_TextBoxMesh::Unload() {
  HotspotElementMeshBase::Unload();
  Unload_TextBox();
}

void Hotspot_TextBoxMesh::Unload_TextBox() {
  GiveBackToPool(textBox, textBoxTemplate);
  GiveBackToPool(closeButton, closeButtonTemplate);
  GiveBackToPool(audioPoint, audioPointTemplate);
}

// ---- text box, canvas ------------------------------------------------------------------------

void Hotspot_TextBoxUI::Load_Step_Immediate() {
  // The canvas view brings its own close button, so unlike the mesh variant there is no separate
  // button to place.
  HotspotElementUIBase::Load_Step_Immediate();
  Load_Step_Immediate_TextBox();
  if (HasAudio(model())) Load_Step_Immediate_AudioPoint();
}

void Hotspot_TextBoxUI::Load_Step_Immediate_TextBox() {
  TextBoxUIView* view = TakeFromPool<TextBoxUIView>(textBoxUITemplate, parentContainer.Get());
  textBoxUI = view;
  // Without a model the view stays unconnected: it has no text, no handler for close requests and
  // no place in the switch.
  if (!view || !model()) return;
  const HotspotData& data = *model();
  if (data.textTitle.empty()) view->SetEnableTitle(false);
  view->SetText(data.textTitle, data.textContent);
  // The mesh variant passes the same contentSize through CalculateMeshSize; here it needs the
  // canvas conversion.
  view->SetBoxSize(HotspotHelper::CalculateUISize(data.contentSize));
  const bool dark = data.colorTheme == HotspotColorTheme::Dark;
  // Only Dark and Light repaint the view; with another theme it keeps its colours. Dark means a
  // black background with white text, Light the reverse.
  if (data.colorTheme == HotspotColorTheme::Dark || data.colorTheme == HotspotColorTheme::Light) {
    view->SetBackgroundColor(dark ? kDarkBackground : kLightBackground);
    view->SetTitleTextColor(dark ? kWhite : kBlack);
    view->SetContentTextColor(dark ? kWhite : kBlack);
    view->SetCloseButtonColor(CloseColorFor(data.colorTheme));
  }
  ConnectCanvasBox(*this, *view);
}

void Hotspot_TextBoxUI::Load_Step_Immediate_AudioPoint() { audioPoint = MakeCanvasAudioPoint(*this, audioPointTemplate); }

Engine::Task Hotspot_TextBoxUI::Load_Step_Async() { return LoadContentTask(); }

// The audio point doubles as the flag for a clip, since it is made only when HasAudio held in the
// immediate step.
Engine::Task Hotspot_TextBoxUI::LoadContentTask() {
  co_await HotspotElementUIBase::Load_Step_Async();
  if (audioPoint) co_await CanvasContentAudioTask(audioPoint, model()->audioContent);
}

void Hotspot_TextBoxUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

void Hotspot_TextBoxUI::Unload() {
  HotspotElementUIBase::Unload();
  Unload_TextBox();
  Unload_AudioPoint();
}

void Hotspot_TextBoxUI::Unload_TextBox() { GiveBackToPool(textBoxUI, textBoxUITemplate); }
void Hotspot_TextBoxUI::Unload_AudioPoint() { GiveBackToPool(audioPoint, audioPointTemplate); }

// ---- image box, mesh -------------------------------------------------------------------------

void Hotspot_ImageBoxMesh::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  // With no picture there is nothing to open: the marker stays but cannot be clicked, and no box,
  // close button or audio point is taken. LoadContentTask and ActivateContent test the same
  // condition, and the three tests have to agree.
  if (!model() || model()->imgSourceId == 0) {
    MakeUnclickable(triggerIcon.Get());
    return;
  }
  Load_Step_Immediate_ImageBox();
  if (!model()->hideCloseButton) Load_Step_Immediate_CloseButton();
  if (HasAudio(model()))
    audioPoint = HotspotHelper::Load_Step_Immediate_AudioPoint(audioPointTemplate, parentContainer.Get(), true);
}

// Reads the model without a test, because the caller has already checked it.
void Hotspot_ImageBoxMesh::Load_Step_Immediate_ImageBox() {
  auto* box = ZemkoLib::ObjectPoolSystem::RetrieveFromPooling<ImageBoxMeshSimple>(imageBoxTemplate, contentParent(),
                                                                                 {0, 0, 0}, true);
  imageBox = box;
  if (!box) return;
  // A pooled box can still hold the picture of its last hotspot, so it is cleared before the new
  // one is streamed.
  if (ZemkoLib::StreamerMeshImage* streamer = box->imageStreamer.Get()) streamer->ClearContent();
  box->transform()->SetLocalPosition({0, 0, 0});
  // This size is provisional: SetSizeForTexture adjusts the box after the download.
  box->SetSize(HotspotHelper::CalculateMeshSize(static_cast<float>(model()->contentSize)));
}

void Hotspot_ImageBoxMesh::Load_Step_Immediate_CloseButton() {
  // The button is made at the origin and then placed by the method that runs again once the
  // picture has changed the box.
  closeButton = MakeMeshCloseButton(*this, closeButtonTemplate, {0, 0, 0});
  ResetCloseButtonPosition();
}

// Does nothing when the model hides the button or either part is missing. A box 3 units high gives
// y = -1.5 - 0.48 = -1.98.
void Hotspot_ImageBoxMesh::ResetCloseButtonPosition() {
  if (model() && model()->hideCloseButton) return;
  InteractiveMeshButton* button = closeButton.Get();
  const ImageBoxMeshSimple* box = imageBox.Get();
  if (!button || !box) return;
  button->transform()->SetLocalPosition({0, -box->GetSize().y * 0.5f - CLOSE_BUTTON_DELTA_Y, 0});
}

Engine::Task Hotspot_ImageBoxMesh::Load_Step_Async() { return LoadContentTask(); }

// Marker, picture and sound load one after the other, so a slow picture holds back the clip.
// Without a picture only the marker is loaded.
Engine::Task Hotspot_ImageBoxMesh::LoadContentTask() {
  co_await HotspotElementMeshBase::Load_Step_Async();
  if (!model() || model()->imgSourceId == 0) co_return;
  co_await Load_Step_Async_ContentImage();
  if (AudioPointController* point = audioPoint.Get())
    co_await HotspotHelper::Load_Step_Async_ContentAudio(point, model()->audioContent);
}

// Ends on success, on failure or when the box is destroyed, so a failed download does not keep the
// rest of the load waiting.
Engine::Task Hotspot_ImageBoxMesh::Load_Step_Async_ContentImage() {
  auto loaded = std::make_shared<bool>(false);
  const HotspotData& data = *model();
  // The quality depends on content size and distance here, whereas the canvas variant asks for a
  // fixed one.
  const MediaQualityType quality = MediaQualityHelperService::GetTargetQuality_Hotspot(
      HotspotType::imageBox, data.contentSize, data.contentSize, initialDistance());
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  const MediaSourceUrlStruct record =
      catalogue ? catalogue->GetMediaSourceMainUrl(data.imgSourceId, quality) : MediaSourceUrlStruct::Empty;
  ImageBoxMeshSimple* box = imageBox.Get();
  if (!box) co_return;
  // The failure handler wraps this same callable, so both outcomes end the wait. ForThisUse ties
  // the answer to the hotspot's present use.
  auto done = ForThisUse([loaded] { *loaded = true; });
  box->StreamImageFromUrl(record, record.fileName, done, [done](const std::string&) mutable { done(); },
                          downloadContext());
  const Engine::Ref<ImageBoxMeshSimple> boxRef(box);
  co_await Engine::WaitUntil([loaded, boxRef] { return *loaded || !boxRef.Get(); });
  // The box is read from the member again, because Unload may have emptied it during the wait. The
  // close button follows the resizing, as its position depends on the new height. This also runs
  // after a failed download.
  if (ImageBoxMeshSimple* shown = imageBox.Get()) {
    shown->SetSizeForTexture(false);
    ResetCloseButtonPosition();
  }
}

// The cursor area is a separate trigger that MakeUnclickable does not reach, and autoplay can open
// content too. The test stands before the protocol, so a hotspot without a picture neither closes
// another content nor pauses the video.
void Hotspot_ImageBoxMesh::ActivateContent(bool show, bool immediate) {
  if (!model() || model()->imgSourceId == 0) return;
  HotspotElementMeshBase::ActivateContent(show, immediate);
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

void Hotspot_ImageBoxMesh::Unload() {
  HotspotElementMeshBase::Unload();
  Unload_ImageBox();
}

void Hotspot_ImageBoxMesh::Unload_ImageBox() {
  GiveBackToPool(imageBox, imageBoxTemplate);
  GiveBackToPool(closeButton, closeButtonTemplate);
  GiveBackToPool(audioPoint, audioPointTemplate);
}

// ---- image box, canvas -----------------------------------------------------------------------

void Hotspot_ImageBoxUI::Load_Step_Immediate() {
  // Unlike the mesh variant, this one builds its box and stays clickable even without a picture.
  HotspotElementUIBase::Load_Step_Immediate();
  Load_Step_Immediate_ImageBox();
  if (HasAudio(model())) Load_Step_Immediate_AudioPoint();
}

void Hotspot_ImageBoxUI::Load_Step_Immediate_ImageBox() {
  ImageBoxUIView* view = TakeFromPool<ImageBoxUIView>(imageBoxUITemplate, parentContainer.Get());
  imageBoxUI = view;
  if (!view) return;
  // A default record replaces a missing model, so the size, the colour and the close handler are
  // set in either case.
  const HotspotData data = model().value_or(HotspotData{});
  view->SetBoxSize(HotspotHelper::CalculateUISize(data.contentSize));
  view->SetCloseButtonColor(CloseColorFor(data.colorTheme));
  ConnectCanvasBox(*this, *view);
}

void Hotspot_ImageBoxUI::Load_Step_Immediate_AudioPoint() { audioPoint = MakeCanvasAudioPoint(*this, audioPointTemplate); }

Engine::Task Hotspot_ImageBoxUI::Load_Step_Async() { return LoadContentTask(); }

// The picture step runs without a test of the source id, and the clip starts loading only after it
// has ended.
Engine::Task Hotspot_ImageBoxUI::LoadContentTask() {
  co_await HotspotElementUIBase::Load_Step_Async();
  co_await Load_Step_Async_ContentImage();
  if (audioPoint) co_await CanvasContentAudioTask(audioPoint, model()->audioContent);
}

Engine::Task Hotspot_ImageBoxUI::Load_Step_Async_ContentImage() {
  auto loaded = std::make_shared<bool>(false);
  // Id and width are taken before the download, so the callback does not have to read a model that
  // may have changed by then.
  const int imgSourceId = model() ? model()->imgSourceId : 0;
  const int width = HotspotHelper::CalculateUISize(model() ? model()->contentSize : 0);
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  const MediaSourceUrlStruct record = catalogue ? catalogue->GetMediaSourceMainUrl(imgSourceId, MediaQualityType::resFullHD)
                                                : MediaSourceUrlStruct::Empty;
  ImageBoxUIView* view = imageBoxUI.Get();
  if (!view) co_return;
  const Engine::Ref<ImageBoxUIView> viewRef(view);
  view->StreamImageFromUrl(
      record, record.fileName, ForThisUse([loaded, viewRef, width] {
        // The width is applied again with the picture in place, and before the flag is set, so the
        // box has its size when the wait ends.
        if (ImageBoxUIView* v = viewRef.Get()) v->SetBoxSize(width);
        *loaded = true;
      }),
      ForThisUse([loaded](const std::string&) { *loaded = true; }), downloadContext());
  // A destroyed view ends the wait too, since its answer may then never come.
  co_await Engine::WaitUntil([loaded, viewRef] { return *loaded || !viewRef.Get(); });
}

void Hotspot_ImageBoxUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

void Hotspot_ImageBoxUI::Unload() {
  HotspotElementUIBase::Unload();
  Unload_ImageBox();
  Unload_AudioPoint();
}

void Hotspot_ImageBoxUI::Unload_ImageBox() { GiveBackToPool(imageBoxUI, imageBoxUITemplate); }
void Hotspot_ImageBoxUI::Unload_AudioPoint() { GiveBackToPool(audioPoint, audioPointTemplate); }

// ---- audio mark, mesh ------------------------------------------------------------------------

void Hotspot_AudioMarkMesh::SetExtraHotspotData(const HotspotData&) { currentScale = targetScale = 1.f; }

void Hotspot_AudioMarkMesh::Load_Step_Immediate() {
  HotspotElementMeshBase::Load_Step_Immediate();
  // The audio point is made even without a clip; only whether the icon can be clicked depends on
  // one.
  audioPoint = HotspotHelper::Load_Step_Immediate_AudioPoint(audioPointTemplate, parentContainer.Get(), true);
  if (!HasAudio(model())) MakeUnclickable(triggerIcon.Get());
}

Engine::Task Hotspot_AudioMarkMesh::Load_Step_Async() { return LoadContentTask(); }

Engine::Task Hotspot_AudioMarkMesh::LoadContentTask() {
  co_await HotspotElementMeshBase::Load_Step_Async();
  // The helper takes the content by reference, so this copy, held by the coroutine, keeps it alive
  // and apart from later changes to the model.
  const AudioContentModel content = model() ? model()->audioContent : AudioContentModel{};
  co_await HotspotHelper::Load_Step_Async_ContentAudio(audioPoint.Get(), content);
}

// Decides by the playing clip and not by the open state. Silent, it opens; playing, a gazeDelay
// marker closes and a marker of another trigger type ignores the confirmation. A clip that has run
// to its end can thus be started again from the icon without closing first.
void Hotspot_AudioMarkMesh::OnFeatureTrigger() {
  const AudioPointController* point = audioPoint.Get();
  if (!point || !point->IsAudioPlaying()) {
    HotspotElementMeshBase::OnFeatureTrigger();
  } else if (model() && model()->markerTrigger == HotspotTriggerType::gazeDelay) {
    OnFeatureClose();
  }
}

void Hotspot_AudioMarkMesh::ActivateContent(bool show, bool immediate) {
  // Without a clip even the base protocol is skipped, so a confirmation from the cursor area
  // leaves other content and the video alone.
  if (!model() || model()->audioContent.audioSourceId == 0) return;
  HotspotElementMeshBase::ActivateContent(show, immediate);
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

// The strength sets a target, and AudioMarkStep derives the new scale from the last one and that
// target, so currentScale has to be kept between frames.
void Hotspot_AudioMarkMesh::UpdatePulse(float strength) {
  targetScale = AudioMarkTargetScale(strength);
  currentScale = AudioMarkStep(currentScale, targetScale);
  if (InteractiveMeshButton* icon = triggerIcon.Get()) icon->SetScale(currentScale);
}

// The pulse runs only while the clip plays; otherwise this method leaves the icon at the scale of
// the last step.
void Hotspot_AudioMarkMesh::OnFrame() {
  const AudioPointController* point = audioPoint.Get();
  if (point && point->IsAudioPlaying()) UpdatePulse(point->GetAudioStrength());
}

void Hotspot_AudioMarkMesh::Unload() {
  HotspotElementMeshBase::Unload();
  GiveBackToPool(audioPoint, audioPointTemplate);
}

// ---- audio mark, canvas ----------------------------------------------------------------------

void Hotspot_AudioMarkUI::SetExtraHotspotData(const HotspotData&) { targetScale = 1.f; }

// Unlike the mesh variant, the icon stays clickable without a clip.
void Hotspot_AudioMarkUI::Load_Step_Immediate() {
  HotspotElementUIBase::Load_Step_Immediate();
  Load_Step_Immediate_AudioPoint();
}

void Hotspot_AudioMarkUI::Load_Step_Immediate_AudioPoint() { audioPoint = MakeCanvasAudioPoint(*this, audioPointTemplate); }

Engine::Task Hotspot_AudioMarkUI::Load_Step_Async() { return LoadContentTask(); }

Engine::Task Hotspot_AudioMarkUI::LoadContentTask() {
  co_await HotspotElementUIBase::Load_Step_Async();
  // The content is handed over by value, and a missing model passes a default record.
  co_await CanvasContentAudioTask(audioPoint, model() ? model()->audioContent : AudioContentModel{});
}

// Makes the same choice as the mesh variant. With a gazeDelay marker the first confirmation starts
// the clip and a second during playback closes it; with an instant marker the second has no
// effect.
void Hotspot_AudioMarkUI::OnFeatureTrigger() {
  const AudioPointController* point = audioPoint.Get();
  if (!point || !point->IsAudioPlaying()) {
    HotspotElementUIBase::OnFeatureTrigger();
  } else if (model() && model()->markerTrigger == HotspotTriggerType::gazeDelay) {
    OnFeatureClose();
  }
}

void Hotspot_AudioMarkUI::ActivateContent(bool show, bool immediate) {
  HotspotElementUIBase::ActivateContent(show, immediate);
  // The pulse leaves the icon at some size in its range, so opening and closing both put it back
  // to 1. This follows the family's call because the switch writes the same scale, and a value set
  // by that call is replaced here.
  if (InteractiveTriggerUIView* icon = triggerIcon.Get()) icon->transform()->SetLocalScale({1, 1, 1});
  if (AudioPointController* point = audioPoint.Get()) point->SwitchPlayAudio(show);
}

// The icon's own scale is the memory between frames. Reading x back is enough, as the three axes
// are written alike, but a scale written by the switch also enters the next step.
void Hotspot_AudioMarkUI::UpdatePulse(float strength) {
  targetScale = AudioMarkTargetScale(strength);
  InteractiveTriggerUIView* icon = triggerIcon.Get();
  if (!icon) return;
  const float s = AudioMarkStep(icon->transform()->localScale().x, targetScale);
  icon->transform()->SetLocalScale({s, s, s});
}

void Hotspot_AudioMarkUI::OnFrame() {
  const AudioPointController* point = audioPoint.Get();
  if (point && point->IsAudioPlaying()) UpdatePulse(point->GetAudioStrength());
}

// The family empties triggerIcon, so UpdatePulse returns before it could scale a view that is
// already back in the pool.
void Hotspot_AudioMarkUI::Unload() {
  HotspotElementUIBase::Unload();
  Unload_AudioPoint();
}

void Hotspot_AudioMarkUI::Unload_AudioPoint() { GiveBackToPool(audioPoint, audioPointTemplate); }

}  // namespace Orvanta
