#pragma once

#include "gui/Screen.h"

// Spends a unit's skill and perk points.
class UnitPercScreen : public Screen {
public:
    UnitPercScreen();

    void ProcessInput() override { }

    bool HasUnsavedChanges() const { return m_changed; }
    void DiscardChanges() { m_changed = false; }

private:
    bool m_changed { false };
};
