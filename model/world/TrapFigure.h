#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"

#include <cstdint>
#include <string>

// A trap's picture on the map, as the trap drives it; the battle view's visual trap is one. The view installs
// the maker at start-up; until then traps have no picture.
class TrapFigure : public Object {
public:
    using Maker = IntrusivePtr<TrapFigure> (*)(const std::string& templatePath, uint32_t color);

    static void InstallMaker(Maker maker);
    // Null before a maker is installed.
    static IntrusivePtr<TrapFigure> Make(const std::string& templatePath, uint32_t color);

    // A cell with x < 0 hides the trap; the same cell again changes nothing.
    virtual void SetCell(const CellPoint& cell) = 0;
    virtual uint32_t GetColor() const = 0;
};
