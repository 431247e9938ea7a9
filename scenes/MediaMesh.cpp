/*
 * Builds the sphere or cube a medium is shown on and steers its texture, tint and overlays.
 * MediaMeshAsset registers two templates whose builder makes the whole object tree and wires it
 * into a MediaMeshController. The controller works on whatever material its main renderer holds at
 * the time, so the mono or stereo material has to be chosen before a texture is set. Texture size
 * and view angle go on to the mesh modifier: the sphere swaps between two ready meshes, the cube
 * rewrites its UVs.
 */
#include "scenes/MediaMesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/VertexHelper.hpp"
#include "foundation/mesh/DynamicUVSphere.hpp"

namespace Orvanta {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

// ---- templates (editor data) ----
namespace {
constexpr float kMediaSphereRadius = 10.f;      // the medium's sphere around the viewer, metres
constexpr float kMediaOverlayRadius = 9.5f;     // the fade's blocker, just inside it
constexpr float kViewOverlayRadius = 2.f;       // the dimming overlay close around the head
constexpr float kCubeScale = 5.f;               // the cube's generated edge is 4 m, 20 m shown
constexpr int kSphereQuality = 72;              // segments per full turn
constexpr const char* kSphereTemplateKey = "MediaMesh/Sphere";
constexpr const char* kCubeTemplateKey = "MediaMesh/Cube";
}  // namespace

void SphereMeshCreator::OnCreate() {
  if (!targetMeshFilter) targetMeshFilter = GetComponent<Engine::MeshFilter>();
}

void SphereMeshCreator::SetMeshParameter(Vector2 textureSize, Vector2 sightFieldAngle) {
  auto* filter = targetMeshFilter.Get();
  if (!filter) return;
  // The texture size plays no part here. An angle of 0, as a medium without view parameters gives,
  // ends on the full sphere too.
  filter->sharedMesh = sightFieldAngle.x > 179.f && sightFieldAngle.x < 181.f ? sphere180 : sphere360;
}

// ---- cube ----

namespace {
// The unrotated cube's corners per face and its inward normals, four vertices a face.
constexpr float kCubePositions[24][3] = {
    {1, 1, 1},   {1, 1, -1},  {1, -1, -1},  {1, -1, 1},  {1, 1, -1},   {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
    {-1, 1, -1}, {-1, 1, 1},  {-1, -1, 1},  {-1, -1, -1}, {-1, 1, 1},  {1, 1, 1},   {1, -1, 1},   {-1, -1, 1},
    {1, -1, 1},  {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},   {-1, 1, -1}, {1, 1, -1},   {1, 1, 1}};
constexpr float kCubeNormals[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
}  // namespace

Engine::MeshPtr CubeMeshCreator::GenerateMesh() {
  // Has to come first, since generatedMesh is dereferenced right after it.
  PrepareGeneratedMesh(true);
  Engine::Mesh& mesh = *generatedMesh;
  mesh.name = "MediaCube";
  std::vector<Vector3> positions(24), normals(24);
  for (int i = 0; i < 24; ++i) {
    const float* p = kCubePositions[i];
    // The corner (1, 1, 1) becomes (2, 2, -2), so the cube runs from -2 to 2 on each axis.
    positions[i] = Vector3(2 * p[0], 2 * p[2], -2 * p[1]);  // edge 1 scaled by 2, -90 degrees about x
    const float* n = kCubeNormals[i / 4];
    normals[i] = Vector3(n[0], n[1], n[2]);
  }
  std::vector<int> triangles;
  triangles.reserve(36);
  for (int f = 0; f < 6; ++f) {
    // Two triangles a face over its own four vertices; face 1 gives 4, 5, 6 and 4, 6, 7. Corners
    // are not shared between faces because each face needs its own UVs.
    for (int k : {0, 1, 2, 0, 2, 3}) triangles.push_back(4 * f + k);
  }
  mesh.SetVertices(positions);
  mesh.SetTriangles(triangles);
  mesh.SetNormals(normals);
  // Gives the mesh usable UVs before a texture is known. At 512 pixels the inset is floored to 0;
  // SetMeshParameter writes the UVs again for the real size.
  UpdateMeshUV(512, 512, false);
  return generatedMesh;
}

void CubeMeshCreator::UpdateMesh() {
  // A rebuild would put the UVs for 512 x 512 back over those written for the real texture.
  if (generatedMesh) return;
  MeshGeneratorBase::UpdateMesh();
}

// The view angle is ignored, as a cube covers all directions. Called before the mesh exists, this
// has no lasting effect: WriteUVs returns early and GenerateMesh later starts from 512 x 512.
void CubeMeshCreator::SetMeshParameter(Vector2 textureSize, Vector2) {
  UpdateMeshUV(static_cast<int>(textureSize.x), static_cast<int>(textureSize.y), false);
}

void CubeMeshCreator::UpdateMeshUV(int textureWidth, int textureHeight, bool flipY) {
  switch (_layout) {
    case Layout::Facebook360Capture: UpdateMeshUV_Facebook360Capture(textureWidth, textureHeight, flipY); break;
    case Layout::FacebookTransform32: UpdateMeshUV_FacebookTransform32(textureWidth, textureHeight, flipY); break;
    default: break;
  }
}

namespace {
// The seam inset in UV units: half of 1 % of a column width in pixels, floored (single precision).
// A size of 0 (no texture size known) gives no inset rather than a division by zero.
Vector2 SeamInset(int w, int h) {
  // For 3072 x 2048 a column is 1024 pixels, half of 1 % is 5.12, floored to 5. That gives 5 /
  // 3072 = 0.0016 in u and 5 / 2048 = 0.0024 in v: the same number of pixels both ways, taken from
  // the width alone.
  float col = static_cast<float>(w) / 3.f;
  float p = std::floor((col * 1.01f - col) * 0.5f);
  return {w > 0 ? p / static_cast<float>(w) : 0.f, h > 0 ? p / static_cast<float>(h) : 0.f};
}
}  // namespace

void CubeMeshCreator::WriteUVs(const Vector2 (&uv)[24], bool flipY) {
  if (!generatedMesh) return;
  std::vector<Vector2> out(uv, uv + 24);
  // Mirrors v, so the upper and lower rows of the layout change places.
  if (flipY)
    for (auto& v : out) v.y = 1.f - v.y;
  generatedMesh->SetUVs(out);
}

void CubeMeshCreator::UpdateMeshUV_FacebookTransform32(int w, int h, bool flipY) {
  Vector2 s = SeamInset(w, h);
  // The picture is three columns by two rows, split at t and tt in u and at 0.5 in v. Each cell is
  // drawn in by a and b on all sides, so filtering at a cube edge does not pick up the
  // neighbouring cell. With the 3072 x 2048 insets the middle upper cell runs from 0.335 to 0.665
  // in u. The entries must keep the vertex order of kCubePositions, four to a face.
  const float a = s.x, b = s.y, t = 1.f / 3.f, tt = 2.f / 3.f;
  const Vector2 uv[24] = {
      {t + a, 1 - b},  {tt - a, 1 - b},   {tt - a, 0.5f + b}, {t + a, 0.5f + b},  // x = +1: middle, upper
      {t + a, 0.5f - b}, {tt - a, 0.5f - b}, {tt - a, b},     {t + a, b},          // middle, lower
      {a, 1 - b},      {t - a, 1 - b},    {t - a, 0.5f + b},  {a, 0.5f + b},       // left, upper
      {tt + a, 0.5f - b}, {1 - a, 0.5f - b}, {1 - a, b},      {tt + a, b},         // right, lower
      {a, b},          {a, 0.5f - b},     {t - a, 0.5f - b},  {t - a, b},          // left, lower
      {1 - a, 1 - b},  {1 - a, 0.5f + b}, {tt + a, 0.5f + b}, {tt + a, 1 - b}};    // right, upper
  WriteUVs(uv, flipY);
}

void CubeMeshCreator::UpdateMeshUV_Facebook360Capture(int w, int h, bool flipY) {
  Vector2 s = SeamInset(w, h);
  const float a = s.x, b = s.y, t = 1.f / 3.f, tt = 2.f / 3.f;
  // The same six cells and insets as the other layout, but given to other faces and partly turned:
  // the first face takes the middle lower cell here, the middle upper one there.
  const Vector2 uv[24] = {
      {t + a, 0.5f - b}, {tt - a, 0.5f - b}, {tt - a, b},       {t + a, b},          // middle, lower
      {t + a, 1 - b},    {tt - a, 1 - b},    {tt - a, 0.5f + b}, {t + a, 0.5f + b},  // middle, upper
      {a, 0.5f - b},     {t - a, 0.5f - b},  {t - a, b},         {a, b},             // left, lower
      {tt + a, 1 - b},   {1 - a, 1 - b},     {1 - a, 0.5f + b},  {tt + a, 0.5f + b}, // right, upper
      {tt + a, b},       {tt + a, 0.5f - b}, {1 - a, 0.5f - b},  {1 - a, b},         // right, lower
      {t - a, 1 - b},    {t - a, 0.5f + b},  {a, 0.5f + b},      {a, 1 - b}};        // left, upper
  WriteUVs(uv, flipY);
}

// ---- overlay fade ----

void OverlaySphereOnOffAnim::SetOnOffStatus(bool status) {
  SimpleSwitchAnimationBase::SetOnOffStatus(status);
  if (auto* c = blockCollider.Get()) c->SetEnabled(status);
}

void OverlaySphereOnOffAnim::UpdateValue(float value) {
  auto* r = overlayRenderer.Get();
  if (!r || !r->sharedMaterial) return;
  // A value of 0.5 gives an alpha of 0.425 at the default maximum of 0.85.
  float alpha = std::clamp(value, 0.f, 1.f) * overlayMaxAlpha;
  r->sharedMaterial->SetColor("_Color", Color(0, 0, 0, alpha));
}

// ---- controller ----

void MediaMeshController::SetMediaMaterial(bool isStereo) {
  // Texture and tint belong to the material, so a switch does not carry them over.
  if (auto* r = mainMediaMeshRenderer.Get()) r->sharedMaterial = isStereo ? material3D : material2D;
}

void MediaMeshController::SetMediaOpen(bool open) {
  // Closing hides the sub renderers but leaves the main one drawing, tinted black, so the viewer
  // is still surrounded by the mesh.
  for (auto& ref : subMediaMeshRendererArray)
    if (auto* r = ref.Get()) r->SetEnabled(open);
  if (auto* r = mainMediaMeshRenderer.Get(); r && r->sharedMaterial)
    r->sharedMaterial->SetColor("_Color", open ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
}

void MediaMeshController::SetMediaRendererTexture(Engine::TexturePtr mainTexture,
                                                  const std::vector<Engine::TexturePtr>& subTexture) {
  // A null main texture is passed on and replaces the old one, while a null sub texture below
  // leaves its renderer as it was. Surplus textures or renderers are ignored.
  if (auto* r = mainMediaMeshRenderer.Get(); r && r->sharedMaterial) r->sharedMaterial->SetTexture("_MainTex", mainTexture);
  size_t n = std::min(subTexture.size(), subMediaMeshRendererArray.size());
  for (size_t i = 0; i < n; ++i) {
    auto* r = subMediaMeshRendererArray[i].Get();
    if (subTexture[i] && r && r->sharedMaterial) r->sharedMaterial->SetTexture("_MainTex", subTexture[i]);
  }
}

void MediaMeshController::SetMediaMeshParameter(Vector2 textureSize, Vector2 sightFieldAngle) {
  auto* go = mediaMeshModifierObject.Get();
  if (!go) return;
  for (Engine::Component* c : go->GetComponents<Engine::Component>()) {
    // The interface is not a component type, so the components are tested one by one. Only the
    // first modifier found gets the values.
    if (auto* m = dynamic_cast<IMediaMeshModifier*>(c)) {
      m->SetMeshParameter(textureSize, sightFieldAngle);
      return;
    }
  }
}

void MediaMeshController::SetOverlayOpen(bool open) {
  // With an animation, the fade and the ray blocking are left to it. The direct path below
  // switches at once and touches no collider.
  if (auto* anim = viewOverlaySphereOnOffAnim.Get()) {
    anim->Switch(open);
    return;
  }
  auto* r = viewOverlayRenderer.Get();
  if (!r) return;
  r->SetEnabled(open);
  // Alpha "100" of the colour channel: far above 1, an opaque black.
  if (open && r->sharedMaterial) r->sharedMaterial->SetColor("_Color", Color(0, 0, 0, 100));
}

// ---- the built-in templates ----

namespace {

Engine::MaterialPtr MediaMaterial(const char* name) {
  auto m = std::make_shared<Engine::Material>("Unlit/Texture");
  m->name = name;
  m->cull = Engine::CullMode::Back;  // the meshes face inwards
  m->SetColor("_Color", Color(0, 0, 0, 1));
  return m;
}

Engine::MaterialPtr OverlayMaterial(const char* name, int queueOffset) {
  auto m = std::make_shared<Engine::Material>("Unlit/Color");
  m->name = name;
  m->blend = Engine::BlendMode::Alpha;
  // A higher offset is drawn later: the view overlay with 10 comes over the media overlay with 0.
  m->renderQueue = Engine::RenderQueue::Transparent + queueOffset;
  // A clear or half clear overlay must not hide, by depth, what is drawn after it.
  m->depthWrite = false;
  m->cull = Engine::CullMode::Off;
  m->SetColor("_Color", Color(0, 0, 0, 0));
  return m;
}

Engine::MeshPtr SphereMesh(int xAngle, float radius) {
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->name = xAngle == 180 ? "MediaSphere180" : "MediaSphere360";
  Engine::VertexHelper vh;
  ZemkoLib::DynamicUVSphere::ProcessVertexHelper(vh, xAngle, 180, radius, kSphereQuality, true);
  vh.FillMesh(*mesh);
  return mesh;
}

MediaRenderer* AddOverlay(Engine::GameObject* root, const char* name, float radius, int queueOffset) {
  auto* go = Engine::GameObject::Create(name);
  go->transform()->SetParent(root->transform(), false);
  go->AddComponent<Engine::MeshFilter>()->sharedMesh = SphereMesh(360, radius);
  auto* r = go->AddComponent<MediaRenderer>();
  // Each overlay gets a material of its own, so fading one does not change the other.
  r->sharedMaterial = OverlayMaterial(name, queueOffset);
  return r;
}

Engine::GameObject* BuildController(bool cube, Engine::Transform* parent) {
  auto* root = Engine::GameObject::Create(cube ? "CubemapMeshController" : "SphereMeshController");
  if (parent) root->transform()->SetParent(parent, false);
  auto* main = Engine::GameObject::Create("MainMedia");
  main->transform()->SetParent(root->transform(), false);
  main->AddComponent<Engine::MeshFilter>();
  auto* mainRenderer = main->AddComponent<MediaRenderer>();
  if (cube) {
    main->transform()->SetLocalScale(Vector3(kCubeScale));
    main->AddComponent<CubeMeshCreator>();
  } else {
    auto* sphere = main->AddComponent<SphereMeshCreator>();
    sphere->sphere360 = SphereMesh(360, kMediaSphereRadius);
    sphere->sphere180 = SphereMesh(180, kMediaSphereRadius);
    main->GetComponent<Engine::MeshFilter>()->sharedMesh = sphere->sphere360;
  }
  auto* mediaOverlay = AddOverlay(root, "MediaOverlay", cube ? kMediaOverlayRadius : kMediaOverlayRadius, 0);
  // The media overlay starts opaque and covers the medium until the scene fade clears it.
  mediaOverlay->sharedMaterial->SetColor("_Color", Color(0, 0, 0, 1));
  auto* viewOverlay = AddOverlay(root, "ViewOverlay", kViewOverlayRadius, 10);
  auto* blocker = viewOverlay->gameObject()->AddComponent<Engine::SphereCollider>();
  blocker->radius = kViewOverlayRadius;
  // Off to match the overlay's starting alpha of 0; SetOnOffStatus switches it from then on.
  blocker->SetEnabled(false);
  auto* fade = viewOverlay->gameObject()->AddComponent<OverlaySphereOnOffAnim>();
  fade->overlayRenderer = viewOverlay;
  fade->blockCollider = blocker;

  auto* c = root->AddComponent<MediaMeshController>();
  c->mainMediaMeshRenderer = mainRenderer;
  // Must be the object that carries the mesh creator, because SetMediaMeshParameter searches only
  // there.
  c->mediaMeshModifierObject = main;
  c->mediaOverlayRenderer = mediaOverlay;
  c->viewOverlayRenderer = viewOverlay;
  c->viewOverlaySphereOnOffAnim = fade;
  c->material2D = MediaMaterial("MediaMono");
  c->material3D = MediaMaterial("MediaStereo");
  // Comes after both materials are assigned, else the renderer would be given a null one.
  c->SetMediaMaterial(false);
  return root;
}

}  // namespace

// Looks each key up before registering it, so that the many scenes that call this share one
// template per key.
MediaMeshAsset MediaMeshAsset::Default() {
  MediaMeshAsset asset;
  asset.sphereMeshControllerTemplate = Engine::Templates::Get(kSphereTemplateKey);
  if (!asset.sphereMeshControllerTemplate)
    asset.sphereMeshControllerTemplate =
        Engine::Templates::Register(kSphereTemplateKey, [](Engine::Transform* p) { return BuildController(false, p); });
  asset.cubemapMeshControllerTemplate = Engine::Templates::Get(kCubeTemplateKey);
  if (!asset.cubemapMeshControllerTemplate)
    asset.cubemapMeshControllerTemplate =
        Engine::Templates::Register(kCubeTemplateKey, [](Engine::Transform* p) { return BuildController(true, p); });
  return asset;
}

}  // namespace Orvanta
