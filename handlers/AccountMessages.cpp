/*
 * Applies the server's messages about the account, the own units and items, prizes and payments,
 * and shows other players' profiles. A handler that has a body to read decodes it through a
 * MessageReader into local values, and touches the shared GameClient state or a screen only once
 * Finish has accepted the body. After that it refreshes those affected screens that happen to be
 * open. A false result means that the message was refused or could not be shown.
 */
#include "handlers/AccountMessages.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/NameTables.h"
#include "client/messages/HandlerSupport.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/OpenWebPage.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/MessagePopup.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/PrizeNotify.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kPollPauseMs = 3000;
constexpr const char* kCounterSound = "/sound/counter.ogg";
constexpr const char* kTargetMarker = "&target=";
constexpr const char* kAccessMarker = "&access=";
constexpr int32_t kCapacityStat = 1;
constexpr int8_t kChangeRemoved = -1;
constexpr int8_t kChangeAdded = 1;
// While one of these is the top screen, an arriving profile is dropped; the same screens lower in
// the stack do not block it.
constexpr std::array<EScreenName, 3> kProfileBlockers = { kApproveScreen, kPopupScreen, kClanInfoScreen };

// Kept outside the handler because OpenGiveMoneyPage, which is also the popup's callback, takes no
// arguments.
std::string s_giveMoneyUrl;

// The address comes from the server: only a web page on the web site's host opens.
void OpenGiveMoneyPage()
{
    OpenSitePage(s_giveMoneyUrl);
}

// Cuts out the text between the two markers, which must come in this order. In
// "x&target=bob&access=1" the first marker is at 1 and is 8 long, so the text starts at 9, ends
// before 12 and is "bob". A missing marker, a wrong order or nothing between them gives an empty
// string.
std::string GiveMoneyTarget(const std::string& url)
{
    const size_t target = url.find(kTargetMarker);
    const size_t access = url.find(kAccessMarker);
    if (target == std::string::npos || access == std::string::npos || access < target)
        return "";
    const size_t start = target + std::char_traits<char>::length(kTargetMarker);
    return start < access ? url.substr(start, access - start) : "";
}

// Holds the decoded fields until the whole body is accepted, so that a cut message changes nothing
// in the player.
struct ChargeBody {
    int8_t accountFlags { 0 };
    std::array<uint32_t, 4> values {};
    uint16_t randomBattleCost { 0 };
    std::array<int8_t, 2> charges {};
    int64_t randomBattleTime { 0 };
};

// Tells the user what a charge notice brought. The sound marks every gain of coins, but the chat
// line is left out while the shop or the unit storage is open. Coins that were spent or stayed the
// same pass silently.
void ReportCharge(int64_t gain, const std::array<int8_t, 2>& before, const std::array<int8_t, 2>& after)
{
    const bool shopOpen = FindScreen<ShopScreen>(kShopScreen) != nullptr;
    const bool storageOpen = FindScreen<UnitStorageScreen>(kUnitStorageScreen) != nullptr;
    if (gain > 0) {
        if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kCounterSound))
            sound->Play();
        if (!shopOpen && !storageOpen)
            PushSystemLine(kChannelActive, FormatText(Text("msg.charged"), { gain }));
    }
    // A rise in either charge is enough: from {1, 2} to {2, 1} is reported, while equal or lower
    // values in both places are not.
    if (after[0] <= before[0] && after[1] <= before[1])
        return;
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateClanPanel();
    PushSystemLine(kChannelActive,
        FormatText(Text("attack.gotability"), { static_cast<int32_t>(after[0]), static_cast<int32_t>(after[1]) }));
}

// The container holding the item: the storage first, then the units' containers.
IntrusivePtr<GameContainer> FindHolder(const GameClient& client, int64_t itemId)
{
    if (client.storage && client.storage->FindById(itemId))
        return client.storage;
    for (const IntrusivePtr<GameContainer>& container : client.unitContainers) {
        if (container && container->FindById(itemId))
            return container;
    }
    return nullptr;
}

// The item is returned even if its record was cut short, so the caller has to check the reader's
// Finish before using it.
IntrusivePtr<Stuff> ReadStuff(MessageReader& reader)
{
    auto item = MakeCounted<Stuff>();
    reader.Record([&](BaseFile& stream) { return item->Read(stream); });
    return item;
}

}

