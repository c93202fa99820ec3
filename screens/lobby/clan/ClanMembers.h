#pragma once

#include "core/util/Vector3.h"

#include <cstdint>

// The place of face k on the faces panel: the first group (the online members) above the second, six faces a row,
// every row centred; both groups merged when they would need more than four rows. (0, 0, -1) outside the faces.
Vector3 ClanFaceSlotPosition(int32_t k, int32_t first, int32_t second);
