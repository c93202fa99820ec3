#pragma once

#include "gui/Screen.h"

// Spends a unit's skill and perk points.
class UnitPercScreen : public Screen {
public:
    UnitPercScreen();

    void ProcessInput() override { }

    bool HasUnsavedChanges() const { return m_changed; }
    void DiscardChanges() { m_changed = false; }
    // Takes the own units from the session again.
    void ReloadTeam() { ++teamReloads; }
    void SelectUnit(int32_t index) { selectedUnit = index; }

    static constexpr int32_t kNoUnit = 4;
    // The shown unit's index.
    int32_t selectedUnit { kNoUnit };
    int32_t teamReloads { 0 };

private:
    bool m_changed { false };
};
