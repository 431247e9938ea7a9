#pragma once
// The controller templates of the rig (editor data): the Pico controller, its ray cursor, and the
// define asset that maps (hand, controller, XR system) to them.
#include "xr/rig/ControllerInput.hpp"

namespace Orvanta::ControllerTemplates {

inline constexpr const char* PICO_CONTROLLER = "PicoController";
inline constexpr const char* CONTROLLER_RAY_CURSOR = "ControllerRayCursor";
// The Pico controller's buttons: the trigger confirms, the app button goes back, the touchpad grabs.
inline constexpr const char* PICO_BUTTON_LAYOUT = R"({"TRIGGER": "Confirm", "APP": "Back", "TOUCHPAD": "Grab"})";

// Registers the templates once (later calls do nothing).
void Register();
// The Pico controller for either hand on the Pico system.
NodeControllerDefineAsset DefaultControllerDefine();

}  // namespace Orvanta::ControllerTemplates