bool HandleAccountUpdate(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint8_t hasCharacter = 0;
    AccountInfo account;
    int64_t characterId = 0;
    uint16_t characterLevel = 0;
    int32_t countdown = LoginData::kNoCountdown;
    reader >> hasCharacter;
    account.Read(reader);
    // These three fields are on the wire only when there is a character; otherwise the defaults
    // above stand and clear the stored id and countdown.
    if (hasCharacter != 0)
        reader >> characterId >> characterLevel >> countdown;
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    client->account = account;
    client->loginData.characterId = characterId;
    client->loginData.deletionCountdown = countdown;
    // The level is the one character value that keeps its earlier content when the account has no
    // character.
    if (hasCharacter != 0)
        client->loginData.characterLevel = characterLevel;
    const bool locked = (account.flags & AccountInfo::kFlagLocked) != 0;
    // A play request waits for this message. It is cleared before the join is sent, so that a
    // later account update does not join a second time. A locked account falls through to the menu
    // and leaves the request standing.
    if (hasCharacter != 0 && !locked && client->playRequested) {
        client->SetPauseIncoming(false);
        client->playRequested = false;
        SendJoinWorld(characterId);
        return true;
    }
    if (IntrusivePtr<MainMenuScreen> menu = MainMenuScreen::Find())
        menu->Refresh();
    else
        SwitchToMainMenuScreen();
    return true;
}

bool HandlePlayerInfo(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    PlayerInfoData data;
    data.player = MakeCounted<Player>();
    reader.Record([&](BaseFile& stream) {
        data.player->Read(stream);
        return true;
    });
    // The body has no unit count: it must carry exactly kUnitCount units, each followed directly
    // by its outfit.
    for (size_t slot = 0; slot < Player::kUnitCount; ++slot) {
        data.units[slot] = MakeCounted<Unit>(0, 0);
        reader.Record([&](BaseFile& stream) {
            data.units[slot]->Read(stream);
            data.outfits[slot] = ReadOutfitInfo(stream);
            return true;
        });
    }
    uint8_t attackError = 0;
    reader >> data.locationState >> data.combatName >> attackError >> data.player->accountFlags
        >> data.player->country;
    if (!reader.Finish())
        return false;
    data.attackError = attackError;

    ScreenManager* screens = ScreenManager::Instance();
    // Checked only after the body has been read, since a blocked profile is a matter of the screen
    // and not of the message.
    if (IntrusivePtr<Screen> top = screens->Top()) {
        for (EScreenName blocker : kProfileBlockers) {
            if (top->name == ScreenNames[blocker])
                return false;
        }
    }
    IntrusivePtr<PlayerInfoScreen> profile = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
    // An open profile screen is filled again instead of a second one being stacked on it.
    if (!profile) {
        profile = MakeCounted<PlayerInfoScreen>();
        screens->Push(profile, 0, true);
    }
    profile->Refresh(data);
    return true;
}

bool HandleChargeNotice(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    // Everything below writes through ownPlayer, so the message is refused while there is no own
    // player.
    if (reader.Remaining() == 0 || !HasOwnPlayer(reader.GetId()))
        return false;
    ChargeBody body;
    reader >> body.accountFlags;
    for (uint32_t& value : body.values)
        reader >> value;
    reader >> body.randomBattleCost >> body.charges[0] >> body.charges[1] >> body.randomBattleTime;
    if (!reader.Finish())
        return false;

    GameClient* client = GameClient::Instance();
    Player& player = *client->ownPlayer;
    // The old coins and charges are copied before they are overwritten, because ReportCharge works
    // on the difference.
    const int64_t coinsBefore = player.GetCoins(0);
    const std::array<int8_t, 2> chargesBefore = player.attackCharges;
    client->account.flags = body.accountFlags;
    // The four values fill consecutive counters starting at kCounterCoins1, so the order of the
    // counters has to match the order on the wire.
    for (size_t index = 0; index < body.values.size(); ++index)
        player.counters[Player::kCounterCoins1 + index] = static_cast<int32_t>(body.values[index]);
    player.shortValues[Player::kShortRandomBattleCost] = body.randomBattleCost;
    player.attackCharges = body.charges;
    // The time arrives on the server's clock and is stored on the local one.
    player.randomBattleTime = GameClient::Instance()->ToLocalTime(body.randomBattleTime);

    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->UpdateDiscounts();
    if (IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen))
        storage->UpdateMoney();
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateRandomBattlePanel(true);
    // With 120 coins before and 150 now the gain is 30; a purchase makes it negative, which
    // ReportCharge leaves unmentioned.
    ReportCharge(player.GetCoins(0) - coinsBefore, chargesBefore, player.attackCharges);
    return true;
}

