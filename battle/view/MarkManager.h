#pragma once

#include "battle/view/VisualMark.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "model/lobby/PlayerItem.h"

#include <cstdint>
#include <map>

// The participants' marks on the battle map, one per participant, in ascending player id. Only the own mark shows
// unless the user chose to see them all.
class MarkManager : public Object {
public:
    static constexpr uint32_t kOwnColor = 0xFFFFFFFF;
    // A participant index outside the colour table gets this one.
    static constexpr uint32_t kFallbackColor = 0xFFFFFFFF;

    explicit MarkManager(bool showAll = true);
    ~MarkManager() override = default;

    // Creates the participant's mark at its mark cell, or moves the one it has; null without a participant.
    IntrusivePtr<VisualMark> AddMark(const IntrusivePtr<PlayerItem>& participant);
    void SetShowAll(bool showAll);
    bool IsShowingAll() const { return m_showAll; }
    // The shown mark on the cell with the lowest player id, or null.
    IntrusivePtr<VisualMark> FindAt(const CellPoint& cell) const;
    const std::map<int64_t, IntrusivePtr<VisualMark>>& GetMarks() const { return m_marks; }

private:
    static bool IsOwn(int64_t playerId);

    bool m_showAll { true };
    std::map<int64_t, IntrusivePtr<VisualMark>> m_marks;
};
