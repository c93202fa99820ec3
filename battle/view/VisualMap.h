#pragma once

#include "battle/world/Map.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"

// The battle map's presentation: the minimap and the see-through terrain. A battle keeps one.
class VisualMap : public Object {
public:
    VisualMap() = default;
    explicit VisualMap(const IntrusivePtr<Map>& map)
        : m_map(map)
    {
    }
    ~VisualMap() override = default;

    const IntrusivePtr<Map>& GetMap() const { return m_map; }

private:
    IntrusivePtr<Map> m_map;
};
