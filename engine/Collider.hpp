#pragma once
// Colliders live in engine/physics; this header stays for the code that includes it here.
#include "engine/physics/Collider.hpp"
