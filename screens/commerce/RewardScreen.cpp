/*
 * Shows one prize or award notice and lets OK close it. The constructor loads the layout and then
 * branches: an award gets its icon, title and description, while a prize hides the award parts,
 * moves its own components down and gets a message picked by the notice's kind. Both branches then
 * look the item up in the client's storage and end in FillPrizePanel, which writes the prize line.
 * That lookup stores its result in the notice itself, so it has to come before the panel is
 * filled.
 */
#include "screens/commerce/RewardScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"
#include "rules/AbilityTypeNames.h"
#include "rules/ClanMedalProto.h"
#include "rules/PrototypeRepository.h"
#include "screens/lobby/common/AwardTexts.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kClanAwardPrize = 5;
// Indexed by the notice's kind. Slot 0 is null and PrizeMessageText never reads it, as it looks up
// kinds 1 to 4 here; kind 5, the clan award, lies past the end and is built separately.
constexpr std::array<const char*, 5> kPrizeMessageKeys
    = { nullptr, "buy_art", "prize_tournament1", "prize_tournament2", "prize_online" };

// A prize's message takes the room of the award; its prize line moves down with it.
constexpr float kPrizeMessageDrop = 140.0f;
constexpr float kPrizeNameDrop = 40.0f;
constexpr float kPrizeIconDrop = 30.0f;

constexpr const char* kExperienceKey = "Stat.expirience";
constexpr const char* kExperienceIcon = "#{extra_exp}";
constexpr const char* kCoinsIcon = "#{ec}";
constexpr const char* kFeatureKeyPrefix = "award_";
// An item prize's icon is drawn as for a player who may use anything, with its stack count.
constexpr int32_t kItemIconLevel = 1000;
constexpr uint8_t kItemIconFlags = 1;

// The ability whose icon shows an account feature, by feature; 0 for the others.
constexpr std::array<std::pair<int16_t, uint16_t>, 5> kFeatureAbilities
    = { { { 1, 100 }, { 2, 1 }, { 5, 8 }, { 6, 9 }, { 13, 23 } } };

// Searches the table in order: feature 5 gives ability 8, and feature 3, which has no row, gives
// 0.
uint16_t FeatureAbility(int16_t feature)
{
    for (const auto& [kind, ability] : kFeatureAbilities) {
        if (kind == feature)
            return ability;
    }
    return 0;
}

void SetCaption(const IntrusivePtr<GUIComponent>& component, const std::string& text)
{
    if (component)
        component->SetCaption(text);
}

void MoveDown(const IntrusivePtr<GUIComponent>& component, float distance)
{
    if (component)
        component->SetPositionVec(component->GetPosition() + Vector3(0.0f, distance, 0.0f));
}

// The icon and the name of an account-feature prize; a null icon when the feature has none.
IntrusivePtr<SceneNode> ShowFeature(const PrizeNotify& notice, const IntrusivePtr<GUIComponent>& name)
{
    // Static, so a run of notices with bad kinds writes a single warning to the log rather than
    // one for each screen.
    static bool s_reported = false;
    const int16_t feature = notice.value2;
    // The feature indexes AbilityTypeNames further down, so it has to lie in 0 to
    // kAbilityTypeCount - 1. The item kind, -1, has been taken out by FillPrizePanel before this
    // call.
    if (feature < 0 || feature >= kAbilityTypeCount) {
        if (!s_reported)
            LogLine(LogLevelWarning) << "RewardScreen: prize kind " << int32_t { feature } << " names no feature";
        s_reported = true;
        return nullptr;
    }
    IntrusivePtr<Ability> ability = PrototypeRepository::Instance()->FindAbility(FeatureAbility(feature));
    if (!ability)
        return nullptr;
    const std::string key = std::string(kFeatureKeyPrefix) + AbilityTypeNames[static_cast<size_t>(feature)];
    // The cast keeps the low 16 bits as a signed number: 0xFFFF would be shown as -1.
    SetCaption(name, FormatText(Text(key), { int32_t { static_cast<int16_t>(notice.value3) } }));
    return ability->CreateIconNode(false);
}

}

