/*
 * Drives the team screens end to end in one process: a scripted game peer sends server messages,
 * the simulated mouse and keyboard work the screens, and the bytes the client sends back are
 * compared with hand-built ones. The fixture keeps the last clicked point, so waiting leaves the
 * pointer where the last click put it. The tests share one rhythm: sign in, wait until the wanted
 * screen is on top, act, wait for the client's message, then let the peer answer and check what
 * the client took over. Waits come before reads, because a screen or message may need several
 * frames to appear.
 */
#include "battle/view/HintScreen.h"
#include "client/ChatSender.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "model/world/UnitFaceSet.h"
#include "rules/GameRules.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/MakeTeamScreen.h"
#include "screens/team/PercAddScreen.h"
#include "screens/team/TradeScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/AccountWire.h"
#include "support/DataItems.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/InProcessRoad.h"
#include "support/ItemLists.h"
#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// The lobby page of the team's buttons.
constexpr int32_t kUnitsPage = 4;

using namespace LoginRoad;

// Must stay below 256: the tests write it as the first of eight little-endian id bytes, so 77
// becomes 77, 0, 0, 0, 0, 0, 0, 0.
constexpr uint16_t kTeamRoadCharacter = 77;
// A unit of message 101: its name, then 13 base ids, 13 override ids and 13 values.
constexpr size_t kTeamRoadFaceBytes = UnitFaceSet::kPlaces * (2 + 2 + 8);

// A new account's road: the main menu without a team, its play button, the team creation screen and, once the
// server has the team, the lobby. The mouse works at GUI points (from the window's middle).
class TeamRoad : public InProcessRoad {
protected:
    // Waits with the pointer resting at the last clicked point, so that waiting doesn't move it
    // off the component just used.
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, m_x, m_y); }

    // Steps once with the pointer at the remembered point; input queued through engine_events
    // needs such a step after it.
    void Step() { StepAt(m_x, m_y); }

    // Clicks the middle point of a component and remembers it for later waits. The component must
    // be on the current screen, as its position is read at the time of the call.
    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        // A null component, such as a lookup that found nothing, fails here and ends the click
        // before it is used.
        ASSERT_TRUE(component);
        // The login page's button holds presses back for a while.
        ASSERT_TRUE(RunUntil([] { return CoreNow() > ClickBlockedUntil; }));
        // GUI positions count from the window's middle, window points from its corner, so half the
        // window size is added: a component at (0, 0) is clicked at (kWidth / 2, kHeight / 2).
        const Vector3 at = component->GetWorldPosition();
        m_x = at.x + kWidth / 2.0f;
        m_y = at.y + kHeight / 2.0f;
        // The pointer arrives before the press, and press and release each get their own step, so
        // that the GUI sees three separate states.
        Step();
        engine_events::PressButton(1);
        Step();
        engine_events::ReleaseButton(1);
        Step();
    }

    // Replaces the text of the name box: the click gives it the focus, Ctrl+A selects what it
    // holds, and the typed name takes its place. The sent names are later compared exactly, so
    // leftover text would show up there.
    void TypeName(const IntrusivePtr<MakeTeamScreen>& screen, const char* name)
    {
        Click(screen->GetNameBox()->GetComponent());
        engine_events::PressNamedKey("Left Ctrl");
        engine_events::PressNamedKey("A");
        // The keys stay down for one step, so the shortcut is seen before the releases.
        Step();
        engine_events::ReleaseNamedKey("A");
        engine_events::ReleaseNamedKey("Left Ctrl");
        Step();
        engine_events::TypeText(name);
        Step();
    }

    // The account record with the flag byte of male units.
    static Bytes MaleAccount()
    {
        Bytes record = AccountRecordWire(kNick, kAccountHash);
        // The flags are the record's first byte; the rest stays as AccountRecordWire built it.
        record[0] = 1;
        return record;
    }

    // The left button pressed at one window point and released at another.
    void Drag(WindowPoint from, WindowPoint to)
    {
        // Takes window points as they are, without the half-window shift of Click, and doesn't
        // touch m_x and m_y. The next RunUntil or Step therefore puts the pointer back at the last
        // clicked point.
        const auto at = [this](WindowPoint point) { StepAt(static_cast<float>(point.x), static_cast<float>(point.y)); };
        at(from);
        engine_events::PressButton(1);
        at(from);
        // The move happens with the button still held; releasing before this step would make it a
        // click at the start point. With equal points the whole sequence is a plain click.
        at(to);
        engine_events::ReleaseButton(1);
        at(to);
    }

    // The body of the last message of the type after its type field; empty without one.
    static Bytes LastBodyOf(ScriptedPeer& peer, uint16_t type)
    {
        Bytes body;
        // Goes through the whole list and overwrites, so the latest match wins. Use it where the
        // client may send a type more than once.
        for (const IntrusivePtr<DataGram>& message : peer.GetMessages()) {
            const Bytes payload = Payload(message);
            // The payload starts with the two type bytes, and the size check keeps begin() + 2
            // inside it.
            if (message->type == type && payload.size() >= 2)
                body = Bytes(payload.begin() + 2, payload.end());
        }
        return body;
    }

    // Counts only what the peer received from the client; messages the peer itself sent under the
    // same type number aren't in this list.
    static size_t CountOf(ScriptedPeer& peer, uint16_t type)
    {
        size_t count = 0;
        for (const IntrusivePtr<DataGram>& message : peer.GetMessages())
            count += message->type == type ? 1 : 0;
        return count;
    }

    // The body of the first message of the type after its type field; empty without one.
    static Bytes BodyOf(ScriptedPeer& peer, uint16_t type)
    {
        // An empty result can mean no such message or one with an empty body, so the tests wait
        // with Received before they call this.
        for (const IntrusivePtr<DataGram>& message : peer.GetMessages()) {
            const Bytes payload = Payload(message);
            if (message->type == type && payload.size() >= 2)
                return Bytes(payload.begin() + 2, payload.end());
        }
        return {};
    }

