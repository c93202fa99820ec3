#pragma once

#include "gui/Screen.h"

#include <cstdint>

// The battle inventory of one of the own units.
class UnitInventoryScreen : public Screen {
public:
    static constexpr int32_t kNoUnit = -1;
    // The click that closes the screen is not to act on the battle map.
    static constexpr int32_t kCloseActionLockMs = 500;

    explicit UnitInventoryScreen(int32_t slot = 0);
    ~UnitInventoryScreen() override;

    void ProcessInput() override { }

    // Shows own unit 0 to 2 with its container; false for another index.
    bool SelectUnit(int32_t slot);
    int32_t GetUnitIndex() const { return m_unitIndex; }
    int32_t GetSelectCount() const { return m_selects; }

private:
    int32_t m_unitIndex { kNoUnit };
    int32_t m_selects { 0 };
};
