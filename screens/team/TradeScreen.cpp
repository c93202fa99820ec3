#include "screens/team/TradeScreen.h"

#include "client/NameTables.h"
#include "gui/ScreenManager.h"

TradeScreen::TradeScreen(const std::string& partner)
    : partnerNick(partner)
{
    name = ScreenNames[kTradeScreen];
}

bool TradeScreen::SetPartnerContainer(const IntrusivePtr<GameContainer>& container)
{
    if (container)
        ownContainer = MakeCounted<GameContainer>(*container);
    ownOffer->Clear();
    return true;
}

bool TradeScreen::ShowPartnerProposal(
    const IntrusivePtr<PlayerTag>& partner, const IntrusivePtr<GameContainer>& offer, int16_t value)
{
    partnerTag = partner;
    partnerOffer = offer;
    proposalValue = value;
    SetTradeState(kStateOpen);
    return true;
}

void SwitchToTradeScreen(const std::string& partner)
{
    ScreenManager::Instance()->Push(MakeCounted<TradeScreen>(partner), 0, true);
}
