// The head follower's dead zones, the curved layout's grid and bending, and the curved view
// driver's bending of recorded poses.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/TestHost.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "ui/CurvedLayout.hpp"
#include "ui/CurvedViewDriver.hpp"
#include "ui/TransformFollower.hpp"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Orvanta::TransformFollower;

// One frame at 60 per second, so Run(300) simulates five seconds.
constexpr float kDt = 1.f / 60.f;

// A follower whose source is the head, both starting at the origin. Members are initialised before
// the constructor body runs, so the test host exists when the first object is created.
struct FollowerFixture : ::testing::Test {
  FollowerFixture() {
    head = GameObject::Create("Head");
    GameObject* go = GameObject::Create("Follower");
    follower = go->AddComponent<TransformFollower>();
    follower->SetSourceTransform(head->transform());
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) follower->Follow(kDt);
  }
  float Yaw() const { return follower->transform()->eulerAngles().y; }

  Engine::TestHost host;
  GameObject* head = nullptr;
  TransformFollower* follower = nullptr;
};

TEST_F(FollowerFixture, RotationTurnsOnlyToTheEdgeOfTheDeadZone) {
  follower->trackRotation = true;
  head->transform()->SetEulerAngles({0, 30, 0});
  // Five seconds is ample for easing, so a yaw still at 0 means that the follower was never asked
  // to turn.
  Run(300);
  EXPECT_NEAR(Yaw(), 0.f, 1e-3f) << "30 degrees stay within the dead zone";
  head->transform()->SetEulerAngles({0, 70, 0});
  Run(600);
  // The dead zone is 40 degrees wide to each side: 70 - 40 = 30.
  EXPECT_NEAR(Yaw(), 30.f, 0.05f) << "eases to 40 degrees behind the head";
  // Turning back the other way: the follower now trails on the other side.
  head->transform()->SetEulerAngles({0, 320, 0});
  // 320 is the same as -40, which is 70 degrees from the follower's 30. It turns back until it is
  // 40 degrees away on the other side: -40 + 40 = 0.
  Run(600);
  EXPECT_NEAR(Yaw(), 0.f, 0.05f);
}

TEST_F(FollowerFixture, AnglesAreUnwrappedAcrossTheFullTurn) {
  float delta = 0, source = 0;
  // The second angle is moved by a full turn to lie nearest the first, and the difference is taken
  // from there: 350 becomes -10 and 10 - (-10) = 20. In the reverse case 10 becomes 370 and 350 -
  // 370 = -20.
  TransformFollower::CalculateAngleCorrection(10.f, 350.f, delta, source);
  EXPECT_FLOAT_EQ(source, -10.f);
  EXPECT_FLOAT_EQ(delta, 20.f) << "350 and 10 are 20 degrees apart";
  TransformFollower::CalculateAngleCorrection(350.f, 10.f, delta, source);
  EXPECT_FLOAT_EQ(source, 370.f);
  EXPECT_FLOAT_EQ(delta, -20.f);
  follower->trackRotation = true;
  follower->transform()->SetEulerAngles({0, 10, 0});
  head->transform()->SetEulerAngles({0, 350, 0});
  Run(120);
  // The 20 degrees lie within the dead zone, so nothing moves; a plain difference of 340 would
  // have turned the follower.
  EXPECT_NEAR(Yaw(), 10.f, 1e-3f);
}

TEST_F(FollowerFixture, PositionMovesPerAxisOnlyBeyondTheDeadZone) {
  follower->trackPosition = true;
  head->transform()->SetPosition({0.1f, 0, 0});
  Run(120);
  EXPECT_FLOAT_EQ(follower->transform()->position().x, 0.f);
  head->transform()->SetPosition({0.1f, 0.f, 0.4f});
  Run(120);
  EXPECT_FLOAT_EQ(follower->transform()->position().x, 0.f) << "the x axis is still within its dead zone";
  // The easing runs only while the axis is outside the dead zone: it stops on its edge.
  const float z = follower->transform()->position().z;
  // The source is at 0.4, so the follower comes to rest between 0.05 and 0.15 short of it.
  EXPECT_GE(z, 0.25f);
  EXPECT_LT(z, 0.35f) << "not all the way to the source";
  // A second run must change nothing, which shows that the follower is at rest and not still
  // creeping forward.
  Run(120);
  EXPECT_FLOAT_EQ(follower->transform()->position().z, z);
  // Without the buffer there is neither dead zone nor easing: one frame puts the follower on the
  // source, including the x axis that had stayed behind.
  follower->trackPosBuffer = false;
  Run(1);
  EXPECT_EQ(follower->transform()->position(), Vector3(0.1f, 0.f, 0.4f));
}

