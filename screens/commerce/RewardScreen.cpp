#include "screens/commerce/RewardScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "lobby/ClanMedalProto.h"

#include <array>

namespace {

constexpr int32_t kClanAwardPrize = 5;
constexpr std::array<const char*, 5> kPrizeMessageKeys
    = { nullptr, "buy_art", "prize_tournament1", "prize_tournament2", "prize_online" };

}

std::string PrizeMessageText(const PrizeNotify& notice)
{
    if (notice.kind > 0 && static_cast<size_t>(notice.kind) < kPrizeMessageKeys.size())
        return Text(kPrizeMessageKeys[static_cast<size_t>(notice.kind)]);
    if (notice.kind != kClanAwardPrize)
        return std::string();
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(static_cast<uint16_t>(notice.value)) : nullptr;
    return FormatText(Text("prize_clanaward"),
        { clan ? clan->GetNameMarkup() : std::string(), FormatClanAwardIcon(notice.id, true),
            Text(ClanAwardTitleKey(notice.id)) });
}

RewardScreen::RewardScreen(const IntrusivePtr<PrizeNotify>& notice)
    : PopupScreen(kPopupInfo, "")
    , m_notice(notice)
{
    name = ScreenNames[kRewardScreen];
    if (notice)
        SetMessageText(PrizeMessageText(*notice), 0, 0);
}
