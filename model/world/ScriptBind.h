#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <string>

// A named thing a script watches: one cell (a unit or a map object found there when bound) or an area.
class ScriptBind : public Object {
public:
    static constexpr int32_t kKindNone = -1;
    static constexpr int32_t kKindUnit = 4;
    static constexpr int32_t kKindArea = 6;

    ScriptBind() = default;
    ScriptBind(const ScriptBind& other) = default;

    static IntrusivePtr<ScriptBind> Parse(const XMLElement& element);

    bool IsOneCell() const { return first == second; }
    // Borders included; false whenever the first cell lies past the second.
    bool ContainsCell(const CellPoint& cell) const;

    std::string name;
    CellPoint first { -1, -1 };
    CellPoint second { -1, -1 };
    int32_t kind { kKindNone };
    int64_t unitId { 0 };
};