bool HandleUnitData(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (!HasOwnPlayer(reader.GetId()))
        return false;
    auto unit = MakeCounted<Unit>(0, 0);
    reader.Record([&](BaseFile& stream) {
        unit->Read(stream);
        return true;
    });
    if (!reader.Finish(false))
        return false;

    GameClient* client = GameClient::Instance();
    // Empty slots are skipped; a unit is known by its id, not by its position in the message.
    auto found = std::ranges::find_if(client->units, [&](const IntrusivePtr<Unit>& own) {
        return own && own->unitId == unit->unitId;
    });
    if (found == client->units.end()) {
        LogLine(LogLevelWarning) << "Client: message 110 refused: not an own unit";
        return false;
    }
    // One index serves the units, their containers and the selection on the perks screen, so these
    // must stay in the same order.
    const auto slot = static_cast<size_t>(found - client->units.begin());
    client->units[slot] = unit;
    // The container's capacity follows from the unit's stats and the player's level, so it is
    // worked out again for the replaced unit.
    if (const IntrusivePtr<GameContainer>& container = client->unitContainers[slot]) {
        StatBonus bonus;
        unit->stats->ComputeBonus(bonus, client->ownPlayer->level);
        container->capacity = static_cast<int16_t>(bonus.GetStat(kCapacityStat));
    }
    // The new data is stored during a battle too, but the lobby screens are left as they are.
    if (BattleController::Instance()->IsRunning())
        return true;
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdatePlayerInfo();
    // Another player's team on the screen is not the own unit that changed.
    IntrusivePtr<UnitPercScreen> perks = FindScreen<UnitPercScreen>(kUnitPercScreen);
    if (perks && !perks->IsForeignTeam() && perks->GetSelectedUnit() == static_cast<int32_t>(slot)) {
        // The selection is dropped before the reload and set again afterwards, so the screen picks
        // up the new unit object in the same slot.
        perks->SetSelectedUnit(UnitPercScreen::kNoUnit);
        perks->ReloadTeam();
        perks->SelectUnit(static_cast<int32_t>(slot));
    }
    return true;
}

bool HandlePrizeNotify(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    auto notice = MakeCounted<PrizeNotify>(PrizeNotify::kKindNone, 0, 0);
    reader.Record([&](BaseFile& stream) {
        notice->Read(stream);
        return true;
    });
    if (!reader.Finish())
        return false;
    // A notice of no kind is well formed and counts as handled, but it does not enter the queue.
    if (notice->kind != PrizeNotify::kKindNone)
        PrizeNotifyQueue::Instance()->Push(notice);
    return true;
}

bool HandleGiveMoneyUrl(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    std::string url;
    reader >> url;
    if (!reader.Finish())
        return false;
    // Stored only after Finish, so a refused message leaves the previous address in place. It must
    // also come before OpenGiveMoneyPage, which reads it from here.
    s_giveMoneyUrl = url;
    const std::string target = GiveMoneyTarget(url);
    if (target.empty()) {
        OpenGiveMoneyPage();
        return true;
    }
    BattleController::Instance()->ClosePopups();
    // When the address names a target, the page is not opened directly: the popup shows the name
    // and gets the opening as its callback.
    ShowNoticePopup(FormatText(Text("msg.givemoney_url"), { target }), OpenGiveMoneyPage);
    return true;
}

bool HandleServerPoll(const IntrusivePtr<DataGram>&)
{
    // The answer goes out only if the running activities could be aborted; the poll counts as
    // handled either way.
    if (GameClient::Instance()->AbortActivities(kPollPauseMs))
        SendPollAnswer();
    return true;
}

bool HandleStuffUpdate(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    if (reader.Remaining() == 0)
        return false;
    int64_t itemId = 0;
    uint8_t change = 0;
    reader >> itemId >> change;
    if (!reader.IsValid())
        return false;
    // The byte is signed in meaning: 255 on the wire becomes -1, a removal.
    const auto signedChange = static_cast<int8_t>(change);
    GameClient* client = GameClient::Instance();
    IntrusivePtr<GameContainer> holder = FindHolder(*client, itemId);
    // Whether the item is already held decides the case together with the sign. A change of 1
    // updates a held item and adds an unknown one, while 0 for an unknown item or -2 for a held
    // one fits no case and is refused.
    const bool update = holder && signedChange >= 0;
    const bool remove = holder && signedChange == kChangeRemoved;
    const bool add = !holder && signedChange == kChangeAdded && client->storage;
    if (!update && !remove && !add)
        return false;
    // A removal carries no item record, so nothing more is read for it.
    IntrusivePtr<Stuff> read = update || add ? ReadStuff(reader) : nullptr;
    if (!reader.Finish(false))
        return false;

    IntrusivePtr<UnitStorageScreen> storageScreen = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
    // The contents are overwritten in place, so the item object stays the same one inside its
    // container.
    if (update) {
        *holder->FindById(itemId) = *read;
        if (storageScreen)
            storageScreen->ShowGambleResult(false);
    } else {
        if (remove)
            holder->RemoveStuff(itemId);
        else
            client->storage->AddStuff(read);
        if (storageScreen)
            storageScreen->Refresh();
    }
    // The market's tabs are refreshed after all three kinds of change.
    if (IntrusivePtr<MarketScreen> market = FindScreen<MarketScreen>(kMarketScreen))
        market->RefreshTabs();
    return true;
}

// Returns a reference to the stored string, so its contents change when the next address arrives;
// copy it to keep one.
const std::string& GetGiveMoneyUrl()
{
    return s_giveMoneyUrl;
}
