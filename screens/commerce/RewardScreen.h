#pragma once

#include "gui/PopupScreen.h"
#include "lobby/PrizeNotify.h"

#include <string>

// The message of a prize by its source: a bought artefact, a tournament place, an online prize or a clan award; a
// personal award has none.
std::string PrizeMessageText(const PrizeNotify& notice);

// Shows one prize notice taken from the queue; OK closes it.
class RewardScreen : public PopupScreen {
public:
    explicit RewardScreen(const IntrusivePtr<PrizeNotify>& notice);

    const IntrusivePtr<PrizeNotify>& GetNotice() const { return m_notice; }

private:
    IntrusivePtr<PrizeNotify> m_notice;
};
