#pragma once

#include "model/world/Map.h"

#include <cstdint>
#include <vector>

// Items by their own cell, so that a search round a cell looks only at the cells within its radius. Items whose
// cell lies off the grid are kept aside and looked at in every search.
class MapItemGrid {
public:
    MapItemGrid() = default;
    MapItemGrid(int32_t width, int32_t height);

    void Add(const IntrusivePtr<MapItem>& item);
    void Add(const MapItemList& items);

    // The items whose own cell lies within the radius of the cell, in the order they were added.
    MapItemList FindNear(const CellPoint& cell, float radius) const;
    // Whether one of those items passes the test.
    template <class Test>
    bool AnyNear(const CellPoint& cell, float radius, Test&& test) const;

private:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kMaxWindowedSide = 1 << 14;

    struct Window {
        int32_t left, top, right, bottom;
    };
    // The cells a search must look at, or false where scanning every item costs less.
    bool GetWindow(const CellPoint& cell, float radius, Window& window) const;
    // Calls the visit with the index of each near item until one returns true; whether one did.
    template <class Visit>
    bool ForEachNear(const CellPoint& cell, float radius, Visit&& visit) const;
    static bool IsNear(const MapItem& item, const CellPoint& cell, float radius)
    {
        return (item.cell - cell).Length() <= radius;
    }

    int32_t m_width { 0 };
    int32_t m_height { 0 };
    // Per cell, the last item added there; per item, the one added there before it.
    std::vector<int32_t> m_last;
    std::vector<int32_t> m_previous;
    std::vector<int32_t> m_outside;
    MapItemList m_items;
};

template <class Visit>
bool MapItemGrid::ForEachNear(const CellPoint& cell, float radius, Visit&& visit) const
{
    Window window;
    if (!GetWindow(cell, radius, window)) {
        for (size_t index = 0; index < m_items.size(); ++index) {
            if (IsNear(*m_items[index], cell, radius) && visit(static_cast<int32_t>(index)))
                return true;
        }
        return false;
    }
    for (int32_t index : m_outside) {
        if (IsNear(*m_items[index], cell, radius) && visit(index))
            return true;
    }
    for (int32_t y = window.top; y <= window.bottom; ++y) {
        for (int32_t x = window.left; x <= window.right; ++x) {
            for (int32_t index = m_last[static_cast<size_t>(y) * m_width + x]; index != kNone;
                 index = m_previous[index]) {
                if (IsNear(*m_items[index], cell, radius) && visit(index))
                    return true;
            }
        }
    }
    return false;
}

template <class Test>
bool MapItemGrid::AnyNear(const CellPoint& cell, float radius, Test&& test) const
{
    return ForEachNear(cell, radius, [&](int32_t index) { return test(*m_items[index]); });
}
