#pragma once

#include "battle/world/GameContainer.h"
#include "gui/Screen.h"
#include "lobby/PlayerTag.h"

#include <cstdint>
#include <string>

// The trade with another player.
class TradeScreen : public Screen {
public:
    enum ETradeState : int32_t {
        kStateOpen = 0,
        kStateOwnConfirmed = 2,
        kStatePartnerConfirmed = 3,
    };

    explicit TradeScreen(const std::string& partner = "");

    void ProcessInput() override { }

    void SetTradeState(int32_t state) { m_tradeState = state; }
    int32_t GetTradeState() const { return m_tradeState; }
    // Shows a copy of the own container as it now is and empties the own offer.
    bool SetPartnerContainer(const IntrusivePtr<GameContainer>& container);
    // The partner's offer; the offers may change again.
    bool ShowPartnerProposal(
        const IntrusivePtr<PlayerTag>& partner, const IntrusivePtr<GameContainer>& offer, int16_t value);

    std::string partnerNick;
    IntrusivePtr<GameContainer> ownContainer;
    IntrusivePtr<GameContainer> ownOffer { MakeCounted<GameContainer>(0, 0) };
    IntrusivePtr<GameContainer> partnerOffer;
    IntrusivePtr<PlayerTag> partnerTag;
    int16_t proposalValue { 0 };

private:
    int32_t m_tradeState { kStateOpen };
};

// Opens the trade with the partner.
void SwitchToTradeScreen(const std::string& partner);