private:
    // Window coordinates, starting at the middle until the first click.
    float m_x { kWidth / 2.0f };
    float m_y { kHeight / 2.0f };
};

// The account is first reported without a character, which leads from the play button to team
// creation. The second account report, now with the character, lets the client join without
// another press of the play button.
TEST_F(TeamRoad, ANewAccountCreatesItsTeamAndEntersTheLobby)
{
    ASSERT_NO_FATAL_FAILURE(EnterGameServer());
    // The leading 0 says that no character follows the account record; the later 104 has 1 there
    // and appends one.
    ASSERT_TRUE(game.Send(Message(104, Concat({ { 0 }, MaleAccount() }))));
    IntrusivePtr<MainMenuScreen> menu;
    // The button must be visible and enabled too, because the menu can be on top before a click on
    // it would count.
    ASSERT_TRUE(RunUntil([&] {
        menu = MainMenuScreen::Find();
        IntrusivePtr<GUIComponent> play = menu ? menu->GetComponent("playbutton") : nullptr;
        return Top("MainMenuScreen") && play && play->IsVisible() && play->IsEnabled();
    }));
    EXPECT_EQ(GameClient::Instance()->loginData.characterId, 0);
    Click(menu->GetComponent("playbutton"));

    ASSERT_TRUE(RunUntil([] { return Top("MakeTeamScreen"); }));
    IntrusivePtr<MakeTeamScreen> screen = FindScreen<MakeTeamScreen>(kMakeTeamScreen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetGender(), MakeTeamScreen::kGenderMale);
    const std::vector<std::string> names { "Rook", "Mason", "Vega" };
    // One screen takes the three names in turn, with the ok button moving on to the next unit.
    // It's still on top after the third, since it waits for the server.
    for (const std::string& name : names) {
        TypeName(screen, name.c_str());
        Click(screen->GetComponent("okbutton"));
        ASSERT_TRUE(Top("MakeTeamScreen")) << name;
    }
    ASSERT_TRUE(RunUntil([&] { return Received(game, 101); }));
    Bytes expected;
    // The names are known beforehand, but the looks are read from the screen's own team, as the
    // hair may differ from run to run.
    for (size_t unit = 0; unit < names.size(); ++unit) {
        const Bytes wire = WireText(names[unit]);
        expected.insert(expected.end(), wire.begin(), wire.end());
        const UnitFaceSet& face = screen->GetTeam().faces[unit];
        EXPECT_EQ(face.baseIds[0], 100) << "a male body";
        // The condition admits nine ids: 121 to 123, 131 to 133 and 141 to 143.
        EXPECT_TRUE(face.baseIds[6] >= 121 && face.baseIds[6] <= 143 && face.baseIds[6] % 10 >= 1
            && face.baseIds[6] % 10 <= 3) << "a hair style in one of its colours: " << face.baseIds[6];
        for (uint16_t id : face.baseIds) {
            // Ids go low byte first: 121 is sent as 0x79, 0x00.
            expected.push_back(static_cast<uint8_t>(id & 0xFF));
            expected.push_back(static_cast<uint8_t>(id >> 8));
        }
        // A face takes 13 * 12 = 156 bytes, of which the base ids filled 26. The other 130 are
        // zero: 26 for the override ids and 104 for the values.
        expected.insert(expected.end(), kTeamRoadFaceBytes - UnitFaceSet::kPlaces * 2, 0);
    }
    EXPECT_EQ(BodyOf(game, 101), expected);
    EXPECT_FALSE(Received(game, 103)) << "not before the account knows the team";

    // The press of the play button is still remembered here; the next 104 uses it to join and
    // clears it.
    EXPECT_TRUE(GameClient::Instance()->playRequested);
    // The character, its level 1 and no deletion pending.
    const Bytes character { kTeamRoadCharacter, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    ASSERT_TRUE(game.Send(Message(104, Concat({ { 1 }, MaleAccount(), character }))));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 103); }));
    const Bytes join = BodyOf(game, 103);
    // Guards the slice below, which compares only the leading character id and leaves the rest of
    // the join message open.
    ASSERT_GE(join.size(), 8u);
    EXPECT_EQ(Bytes(join.begin(), join.begin() + 8), (Bytes { kTeamRoadCharacter, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(GameClient::Instance()->playRequested);
    ASSERT_TRUE(game.Send(Message(105, { 0 })));
    ASSERT_TRUE(game.Send(Message(201, { 1, 0, 0, 0, 0 })));
    // The greetings are closed inside the wait, so the call is repeated until it reports that none
    // is left in the way.
    ASSERT_TRUE(RunUntil([] { return CloseLobbyGreetings(); })) << (ScreenManager::Instance()->Top() ? ScreenManager::Instance()->Top()->name : "none");
    EXPECT_FALSE(FindScreen<MakeTeamScreen>(kMakeTeamScreen)) << "the lobby replaces the stack";
}


// A player in the lobby is asked into a trade: the partner's offer arrives, the player offers an item, asks for the
// deal once the lock has run out, the server reports it done and sends the new storage; a chat line goes to the
// partner.
TEST_F(TeamRoad, ATradeFromTheLobbyEndsInAnExchange)
{
    constexpr int64_t kOwn = 700;
    Player own;
    own.id = kOwn;
    own.SetNick(kNick);
    own.level = 3;
    own.locationId = 1;
    // The leading byte is a bit mask of what follows; 1 means the player alone, as the storage
    // comes later with message 303.
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(Concat({ { 1 }, PlayerWire(own) })));
    // Builds the wire form of a 40-place container from pairs of item id and prototype, in the
    // order given.
    const auto items = [](int64_t owner, std::initializer_list<std::pair<int64_t, uint16_t>> list) {
        GameContainer container(owner, 40);
        for (const auto& [id, proto] : list)
            container.AddStuff(MakeItem(id, proto));
        return ContainerBytes(container);
    };
    Wire freeRoom;
    freeRoom << uint16_t { 12 };
    // The messages go out in this order: the partner's name, the player's own storage, then the
    // partner's tag, free room and offered items.
    ASSERT_TRUE(game.Send(Message(302, WireText("Rival"))));
    ASSERT_TRUE(game.Send(Message(303, items(kOwn, { { 201, kRifleProto }, { 202, kVestProto }, { 203, kMedkitProto } }))));
    ASSERT_TRUE(game.Send(Message(310,
        Concat({ TagWire({ .nick = "Rival" }), freeRoom.Get(),
            items(900, { { 501, kSecondRifleProto }, { 502, kAmmoProto } }) }))));

    // The first trade of the nick explains the screen first.
    IntrusivePtr<TradeScreen> trade;
    ASSERT_TRUE(RunUntil([&] {
        trade = FindScreen<TradeScreen>(kTradeScreen);
        // The hint is closed from within the wait because it may appear at any frame; IsClosing
        // keeps it from being closed again while it goes.
        if (auto* hint = dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()); hint && !hint->IsClosing())
            hint->Close(nullptr);
        // Grid 2 shows the partner's offer, so two items there mean that 310 has been handled.
        return trade && Top("TradeScreen") && trade->GetGrid(2)->GetItemCount() == 2;
    }));
    EXPECT_EQ(GridIds(trade->GetGrid(0)), std::vector<int64_t>({ 201, 202, 203 }));

    // From the first cell of the own storage, which holds item 201, to the first cell of the own
    // offer.
    Drag(WindowPointOf(*trade->GetGrid(0)->GetCells()[0], kWidth, kHeight),
        WindowPointOf(*trade->GetGrid(1)->GetCells()[0], kWidth, kHeight));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 310); }));
    // A count of one and the item's id, ten bytes in all. The client reports its offer under 310,
    // the same number that brought the partner's.
    Wire offer;
    offer << uint16_t { 1 } << int64_t { 201 };
    EXPECT_EQ(LastBodyOf(game, 310), offer.Get());
    // Taken once the offer has reached the peer, so the lock began slightly earlier. The check
    // below allows two frames for that.
    const int64_t offered = GameNow();
    IntrusivePtr<GUIComponent> tradeButton = trade->GetComponent("tradebutton");
    EXPECT_FALSE(tradeButton->IsEnabled());
    ASSERT_TRUE(RunUntil([&] { return tradeButton->IsEnabled(); }));
    EXPECT_GE(GameNow() - offered, TradeScreen::kLockMs - 2 * kFrameMs);
    Click(tradeButton);
    ASSERT_TRUE(RunUntil([&] { return Received(game, 307); }));
    Wire checksum;
    // The confirmation names the deal by the sum of the item ids on both sides: 201 + 501 + 502 =
    // 1204. A changed offer on either side would change the sum.
    checksum << int64_t { 201 + 501 + 502 };
    EXPECT_EQ(LastBodyOf(game, 307), checksum.Get());
    EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStateOwnConfirmed);

    // The done message has no body; the client answers it with a line in the message list and an
    // open trade state. The moved items arrive separately with the next 303.
    ASSERT_TRUE(game.Send(Message(308, {})));
    IntrusivePtr<GUIEditBox> messages = trade->GetObject<GUIEditBox>("messagelist");
    const std::string done = Text("Screen.Trade.MsgStuffExchanged");
    ASSERT_TRUE(RunUntil([&] { return messages->GetText().find(done) != std::string::npos; }));
    EXPECT_EQ(trade->GetTradeState(), TradeScreen::kStateOpen);
    ASSERT_TRUE(game.Send(Message(303,
        items(kOwn, { { 202, kVestProto }, { 203, kMedkitProto }, { 501, kSecondRifleProto }, { 502, kAmmoProto } }))));
    // Item 201 has left and 501 and 502 have come in, while the own offer is empty again.
    ASSERT_TRUE(RunUntil([&] { return GridIds(trade->GetGrid(0)) == std::vector<int64_t>({ 202, 203, 501, 502 }); }));
    EXPECT_EQ(trade->GetContainer(1)->GetCount(), 0);

    // A line typed in the trade goes to the partner.
    Click(trade->GetObject<GUIEditBox>("inputbox")->GetComponent());
    engine_events::TypeText("thanks");
    // Return is pressed only once the box holds the whole text, otherwise a partial line could be
    // sent.
    ASSERT_TRUE(RunUntil([&] { return trade->GetObject<GUIEditBox>("inputbox")->GetText() == "thanks"; }));
    engine_events::PressKey(engine_events::Key::Return);
    ASSERT_TRUE(RunUntil([&] { return Received(game, kMessageChatText); }));
    engine_events::ReleaseKey(engine_events::Key::Return);
    Step();
    // The receiver's nick comes before the text.
    EXPECT_EQ(LastBodyOf(game, kMessageChatText), Concat({ WireText("Rival"), WireText("thanks") }));
    EXPECT_EQ(CountOf(game, kMessageChatText), 1u);
}


