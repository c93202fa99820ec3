#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "rules/ClanMedalProto.h"

#include <cstdint>
#include <string>
#include <vector>

// One award a clan holds, and its place in the clan's display of awards.
class ClanMedal : public Object {
public:
    ClanMedal() = default;
    // A prototype id other than 0 is looked up at once.
    ClanMedal(uint32_t medalId, uint16_t medalProtoId, int64_t medalTime, int16_t medalOrder);

    // The fields as they stand on the wire, then the prototype lookup; false for a short stream.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    int16_t GetOrder() const { return order; }
    // Marks the medal changed when the order differs.
    void SetOrder(int16_t newOrder);
    std::string GetIconMarkup(bool large) const;
    std::string GetTitle() const;
    std::string GetHint() const;

    uint32_t id { 0 };
    uint16_t protoId { 0 };
    // Local file time after reading.
    int64_t time { 0 };
    // Null when the prototype is unknown.
    IntrusivePtr<ClanMedalProto> proto;
    // 0, 1, 2 ... shown, with single gaps; negative hidden.
    int16_t order { 0 };
    bool changed { false };

private:
    void LookUpProto();
};

// A clan's awards; after any ordering operation the list order is the display order.
class ClanMedalList : public Object {
public:
    // More do not fit the orders of one display.
    static constexpr size_t kMaxMedals = 0x7FFF;
    // Where a hidden medal goes before the next renumbering puts it among the others.
    static constexpr int16_t kHiddenMark = -10000;

    // Empties the list, then a count and the medals; their times move to the local clock. A count the stream
    // cannot hold, or more than kMaxMedals, is refused and leaves the list empty.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    // Copies of the other list's medals; marks the list changed.
    void CopyFrom(const ClanMedalList& other);
    int32_t GetCount() const { return static_cast<int32_t>(medals.size()); }
    int32_t CountHidden() const;
    IntrusivePtr<ClanMedal> FindById(uint32_t id) const;
    // Medals won from..to inclusive, appended to out in list order when given.
    int32_t CountInRange(int64_t from, int64_t to, std::vector<IntrusivePtr<ClanMedal>>* out = nullptr) const;
    // The other list's orders for the medals of the same id; true and marked changed when any differed.
    bool ApplyOrders(const ClanMedalList& other);

    // Sorts into display order (with byIdOnly, the newest id first whatever the orders) and numbers the medals:
    // hidden ones -H..-1, shown ones from 0 with single gaps kept.
    void Renumber(bool byIdOnly = false);
    // Puts medal id next to medal targetId, before or after it.
    bool MoveMedal(uint32_t id, uint32_t targetId, bool before);
    // Opens a gap before or after the shown medal id.
    bool InsertGap(uint32_t id, bool before);
    bool RemoveGap(uint32_t id, bool before);
    bool HideMedal(uint32_t id);

    bool changed { false };
    std::vector<IntrusivePtr<ClanMedal>> medals;

private:
    int32_t IndexOf(uint32_t id) const;
    // The list positions of the pair around medal id, or false when it is no pair of shown medals.
    bool FindShownPair(uint32_t id, bool before, size_t& first, size_t& second) const;
    void ShiftOrders(size_t from, size_t to, int32_t delta);
};
