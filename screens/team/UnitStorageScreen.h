#pragma once

#include "battle/world/GameContainer.h"
#include "gui/Screen.h"

// Moves items between the account's storage and the units.
class UnitStorageScreen : public Screen {
public:
    UnitStorageScreen();

    void ProcessInput() override { }

    // Sends the moves between storage and units not yet sent; false when there were none.
    bool SaveChanges() { return false; }
    // Both grids, weights, counts and overload texts.
    void Refresh() { ++refreshes; }
    void UpdateMoney() { ++moneyUpdates; }
    void ShowUpgradeResult(bool withSound) { upgradeResults += withSound ? 0 : 1; }
    void SetContainers(const IntrusivePtr<GameContainer>& unitItems, const IntrusivePtr<GameContainer>& storageItems)
    {
        unitContainer = unitItems;
        storageContainer = storageItems;
    }

    // Set when a battle replaces the screen: it goes away without sending its pending changes.
    bool withholdChanges { false };
    // The slot of the unit shown.
    int32_t shownUnit { 0 };
    IntrusivePtr<GameContainer> unitContainer;
    IntrusivePtr<GameContainer> storageContainer;
    int32_t refreshes { 0 };
    int32_t moneyUpdates { 0 };
    int32_t upgradeResults { 0 };
};