// A level 5 player in the lobby whose first unit has a skill point and a perk point left spends the point on pistols
// and takes the sharpshooter's second rank in the perk picker, then confirms; the server gets the unit's new skills
// and perks and answers with the unit, which the screen shows as saved.
TEST_F(TeamRoad, TheSkillsScreenSendsTheSpentPointAndThePickedPerk)
{
    constexpr int64_t kOwn = 700;
    constexpr int16_t kLevel = 5;
    constexpr int16_t kSharpshooter = 1;
    constexpr int16_t kSharpshooter2 = 2;
    constexpr int16_t kSapper = 20;
    constexpr int32_t kPistol = 1;
    Player own;
    own.id = kOwn;
    own.SetNick(kNick);
    own.level = kLevel;
    own.locationId = 1;
    own.flags = Player::kFlagMale;
    own.unitIds = { 7001, 7002, 7003 };
    // Taken from the game rules, so the test follows the level's real number of points and needs
    // no fixed figure.
    const int16_t skillPoints = GameRules::Instance()->TotalSkillPoints(kLevel);
    std::array<IntrusivePtr<Unit>, 3> units;
    // The mask names the player (1) and the three units (4, 16, 64), without storage or
    // containers.
    Bytes ownPlayer = Concat({ { 1 | 4 | 16 | 64 }, PlayerWire(own) });
    for (size_t slot = 0; slot < units.size(); ++slot) {
        units[slot] = MakeCounted<Unit>(kOwn, own.unitIds[slot]);
        units[slot]->name = "Unit" + std::to_string(slot + 1);
        units[slot]->face.FixDefaults(true);
        units[slot]->stats->skills[0] = static_cast<int16_t>(skillPoints / 2);
        // The first unit is left one point short. With 11 points, for example, it gets 5 and 5,
        // and the others 5 and 6.
        units[slot]->stats->skills[kPistol] = static_cast<int16_t>(skillPoints - skillPoints / 2 - (slot == 0 ? 1 : 0));
        units[slot]->stats->AddPerk(kSharpshooter);
        // The first unit goes without this second perk, which leaves it a perk point to spend.
        if (slot != 0)
            units[slot]->stats->AddPerk(kSapper);
        ownPlayer = Concat({ ownPlayer, UnitWire(*units[slot]) });
    }
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(ownPlayer));
    // Marks the explanations as seen, so that no hint screen covers the skills screen.
    UserConfig::Instance()->settings.descriptionShown.fill(true);

    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(kUnitsPage));
    ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("skillsbtn"));
    IntrusivePtr<UnitPercScreen> screen;
    ASSERT_TRUE(RunUntil([&] {
        screen = FindScreen<UnitPercScreen>(kUnitPercScreen);
        return screen && Top("UnitPercScreen");
    }));
    ASSERT_EQ(screen->GetSelectedUnit(), 0);
    Click(screen->GetSkillRow(kPistol)->FindChild("incbtn", false));
    // Waits until the raised skill counts as an unsaved change, with the perk point still free.
    ASSERT_TRUE(RunUntil([&] { return screen->GetFreePerkPoints() == 1 && screen->HasUnsavedChanges(); }));
    Click(screen->GetComponent("addperkbutton"));
    IntrusivePtr<PercAddScreen> picker;
    ASSERT_TRUE(RunUntil([&] {
        picker = FindScreen<PercAddScreen>(kUnitPercAddScreen);
        return picker && Top("UnitPercAddScreen");
    }));
    Click(picker->GetList()->GetCells().at(0));
    // The picker's first entry must be the second rank, which the first rank already held makes
    // available.
    ASSERT_EQ(picker->GetSelectedPerk(), kSharpshooter2);
    Click(picker->GetComponent("okbutton"));
    ASSERT_TRUE(RunUntil([&] { return Top("UnitPercScreen") && screen->GetUnit(0)->stats->HasPerk(kSharpshooter2); }));
    // Lets go of the closed picker, so the test doesn't keep it alive.
    picker = nullptr;

    Click(screen->GetComponent("okbutton"));
    IntrusivePtr<PopupScreen> query;
    // The ok button asks before saving; the message goes out only after the yes button.
    ASSERT_TRUE(RunUntil([&] {
        query = IntrusivePtr<PopupScreen>(dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get()));
        return query != nullptr;
    }));
    Click(query->GetYesButton());
    ASSERT_TRUE(RunUntil([&] { return Received(game, 110); }));
    Wire update;
    // After the two leading zeros come the skills in order. The pistol value includes the spent
    // point, so both values add up to skillPoints again.
    update << int8_t { 0 } << int64_t { 0 } << static_cast<int16_t>(skillPoints / 2)
           << static_cast<int16_t>(skillPoints - skillPoints / 2);
    for (int32_t skill = 2; skill < kSkillCount; ++skill)
        update << int16_t { 0 };
    // Three perks: 0, which the unit has without the test adding it, then ranks 1 and 2.
    update << uint16_t { 3 } << int16_t { 0 } << kSharpshooter << kSharpshooter2;
    EXPECT_EQ(BodyOf(game, 110), update.Get());

    // The server's unit: the screen takes it as the saved state.
    units[0]->stats->skills[kPistol] = static_cast<int16_t>(units[0]->stats->skills[kPistol] + 1);
    // The local unit is brought to the same state as the sent one, so that the answer confirms the
    // edit.
    units[0]->stats->AddPerk(kSharpshooter2);
    ASSERT_TRUE(game.Send(Message(110, UnitWire(*units[0]))));
    // The saved state is separate from the edited unit, which had the perk before; only this one
    // shows that the answer was taken.
    ASSERT_TRUE(RunUntil([&] { return screen->GetSavedManager()->HasPerk(kSharpshooter2); }));
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_FALSE(screen->HasUnsavedChanges());
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnVisible());
    EXPECT_EQ(screen->GetSkillRow(kPistol)->GetCaption(), std::to_string(skillPoints - skillPoints / 2));
    EXPECT_EQ(screen->PerkCellText({ 2, kSharpshooter2, "perc.sharpshooter" }), "2");
    // Taking the answer must not make the client send the unit again.
    EXPECT_EQ(CountOf(game, 110), 1u);
}

