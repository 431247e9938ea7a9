#pragma once
// The app world of the tests of the XR layer and the layers above it: with this header every app
// world of the test program resets the XR facade too.
#include "tests/appstate/AppTestSupport.hpp"
#include "xr/VRSystemManager.hpp"

namespace OrvantaTest {

inline const bool xrFacadeResetAdded = AppWorld::AddUpperLayerReset([] { Orvanta::VRSystemManager::ResetForTests(); });

}  // namespace OrvantaTest
