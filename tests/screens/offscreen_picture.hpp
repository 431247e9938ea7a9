#pragma once
// The offscreen picture helper lives in tests/support (shared with the hotspot pictures).
#include "tests/support/OffscreenPicture.hpp"