TEST_F(FollowerFixture, LockedOrSourcelessFollowerStays) {
  follower->trackPosition = follower->trackRotation = true;
  // With both buffers off a single frame would reach the source, so one frame is enough to show
  // that the lock holds the follower.
  follower->trackPosBuffer = follower->trackRotBuffer = false;
  follower->SetTrackLock(true);
  head->transform()->SetPosition({1, 2, 3});
  Run(1);
  EXPECT_EQ(follower->transform()->position(), Vector3(0, 0, 0));
  follower->SetTrackLock(false);
  // The head is still at {1, 2, 3}, so staying at the origin after unlocking is due to the missing
  // source alone.
  follower->SetSourceTransform(nullptr);
  EXPECT_FALSE(follower->sourceTransformExist());
  Run(1);
  EXPECT_EQ(follower->transform()->position(), Vector3(0, 0, 0));
}

struct LayoutFixture : ::testing::Test {
  Orvanta::UI::CurvedLayout* Make(int children) {
    GameObject* go = Engine::UI::CreateUIObject("Layout");
    auto* layout = go->AddComponent<Orvanta::UI::CurvedLayout>();
    // The items are UI objects, so their transforms are RectTransforms; a cast further down relies
    // on this.
    for (int i = 0; i < children; ++i) Engine::UI::CreateUIObject("Item", go->transform());
    return layout;
  }
  Engine::TestHost host;
};

