/*
 * Flattens containers and grids into plain bytes and id lists that can be compared in one step.
 * The loops test the handle in their condition, so a null container or grid acts as an empty one.
 */
#include "support/ItemLists.h"

#include "core/util/file/memoryfile/MemoryFile.h"

Bytes ContainerBytes(const GameContainer& container)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return Content(stream);
}

std::vector<int64_t> ContainerIds(const IntrusivePtr<GameContainer>& container)
{
    std::vector<int64_t> ids;
    for (int32_t i = 0; container && i < container->GetCount(); ++i)
        ids.push_back(container->GetAt(i)->id);
    return ids;
}

std::vector<int64_t> GridIds(const IntrusivePtr<GUIGrid>& grid)
{
    std::vector<int64_t> ids;
    for (int32_t i = 0; grid && i < grid->GetItemCount(); ++i)
        ids.push_back(grid->GetItem(i)->GetValue());
    return ids;
}

IntrusivePtr<GUIGridItem> GridItemOf(const IntrusivePtr<GUIGrid>& grid, int64_t id)
{
    // The first match in cell order wins when several items hold the value.
    for (int32_t i = 0; grid && i < grid->GetItemCount(); ++i) {
        if (grid->GetItem(i)->GetValue() == id)
            return grid->GetItem(i);
    }
    return nullptr;
}
