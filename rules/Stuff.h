#pragma once

#include "core/util/file/BaseFile.h"
#include "rules/ModificationSet.h"
#include "rules/StuffProto.h"

#include <array>
#include <cstdint>
#include <string>

// One item a player owns; what it shares with its kind comes from its prototype.
class Stuff : public Object {
public:
    static constexpr size_t kUpgradeSlots = 5;
    static constexpr int16_t kNewDurability = 32000;
    static constexpr uint8_t kModificationTenfoldDurability = 1;
    static constexpr uint8_t kModificationNoWear = 2;

    // The new durability; 0 (prototype reference null, the rest kept) for an unknown id.
    int16_t SetPrototype(uint16_t id);
    const IntrusivePtr<StuffProto>& GetPrototype() const { return m_prototype; }

    // False for a failed stream and for an unknown prototype; the stream then stands inside the item.
    bool Read(BaseFile& stream);
    // The prototype must be set: its kind decides what follows the durability.
    void Write(BaseFile& stream) const;

    int16_t GetMaxDurability() const;
    void Normalize();

    int64_t id { 0 };
    uint16_t protoId { 0 };
    int16_t count { 1 };
    int16_t durability { kNewDurability };
    std::array<uint16_t, kUpgradeSlots> upgrades {};
    ModificationSet modifications;
    std::string text;

private:
    IntrusivePtr<StuffProto> m_prototype;
};
