#pragma once

#include "gui/PopupScreen.h"
#include "lobby/PrizeNotify.h"

// Shows one prize notice taken from the queue; OK closes it.
class RewardScreen : public PopupScreen {
public:
    explicit RewardScreen(const IntrusivePtr<PrizeNotify>& notice);

    const IntrusivePtr<PrizeNotify>& GetNotice() const { return m_notice; }

private:
    IntrusivePtr<PrizeNotify> m_notice;
};
