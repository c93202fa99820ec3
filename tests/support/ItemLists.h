#pragma once

#include "gui/GUIGrid.h"
#include "model/world/GameContainer.h"
#include "support/Bytes.h"

#include <cstdint>
#include <vector>

// A container in its stream form, as a message body carries it.
Bytes ContainerBytes(const GameContainer& container);

// The item ids of a container, in order; none for no container.
std::vector<int64_t> ContainerIds(const IntrusivePtr<GameContainer>& container);

// The item ids that the grid's cells hold, in order; none for no grid.
std::vector<int64_t> GridIds(const IntrusivePtr<GUIGrid>& grid);
// The grid's item with that value, or null.
IntrusivePtr<GUIGridItem> GridItemOf(const IntrusivePtr<GUIGrid>& grid, int64_t id);
