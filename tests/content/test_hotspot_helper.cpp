// Size conversions of the server's size unit (20 canvas pixels, 0.1 m).
#include "content/HotspotHelper.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Orvanta {
namespace {

// Pins both directions of the conversion for scalars and vectors. A negative size keeps its sign:
// -2 gives -40.
TEST(HotspotHelper, SizeUnits) {
  EXPECT_EQ(HotspotHelper::CalculateUISize(3), 60);
  EXPECT_EQ(HotspotHelper::CalculateUISize(-2), -40);
  // 0.3 has no exact binary form, so this comparison tolerates rounding; 0.5 is exact, so the next
  // line can demand equality.
  EXPECT_FLOAT_EQ(HotspotHelper::CalculateMeshSize(3.f), 0.3f);
  EXPECT_EQ(HotspotHelper::CalculateMeshSize(5.f), 0.5f);
  EXPECT_EQ(HotspotHelper::CalculateUISize(Engine::Vector2(3, 1.5f)), Engine::Vector2(60, 30));
  EXPECT_FLOAT_EQ(HotspotHelper::CalculateMeshSize(Engine::Vector2(4, 2)).x, 0.4f);
  EXPECT_FLOAT_EQ(HotspotHelper::CalculateMeshSize(Engine::Vector2(4, 2)).y, 0.2f);
}

TEST(HotspotHelper, ServerSizesNeverOverflow) {
  EXPECT_EQ(HotspotHelper::CalculateUISize(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
  EXPECT_EQ(HotspotHelper::CalculateUISize(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
  // The largest input that still fits: 107374182 * 20 = 2147483640, seven below the int maximum.
  // Larger products must stop at the limit.
  EXPECT_EQ(HotspotHelper::CalculateUISize(107374182), 2147483640);
}

}  // namespace
}  // namespace Orvanta
