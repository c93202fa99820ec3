#pragma once

#include "core/object/BaseCounted.h"

// The participants' marks on the battle map, one per participant.
class MarkManager : public Object {
public:
    explicit MarkManager(bool showFlags = true)
        : m_showFlags(showFlags)
    {
    }
    ~MarkManager() override = default;

    // The user's choice to show the marks' flags.
    bool IsShowingFlags() const { return m_showFlags; }

private:
    bool m_showFlags;
};