// A player in the lobby opens the storage, drags a stored vest into the first unit's inventory and puts it on by a
// click on it and a click on the armour slot, then closes: the server reads the outfit (209) and answers with the
// containers it keeps, which the client takes.
TEST_F(TeamRoad, TheStorageSendsTheEditedOutfitAndTakesTheServersContainers)
{
    constexpr int64_t kOwn = 700;
    constexpr std::array<int64_t, GameClient::kTeamSize> kUnits = { 7001, 7002, 7003 };
    constexpr int64_t kRifle = 101;
    constexpr int64_t kStoredMedkit = 201;
    constexpr int64_t kStoredVest = 202;
    Player own;
    own.id = kOwn;
    own.SetNick(kNick);
    own.level = 3;
    own.locationId = 1;
    own.flags = Player::kFlagMale;
    own.unitIds = kUnits;
    GameContainer storage(kOwn, 40);
    storage.AddStuff(MakeItem(kStoredMedkit, kMedkitProto));
    storage.AddStuff(MakeItem(kStoredVest, kVestProto));
    std::array<GameContainer, GameClient::kTeamSize> inventories
        = { GameContainer(kUnits[0], 6), GameContainer(kUnits[1], 6), GameContainer(kUnits[2], 6) };
    // A worn item stays in the unit's container; the slots below only refer to it by id.
    inventories[0].AddStuff(MakeItem(kRifle, kRifleProto));
    // Everything: the player, the storage, the three units and their containers.
    Bytes record = Concat({ { 0xFF }, PlayerWire(own), ContainerBytes(storage) });
    for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
        Unit unit(kOwn, kUnits[slot]);
        unit.name = "Unit" + std::to_string(slot + 1);
        unit.face.FixDefaults(true);
        unit.stats->skills.fill(20);
        if (slot == 0)
            unit.equipSlots = { 0, kRifle, 0 };
        record = Concat({ record, UnitWire(unit) });
    }
    // The containers follow after the three units, not each after its own unit, hence the second
    // loop.
    for (const GameContainer& inventory : inventories)
        record = Concat({ record, ContainerBytes(inventory) });
    ASSERT_NO_FATAL_FAILURE(SignInToLobby(record));

    ASSERT_NO_FATAL_FAILURE(OpenLobbyPage(kUnitsPage));
    // The first visit explains the screen first.
    ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("openinventorybtn"));
    IntrusivePtr<UnitStorageScreen> screen;
    ASSERT_TRUE(RunUntil([&] {
        screen = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
        if (auto* hint = dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()); hint && !hint->IsClosing())
            hint->Close(nullptr);
        // Drag doesn't wait for the click block as Click does, so the wait for it is done here.
        return screen && Top("UnitStorageScreen") && UserConfig::Instance()->settings.descriptionShown[1]
            && CoreNow() > ClickBlockedUntil;
    }));
    for (int frame = 0; frame < 5; ++frame)
        Step();
    // The position is looked up at each call, since the cells' contents shift as items move.
    const auto cell = [&](int32_t tag, size_t index) {
        return WindowPointOf(*screen->GetGrid(tag)->GetCells()[index], kWidth, kHeight);
    };
    ASSERT_EQ(GridIds(screen->GetGrid(1)), std::vector<int64_t>({ kStoredMedkit, kStoredVest }));
    // The second storage cell holds the vest. Dropped on the first inventory cell, it goes ahead
    // of the rifle.
    Drag(cell(1, 1), cell(0, 0));
    ASSERT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kStoredVest, kRifle }));
    // Start and end are the same point, so this is a click that picks the vest up.
    Drag(cell(0, 0), cell(0, 0));
    ASSERT_TRUE(screen->GetHeldItem());
    Click(screen->GetComponent("armorslot"));
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kStoredVest, kRifle, 0 }));
    Click(screen->GetComponent("closebutton"));
    // The screen sends as it goes.
    screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Received(game, 209); }));

    GameContainer keptStorage(kOwn, 40);
    keptStorage.AddStuff(MakeItem(kStoredMedkit, kMedkitProto));
    GameContainer worn(kUnits[0], 6);
    // Vest before rifle, as the grid showed them: the containers are compared byte for byte, so
    // their order counts.
    worn.AddStuff(MakeItem(kStoredVest, kVestProto));
    worn.AddStuff(MakeItem(kRifle, kRifleProto));
    Wire wornIds;
    wornIds << kStoredVest << kRifle << int64_t { 0 };
    Wire noIds;
    noIds << int64_t { 0 } << int64_t { 0 } << int64_t { 0 };
    // The storage comes first, then for each unit its three worn ids followed by its container.
    EXPECT_EQ(BodyOf(game, 209),
        Concat({ ContainerBytes(keptStorage), wornIds.Get(), ContainerBytes(worn), noIds.Get(),
            ContainerBytes(inventories[1]), noIds.Get(), ContainerBytes(inventories[2]) }));
    EXPECT_EQ(CountOf(game, 209), 1u);

    // The server's answer: the storage and the first unit's container as they were sent.
    GameClient& client = *GameClient::Instance();
    // Holding the old container keeps its address from being reused, so a different pointer proves
    // that a new one was taken.
    const IntrusivePtr<GameContainer> before = client.storage;
    // Bits 2 and 8 announce the storage and the first unit's container. No unit record is sent, so
    // the slots checked at the end are those the client kept itself.
    ASSERT_TRUE(game.Send(Message(105, Concat({ { 2 | 8 }, ContainerBytes(keptStorage), ContainerBytes(worn) }))));
    ASSERT_TRUE(RunUntil([&] { return client.storage != before; }));
    EXPECT_EQ(ContainerBytes(*client.storage), ContainerBytes(keptStorage));
    EXPECT_EQ(ContainerBytes(*client.unitContainers[0]), ContainerBytes(worn));
    EXPECT_EQ(client.units[0]->equipSlots, (Unit::EquipSlots { kStoredVest, kRifle, 0 }));
}

}