std::string PrizeMessageText(const PrizeNotify& notice)
{
    if (notice.kind > 0 && static_cast<size_t>(notice.kind) < kPrizeMessageKeys.size())
        return Text(kPrizeMessageKeys[static_cast<size_t>(notice.kind)]);
    if (notice.kind != kClanAwardPrize)
        return std::string();
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    // The id is cut to 16 bits for the lookup. Without a clan list or a matching clan the sentence
    // is still built, with an empty clan name.
    IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(static_cast<uint16_t>(notice.value)) : nullptr;
    return FormatText(Text("prize_clanaward"),
        { clan ? clan->GetNameMarkup() : std::string(), FormatClanAwardIcon(notice.id, true),
            Text(ClanAwardTitleKey(notice.id)) });
}

RewardScreen::RewardScreen(const IntrusivePtr<PrizeNotify>& notice)
{
    name = ScreenNames[kRewardScreen];
    // Without its layout the screen stays empty: no handler is set and the notice is left
    // untouched.
    if (!Load(kLayoutPath))
        return;
    SetHandler("okbutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnOkClick();
    });
    if (!notice)
        return;
    if (notice->kind != kTypeAward) {
        for (const char* hidden : { "award", "awardedmsg" }) {
            if (IntrusivePtr<GUIComponent> component = GetComponent(hidden))
                component->SetVisible(false);
        }
        IntrusivePtr<GUIComponent> message = GetComponent("prizemsg");
        MoveDown(message, kPrizeMessageDrop);
        SetCaption(message, PrizeMessageText(*notice));
        MoveDown(GetComponent("prizename"), kPrizeNameDrop);
        MoveDown(GetComponent("prizeicon"), kPrizeIconDrop);
    } else {
        const auto level = static_cast<uint8_t>(notice->value);
        SetCaption(GetComponent("award"), AwardIconMarkup(notice->id, level, false));
        SetCaption(GetComponent("awardtitle"), AwardTitleText(notice->id, level));
        SetCaption(GetComponent("awarddescription"), AwardHintText(notice->id, level));
    }
    const IntrusivePtr<GameContainer>& storage = GameClient::Instance()->storage;
    notice->item = storage ? storage->FindById(notice->itemId) : nullptr;
    FillPrizePanel(*this, *notice);
}

void RewardScreen::OnOkClick()
{
    Close(nullptr);
    SceneGraph::Instance()->KillLayers(GetLayer(), kTopLayer);
}

void FillPrizePanel(RewardScreen& screen, PrizeNotify& notice)
{
    IntrusivePtr<GUIComponent> name = screen.GetComponent("prizename");
    IntrusivePtr<GUIComponent> icon = screen.GetComponent("prizeicon");
    // Experience wins over the other contents: with value5 at 50 the icon caption becomes
    // "50#{extra_exp}" and the coins, item and feature are not looked at.
    if (notice.value5 != 0) {
        SetCaption(name, Text(kExperienceKey));
        SetCaption(icon, std::to_string(notice.value5) + kExperienceIcon);
        return;
    }
    // Coins set the icon caption alone, so the name keeps what the layout gave it.
    if (notice.value4 != 0) {
        SetCaption(icon, std::to_string(notice.value4) + kCoinsIcon);
        return;
    }
    IntrusivePtr<SceneNode> node;
    if (notice.value2 == RewardScreen::kPrizeItem) {
        if (!notice.item) {
            if (IntrusivePtr<GUIComponent> message = screen.GetComponent("prizemsg"))
                message->SetVisible(false);
            return;
        }
        node = notice.item->CreateIconNode(nullptr, kItemIconLevel, kItemIconFlags);
        SetCaption(name, notice.item->GetDisplayName(true));
    } else {
        node = ShowFeature(notice, name);
    }
    // ShowFeature and the item branch have set the name by now, so a missing icon still leaves a
    // readable prize line.
    if (!node || !icon || !icon->GetNode())
        return;
    // One layer above the screen, which is inside the range that OnOkClick clears.
    node->SetLayer(screen.GetLayer() + 1, true);
    icon->GetNode()->Attach(node);
}
