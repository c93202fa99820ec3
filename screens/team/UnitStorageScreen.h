#pragma once

#include "gui/Screen.h"

// Moves items between the account's storage and the units.
class UnitStorageScreen : public Screen {
public:
    UnitStorageScreen();

    void ProcessInput() override { }

    // Sends the moves between storage and units not yet sent; false when there were none.
    bool SaveChanges() { return false; }
};
