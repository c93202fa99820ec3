#pragma once

#include "gui/GUIGrid.h"

#include <cstdint>
#include <vector>

// The values of the grid's items in order: the item ids on the team screens.
std::vector<int64_t> GridIds(const IntrusivePtr<GUIGrid>& grid);
// The grid's item with that value, or null.
IntrusivePtr<GUIGridItem> GridItemOf(const IntrusivePtr<GUIGrid>& grid, int64_t id);
