#pragma once

#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>
#include <string>

// A unit's appearance: per slot a permanent element and a time-limited one worn over it.
class UnitFaceSet {
public:
    static constexpr size_t kPlaces = 13;
    static constexpr int32_t kRecordSize = 156;
    // Expiry and server times count 100 ns.
    static constexpr int64_t kTicksPerDay = 864000000000LL;

    UnitFaceSet() = default;
    explicit UnitFaceSet(BaseFile& stream) { Read(stream); }

    // Overrides and expiries; the base ids stay.
    void Clear();
    // An override of 1350 or 1400 in slot 8 is dropped with its expiry. False for a cut stream.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;
    // Through a stream, so the slot-8 rule applies to copies too.
    void Assign(const UnitFaceSet& other);

    bool Contains(uint16_t id) const;
    // No element in any slot, base or worn over it.
    bool IsEmpty() const;
    // A permanent element becomes its slot's base, any other the override; false for an unknown element.
    bool SetElement(uint16_t id, int64_t expiry);
    // The override unless it is unset, unknown or a remover; else the base.
    uint16_t GetElement(int32_t slot) const;
    // Base ids outside the gender's defaults become the first default; true when some base was replaced.
    bool FixDefaults(bool male);
    // The overrides still running, each with its days left; empty when none.
    std::string GetOutfitInfoText(int64_t now) const;

    std::array<uint16_t, kPlaces> baseIds {};
    std::array<uint16_t, kPlaces> overrideIds {};
    std::array<int64_t, kPlaces> expiries {};
};
