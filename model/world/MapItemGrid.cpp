#include "model/world/MapItemGrid.h"

#include <algorithm>
#include <cmath>

MapItemGrid::MapItemGrid(int32_t width, int32_t height)
    : m_width(std::max(0, width))
    , m_height(std::max(0, height))
    , m_last(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kNone)
{
}

void MapItemGrid::Add(const IntrusivePtr<MapItem>& item)
{
    auto index = static_cast<int32_t>(m_items.size());
    m_items.push_back(item);
    int32_t x = item->cell.x;
    int32_t y = item->cell.y;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        m_outside.push_back(index);
        m_previous.push_back(kNone);
        return;
    }
    int32_t& last = m_last[static_cast<size_t>(y) * m_width + x];
    m_previous.push_back(last);
    last = index;
}

void MapItemGrid::Add(const MapItemList& items)
{
    for (const IntrusivePtr<MapItem>& item : items)
        Add(item);
}

bool MapItemGrid::GetWindow(const CellPoint& cell, float radius, Window& window) const
{
    // On a grid of at most 2^14 cells a side, a difference that wraps in 16 bits is still longer than the side,
    // so a radius below the side finds every near item in the square round the cell; one more cell keeps float
    // rounding out of the answer.
    int32_t side = std::max(m_width, m_height);
    if (side > kMaxWindowedSide || !(radius < static_cast<float>(side)))
        return false;
    int32_t reach = radius < 0 ? 0 : static_cast<int32_t>(std::ceil(radius)) + 1;
    window.left = std::max(0, cell.x - reach);
    window.right = std::min(m_width - 1, cell.x + reach);
    window.top = std::max(0, cell.y - reach);
    window.bottom = std::min(m_height - 1, cell.y + reach);
    int64_t cells = int64_t(std::max(0, window.right - window.left + 1)) * std::max(0, window.bottom - window.top + 1);
    return cells < static_cast<int64_t>(m_items.size());
}

MapItemList MapItemGrid::FindNear(const CellPoint& cell, float radius) const
{
    std::vector<int32_t> found;
    ForEachNear(cell, radius, [&](int32_t index) {
        found.push_back(index);
        return false;
    });
    std::sort(found.begin(), found.end());
    MapItemList items;
    items.reserve(found.size());
    for (int32_t index : found)
        items.push_back(m_items[index]);
    return items;
}
