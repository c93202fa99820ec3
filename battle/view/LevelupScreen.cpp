/*
 * Fills the level-up window by comparing two levels: the one the client remembered as previous and
 * the own player's current one. The differences in the level table go to the gift tiles, and the
 * newly opened areas and newly learnable perks are joined into one centre text. All of it happens
 * once, in the constructor, so the window doesn't follow later changes of the level.
 */
#include "battle/view/LevelupScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenCallbacks.h"
#include "model/world/LocationManager.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kLevelupLayout = "/-gui/levelupscreen.xml";
// Sizes both the gains and the tiles, so the tile index can't run past the array even when all
// gains are shown.
constexpr size_t kGiftTileCount = 4;
constexpr const char* kNewAreaStart = "#[*0]#{!0xFFFFFF22}";
constexpr const char* kNewAreaEnd = "#{!}\n";

// The value fills the placeholder in the text of textKey; the text of titleKey goes to the tile's
// "gifttitle" child.
struct LevelupGain {
    int32_t value;
    const char* textKey;
    const char* titleKey;
};

// New minus previous; the point counts wrap in 16 bits and read as signed.
std::array<LevelupGain, kGiftTileCount> ComputeLevelupGains(int32_t previousLevel, int32_t newLevel)
{
    LevelEntry before;
    LevelEntry after;
    GameRules::Instance()->SumLevelTable(before, previousLevel, true);
    GameRules::Instance()->SumLevelTable(after, newLevel, true);
    // Subtracts as unsigned, since signed overflow would be undefined; the cast back restores the
    // sign, so 90 after 100 gives -10.
    auto wide = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    // The cut to 16 bits makes the difference wrap: -32768 after 32767 gives 1, and 3 after 5
    // gives -2.
    auto narrow = [](int16_t a, int16_t b) {
        return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b)));
    };
    // The order here is the order in which the tiles are filled.
    return { {
        { wide(after.hp, before.hp), "Screen.GameFinish.maximumHP", "Screen.GameFinish.maximumHPtitle" },
        { wide(after.force, before.force), "Screen.GameFinish.maximumWeight", "Screen.GameFinish.maximumWeighttitle" },
        { narrow(after.perc, before.perc), "Screen.GameFinish.freePerk", "Screen.GameFinish.freePerktitle" },
        { narrow(after.skill, before.skill), "Screen.GameFinish.freeSkill", "Screen.GameFinish.freeSkilltitle" },
    } };
}

std::string ListNewAreas(int16_t previousLevel, int16_t newLevel)
{
    const LocationManager* locations = LocationManager::Instance();
    const std::vector<IntrusivePtr<LocationArea>> before = locations->GetAreasForLevel(previousLevel);
    std::string text;
    for (const IntrusivePtr<LocationArea>& area : locations->GetAreasForLevel(newLevel)) {
        if (std::find(before.begin(), before.end(), area) != before.end())
            continue;
        // The heading goes in only before the first new area, so the result is empty when no area
        // is new.
        if (text.empty())
            text = Text("Screen.GameFinish.newArea");
        text += kNewAreaStart + Text(area->title) + kNewAreaEnd;
    }
    return text;
}

// Takes the perks learnable at the new level and removes those learnable before: with {1, 2}
// before and {1, 2, 5} now, only 5 is shown. From a previous level of 1 or less, first-level perks
// are kept, so going from 1 to 2 lists them along with the second level's.
std::string ListNewPerkIcons(int32_t previousLevel, int32_t newLevel)
{
    // A fresh manager instead of the own player's, so the lists are asked for by level and not
    // from that player's stats.
    auto blank = MakeCounted<StatManager>(StatManager::kOwnerUnit);
    const std::set<int16_t> atFirstLevel = blank->ListLearnablePerks(1);
    std::set<int16_t> learnable = blank->ListLearnablePerks(newLevel);
    for (int16_t id : blank->ListLearnablePerks(previousLevel)) {
        // From the first level on, nothing was learnable before.
        if (previousLevel <= 1 && atFirstLevel.count(id) != 0)
            continue;
        learnable.erase(id);
    }
    if (learnable.empty())
        return "";
    std::string text = Text("Screen.GameFinish.newPerk");
    for (int16_t id : learnable) {
        // An id without a prototype adds no icon.
        if (IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, id))
            text += perk->GetIconMarkup(false);
    }
    return text;
}

}

LevelupScreen::LevelupScreen()
{
    const bool loaded = Load(kLevelupLayout);
    name = ScreenNames[kLevelupScreen];
    if (!loaded)
        return;
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);

    const GameClient* client = GameClient::Instance();
    const auto previousLevel = static_cast<uint16_t>(client->previousLevel);
    // Without an own player both levels stay equal, so the gains are 0, the tiles remain hidden
    // and no area counts as new.
    int16_t newLevel = static_cast<int16_t>(previousLevel);
    if (client->ownPlayer)
        newLevel = client->ownPlayer->level;
    else
        LogLine(LogLevelWarning) << "LevelupScreen: no own player, the previous level is shown";
    if (IntrusivePtr<GUIComponent> message = GetComponent("levelmessage"))
        message->SetCaption(FormatText(Text("Screen.GameFinish.LevelUp"), { int32_t { newLevel } }));

    const std::array<LevelupGain, kGiftTileCount> gains = ComputeLevelupGains(previousLevel, newLevel);
    std::array<IntrusivePtr<GUIComponent>, kGiftTileCount> tiles;
    // The layout names its tiles from "gift1" on. All are hidden first, so those that get no gain
    // stay out of sight.
    for (size_t i = 0; i < kGiftTileCount; ++i) {
        tiles[i] = GetComponent("gift" + std::to_string(i + 1));
        if (tiles[i])
            tiles[i]->SetVisible(false);
    }
    size_t nextTile = 0;
    for (const LevelupGain& gain : gains) {
        if (gain.value == 0)
            continue;
        // The index moves on only for a gain that isn't 0, which leaves no gaps: gains of 10, 0,
        // 1, 0 fill "gift1" and "gift2". A tile missing from the layout still uses up its turn,
        // and that gain is not shown.
        const IntrusivePtr<GUIComponent>& tile = tiles[nextTile++];
        if (!tile)
            continue;
        tile->SetVisible(true);
        tile->SetCaption(FormatText(Text(gain.textKey), { gain.value }));
        if (IntrusivePtr<GUIComponent> title = tile->FindChild("gifttitle", true))
            title->SetCaption(Text(gain.titleKey));
    }

    const std::string centre = ListNewAreas(static_cast<int16_t>(previousLevel), newLevel)
        + ListNewPerkIcons(previousLevel, newLevel);
    // Set even when the text is empty, so a caption from the layout does not remain.
    if (IntrusivePtr<GUIComponent> centreText = GetComponent("giftcenter"))
        centreText->SetCaption(centre);
}
