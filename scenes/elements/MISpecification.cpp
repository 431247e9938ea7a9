/*
 * Stateless rules filter records by headset and exhibition mode, turn a distance into canvas pixel
 * density, and recover whole numbers from float products.
 */
#include "scenes/elements/MISpecification.hpp"

#include <cmath>
#include <limits>

#include "appstate/DataContainer.hpp"
#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

bool MISpecification::CanCreateMIElement(const MediaInteractionDataModel& record) {
  if (record.miType == EnumName(HotspotType::externalLink)) {
    const XRHeadDeviceType head = VRSystemManager::xrHeadDevice();
    if (head == XRHeadDeviceType::GearVR || head == XRHeadDeviceType::OculusGo || head == XRHeadDeviceType::OculusQuest)
      return false;
  }
  if (record.miType == EnumName(HotspotType::settings) && DataContainer::instance().exhibitionMode()) return false;
  return true;
}

// The pieces meet at 1 for both 2 and 2.5 metres, so a change to one formula must be matched in
// its neighbour.
float MISpecification::UICanvasScalerDynamicPPU(float d) {
  if (d <= 2.f) return 5.f - 2.f * d;
  if (d <= 2.5f) return 1.f;
  if (d <= 5.f) return 1.375f - 0.15f * d;
  return 0.5f;
}

int MISpecification::WholePart(float value, float factor) {
  const double product = static_cast<double>(value) * static_cast<double>(factor);
  if (!std::isfinite(product)) return 0;
  const double nearest = std::round(product);
  // The tolerance grows with the product: 6.9999995 lies within 7e-6 of 7 and gives 7, while 6.9
  // is cut to 6.
  const double whole = std::fabs(product - nearest) <= 1e-6 * std::max(1.0, std::fabs(nearest)) ? nearest : std::trunc(product);
  // Clamping comes before the cast because converting an out-of-range double to int is undefined
  // behaviour.
  if (whole >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (whole <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

}  // namespace Orvanta
