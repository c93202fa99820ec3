#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>

// The static description of one kind of item, read from a "stuff" element.
class StuffProto : public Object {
public:
    enum EKind : int32_t {
        kKindArmor = 0,
        kKindWeapon = 1,
        kKindMedkit = 2,
        kKindTrap = 3,
        kKindSupply = 4,
        kKindOptic = 5,
        kKindUpgrade = 7,
        kKindSilencer = 8,
        kKindLaserPointer = 9,
        kKindSpecial = 10,
    };

    // The kind is the one of the file the element stands in.
    StuffProto(const XMLElement& element, int32_t kind);

    int32_t GetKind() const { return m_kind; }

    uint16_t id { 0 };
    // The stack size: the largest count one item may hold.
    uint16_t count { 1 };
    // The durability of a new item; 0 for an item that never wears.
    uint16_t attrition { 0 };

private:
    int32_t m_kind { kKindArmor };
};