// The columns are the item count divided by the rows, rounded up: 10 items in 3 rows need 4. A row
// limit of 0 still leaves one row. Three items in vertical mode with a minimum of 4 fall back to a
// single row, and no children give 0 by 0.
TEST_F(LayoutFixture, GridSizeFollowsTheCountModeAndRowLimit) {
  struct Case {
    int n;
    Orvanta::UILayoutMode mode;
    int maxRows, minItems;
    int rows, columns;
  };
  using M = Orvanta::UILayoutMode;
  const Case cases[] = {
      {5, M::Grid, 5, 0, 2, 3},       {7, M::Grid, 5, 0, 3, 3},     {10, M::Grid, 5, 0, 3, 4},
      {7, M::Grid, 2, 0, 2, 4},       {7, M::Grid, 0, 0, 1, 7},     {4, M::Vertical, 9, 0, 4, 1},
      {4, M::Horizontal, 9, 0, 1, 4}, {3, M::Vertical, 9, 4, 1, 3}, {0, M::Grid, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto* layout = Make(c.n);
    layout->m_layoutMode = c.mode;
    layout->maxRows = c.maxRows;
    layout->minItemRequirement = c.minItems;
    layout->CalculateGridParam();
    EXPECT_EQ(layout->rowCount, c.rows) << c.n << " children, rows";
    EXPECT_EQ(layout->columnCount, c.columns) << c.n << " children, columns";
  }
}

TEST_F(LayoutFixture, FlatGridCentresColumnsAndStartsTheLastRowLeft) {
  auto* layout = Make(7);
  layout->maxRows = 3;
  layout->itemXDistance = 100;
  layout->itemYDistance = 80;
  layout->ProcessLayout();
  const auto& items = layout->transform()->children();
  // Seven items in three rows make three columns, centred on 0 at a spacing of 100. Filling runs
  // left to right and top to bottom, so the seventh item starts the last row at x = -100 instead
  // of being centred.
  const float expected[7][2] = {{-100, 80}, {0, 80}, {100, 80}, {-100, 0}, {0, 0}, {100, 0}, {-100, -80}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(items[i]->localPosition().x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(items[i]->localPosition().y, expected[i][1]) << i;
  }
  // The items are expected to have a centred pivot and anchor after this call, so that the
  // positions above refer to their middles.
  layout->CalculateLayoutInputHorizontal();
  auto* rect = static_cast<Engine::RectTransform*>(items[0]);
  EXPECT_EQ(rect->pivot, Engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(rect->anchorMin, Engine::Vector2(0.5f, 0.5f));
}

TEST(CurveMath, PlaneDistanceBecomesTheSameArcOnBothBranches) {
  const Vector3 centre{0, 0, 0}, plane{0, 0, 2};
  // The values lie close around 1, where the calculation changes branch, and further out on both
  // sides, so a jump between the branches would show.
  for (float radii : {0.5f, 0.999f, 1.f, 1.001f, 1.2f, 2.f}) {
    const Vector3 moved = Orvanta::UI::CurvedLayout::TransformPositionFromPlaneToSphere({radii * 2.f, 0, 2}, plane, centre);
    EXPECT_NEAR(glm::length(moved), 2.f, 1e-4f) << radii;
    // A distance of radii * 2 on a sphere of radius 2 is an arc of exactly `radii` radians. At 2
    // the point has already passed the side of the sphere, which atan2 still measures correctly.
    const float angle = std::atan2(moved.x, moved.z);
    EXPECT_NEAR(angle, radii, 1e-3f) << radii << " radii on the plane";
  }
}

TEST_F(LayoutFixture, CylinderBendsEachRowAroundAVerticalAxis) {
  auto* layout = Make(3);
  layout->m_layoutMode = Orvanta::UILayoutMode::Horizontal;
  layout->itemXDistance = 1;
  layout->curveRadius = 2.f;
  layout->enableCurve = true;
  layout->transform()->SetPosition({0, 0.5f, 2});
  layout->ProcessLayout();
  // The axis lies one radius in front of the layout and at its height: 2 - 2 = 0 in z, with y
  // still 0.5.
  EXPECT_NEAR(glm::length(layout->viewCenter - Vector3(0, 0.5f, 0)), 0.f, 1e-5f);
  const auto& items = layout->transform()->children();
  const Vector3 right = items[2]->position();
  // A cylinder bends sideways only, so the height must not change.
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  EXPECT_NEAR(std::atan2(right.x, right.z), 0.5f, 1e-4f) << "1 unit at radius 2 is half a radian";
  EXPECT_NEAR(glm::length(Vector3(right.x, 0, right.z)), 2.f, 1e-4f);
  // The item faces away from the axis.
  const Vector3 facing = items[2]->forward();
  EXPECT_NEAR(glm::dot(facing, glm::normalize(Vector3(right.x, 0, right.z))), 1.f, 1e-4f);
  // The middle item of three sits at offset 0 and stays straight ahead.
  EXPECT_NEAR(items[1]->position().x, 0.f, 1e-5f);
}

TEST_F(LayoutFixture, HemisphereBendsAroundTheViewCentreObject) {
  auto* layout = Make(4);
  layout->m_layoutMode = Orvanta::UILayoutMode::Vertical;
  layout->maxRows = 4;  // the row limit applies to columns of rows too
  layout->itemYDistance = 1;
  layout->enableCurve = true;
  layout->curveMode = Orvanta::UI::CurveMode::Hemisphere;
  layout->lookatViewCenter = true;
  GameObject* centre = GameObject::Create("Centre");
  centre->transform()->SetPosition({0, 0, -1});
  layout->viewCenterObject = centre->transform();
  layout->transform()->SetPosition({0, 0, 2});
  layout->ProcessLayout();
  for (Engine::Transform* item : layout->transform()->children())
    EXPECT_NEAR(glm::length(item->position() - Vector3(0, 0, -1)), 3.f, 1e-4f);
  const Vector3 top = layout->transform()->children()[0]->position();
  // Four items one unit apart start at a height of 1.5, so the top one is 1.5 / 3 = 0.5 radians
  // up, measured from the centre at z = -1.
  EXPECT_NEAR(std::atan2(top.y, top.z + 1.f), 1.5f / 3.f, 1e-4f);
}

// Four items at x = -1, 0, 1 and 2, slightly raised and set off in depth, are registered with a
// driver that is their sibling. Tests address them by index: items[2] is at x = 1 and items[3] at
// x = 2.
struct DriverFixture : ::testing::Test {
  DriverFixture() {
    GameObject* root = GameObject::Create("Bar");
    driver = GameObject::Create("Driver", root->transform())->AddComponent<Orvanta::CurvedViewDriver>();
    for (float x : {-1.f, 0.f, 1.f, 2.f}) {
      Engine::Transform* item = GameObject::Create("Item", root->transform())->transform();
      item->SetLocalPosition({x, 0.25f, 0.1f});
      items.push_back(item);
      driver->AddTrackTransform(item);
    }
  }
  // Returns copies, so a snapshot taken before a second ApplyCurve can be compared with the state
  // after it.
  std::vector<std::pair<Vector3, Engine::Quaternion>> Poses() const {
    std::vector<std::pair<Vector3, Engine::Quaternion>> out;
    for (Engine::Transform* item : items) out.emplace_back(item->localPosition(), item->localRotation());
    return out;
  }
  Engine::TestHost host;
  Orvanta::CurvedViewDriver* driver = nullptr;
  std::vector<Engine::Transform*> items;
};

TEST_F(DriverFixture, CylinderKeepsArcAndOffsetAndIsIdempotent) {
  driver->curveMode = Orvanta::CurvedViewDriver::CurveMode::Cylinder;
  driver->SetRadius(2.f);
  driver->ApplyCurve();
  EXPECT_EQ(driver->viewCenter, Vector3(0, 0, -2));
  const auto once = Poses();
  // Bending has to start from the recorded flat poses. Starting from the present ones would bend
  // the items a second time, so the comparison is exact.
  driver->ApplyCurve();
  const auto twice = Poses();
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(once[i].first, twice[i].first) << i;
    EXPECT_EQ(once[i].second, twice[i].second) << i;
  }
  // The item 1 to the right lands half a radian around, 0.1 in front of the surface, turned with it.
  const Vector3 p = items[2]->localPosition();
  EXPECT_NEAR(p.y, 0.25f, 1e-5f);
  EXPECT_NEAR(std::atan2(p.x, p.z + 2.f), 0.5f, 1e-4f);
  // The depth offset of 0.1 is kept outside the surface: 2 + 0.1 = 2.1 from the axis.
  EXPECT_NEAR(glm::length(Vector3(p.x, 0, p.z + 2.f)), 2.1f, 1e-4f);
  // The item is turned by the same half radian, about 28.65 degrees.
  EXPECT_NEAR(Engine::Math::EulerAngles(items[2]->localRotation()).y, 0.5f * Engine::Math::Rad2Deg, 1e-2f);
}

TEST_F(DriverFixture, NoneRestoresTheFlatPosesAndClearingKeepsThePresentOnes) {
  driver->curveMode = Orvanta::CurvedViewDriver::CurveMode::Hemisphere;
  driver->ApplyCurve();
  const Vector3 bent = items[3]->localPosition();
  EXPECT_NE(bent, Vector3(2.f, 0.25f, 0.1f));
  // Changing the mode isn't enough by itself; the next ApplyCurve writes the recorded flat poses
  // back.
  driver->curveMode = Orvanta::CurvedViewDriver::CurveMode::None;
  driver->ApplyCurve();
  EXPECT_EQ(items[3]->localPosition(), Vector3(2.f, 0.25f, 0.1f));
  EXPECT_EQ(items[3]->localRotation(), Engine::Math::Identity());
  driver->curveMode = Orvanta::CurvedViewDriver::CurveMode::Hemisphere;
  driver->ApplyCurve();
  driver->ClearTrackTransform();
  EXPECT_TRUE(driver->pointList.empty());
  // Bending again gave exactly the earlier position, and clearing drops the records without moving
  // the items.
  EXPECT_EQ(items[3]->localPosition(), bent);
  // Pooled points come back reset.
  driver->AddTrackTransform(nullptr);
  // A null transform still takes up a point, whose pose must be zero and not one left over from an
  // earlier item.
  EXPECT_EQ(driver->pointList[0]->pointPose.position, Vector3(0, 0, 0));
}

}  // namespace
