#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>

// The world map the location areas lie on.
class GlobalMapStorage {
public:
    static constexpr size_t kMinRowLength = 3;

    GlobalMapStorage() = default;
    virtual ~GlobalMapStorage() = default;

    static GlobalMapStorage* Instance() { return Singleton<GlobalMapStorage>::Instance(); }

    // Replaces the whole map from a "globalmap" element; nothing happens without one.
    void Load(const IntrusivePtr<XMLElement>& element);
    bool IsInside(CellPoint cell) const { return cell.x >= 0 && cell.x < width && cell.y >= 0 && cell.y < height; }

    int16_t width { 0 };
    int16_t height { 0 };
};
