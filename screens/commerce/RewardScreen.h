#pragma once

#include "gui/GUIScreen.h"
#include "model/lobby/PrizeNotify.h"

#include <cstdint>
#include <string>

// The message of a prize by its source: a bought artefact, a tournament place, an online prize or a clan award; a
// personal award has none.
std::string PrizeMessageText(const PrizeNotify& notice);

// One prize or award notice taken from the queue: the award with its title and description, or the prize's
// message, and what the player gets. OK closes it. The notice is not kept.
class RewardScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/rewardscreen.xml";
    // OK takes the nodes of the screen's layer and of those above it up to this one away at once.
    static constexpr int32_t kTopLayer = 90;
    // The notice's type of a personal award; the others are prizes.
    static constexpr int32_t kTypeAward = 0;
    // The prize kind of an item; 0 and above are account features.
    static constexpr int16_t kPrizeItem = -1;

    explicit RewardScreen(const IntrusivePtr<PrizeNotify>& notice);

    void OnOkClick();
};

// The prize line of the notice: its experience, its coins, its item or its account feature, the first that
// applies, into "prizename" and "prizeicon"; a missing item hides "prizemsg".
void FillPrizePanel(RewardScreen& screen, PrizeNotify& notice);
