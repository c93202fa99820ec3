/*
 * Checks how the reward window turns a prize notice into captions, visibility, positions and a
 * picture, and how notices from the server take turns on screen. Each case starts as a small value
 * struct, which becomes either a notice object given straight to a screen or the bytes of a server
 * message. The first two tests build screens directly and need no queue, while the last sends
 * messages through the scripted peer and runs frames until windows open and close. The fixture
 * supplies the storage and clan list that the expected texts depend on.
 */
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "model/lobby/PrizeNotify.h"
#include "model/world/LocationManager.h"
#include "rules/ClanMedalProto.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/lobby/common/AwardTexts.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clan awards carry the clan id in the notice's level field, so this value turns up as a level in
// the case table.
constexpr uint16_t kKnownClan = 12;
constexpr int32_t kClanAward = 2;
constexpr int64_t kOwnId = 700;
constexpr int64_t kStoredRifle = 201;
// Must stay out of the storage filled in SetUp, since one case relies on the lookup finding
// nothing.
constexpr int64_t kMissingItem = 999;
// Where the layout places the prize line's three components.
constexpr float kLayoutMessageY = -186.0f;
// These are the undisplaced positions: award notices keep them, and every other type in the table
// is expected lower by a fixed offset per component.
constexpr float kLayoutNameY = 96.0f;
constexpr float kLayoutIconY = 56.0f;

// The defaults let a case name only the fields that matter to it. Designated initializers must
// follow the declaration order, so reordering the fields breaks the cases below.
struct Notice {
    int32_t type { 1 };
    int32_t id { 0 };
    int32_t level { 0 };
    int64_t itemId { 0 };
    int16_t prizeKind { RewardScreen::kPrizeItem };
    uint16_t amount { 0 };
    int32_t coins { 0 };
    uint16_t experience { 0 };
};

// Builds the notice in memory, bypassing the wire. The numbered values take prize kind, amount,
// coins and experience in that order, the same order in which NoticeWire writes them.
IntrusivePtr<PrizeNotify> MakeNotice(const Notice& notice)
{
    auto made = MakeCounted<PrizeNotify>(notice.type, notice.id, notice.level);
    made->itemId = notice.itemId;
    made->value2 = notice.prizeKind;
    made->value3 = notice.amount;
    made->value4 = notice.coins;
    made->value5 = notice.experience;
    return made;
}

Bytes NoticeWire(const Notice& notice)
{
    Wire wire;
    // Type is kept as 32 bits in the struct but sent as 16, hence the cast. The other fields go
    // out with their declared types, so changing a type in Notice also changes the message layout.
    wire << static_cast<int16_t>(notice.type) << notice.id << notice.level << notice.itemId << notice.prizeKind
         << notice.amount << notice.coins << notice.experience;
    return wire.Get();
}

// Reward screens on a session with the scripted peer: a level 3 player in the lobby, a rifle in his storage and
// the clan "Wolves" known by its id.
class RewardScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // A fatal failure inside StartStage would not stop SetUp by itself; the macro returns here
        // before the client is used.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        // The queue is a singleton, so notices left by an earlier test would upset the counts
        // checked later.
        PrizeNotifyQueue::Instance()->Clear();
        client->ownPlayer->level = 3;
        client->previousLevel = 3;
        client->storage = MakeCounted<GameContainer>(kOwnId, 40);
        client->storage->AddStuff(MakeItem(kStoredRifle, kRifleProto));
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = kKnownClan;
        // The name deliberately contains the coin icon's markup, to prove that a clan name is
        // escaped before it enters the message.
        clan->name = "W#{ec}lves";
        client->allClans = MakeCounted<ClanTagBlock>();
        client->allClans->Add(clan);
    }

    void TearDown() override
    {
        // The stage is torn down first, and the two lines after it still use the client, so they
        // depend on it outliving this call.
        LobbyScreenStage::TearDown();
        client->storage = nullptr;
        client->allClans = nullptr;
    }

    // A missing component yields a text naming it instead of a null access, so it cannot pass for
    // an empty caption and the failure output tells which one was absent.
    static std::string Caption(const RewardScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen.GetComponent(name);
        return component ? component->GetCaption() : "(no " + std::string(name) + ")";
    }

    // A missing component counts as hidden, so a false result alone does not prove that the
    // component exists.
    static bool Shown(const RewardScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen.GetComponent(name);
        return component && component->IsOwnVisible();
    }

    // Dereferences without a check, so the name must belong to a component the layout really has.
    static float Y(const RewardScreen& screen, const char* name) { return screen.GetComponent(name)->GetPosition().y; }

    // The picture attached under "prizeicon", drawn one layer above the screen; null without one.
    static IntrusivePtr<SceneNode> PrizePicture(const RewardScreen& screen)
    {
        IntrusivePtr<GUIComponent> icon = screen.GetComponent("prizeicon");
        // The icon's caption is itself a child node and has to be skipped; the first other child
        // is taken as the picture.
        for (const IntrusivePtr<SceneNode>& child : Children(*icon->GetNode())) {
            if (child && child != icon->GetCaptionNode())
                return child;
        }
        return nullptr;
    }

    // Null whenever the top of the stack is not a reward screen, which lets the wait loops below
    // use it as their condition.
    static IntrusivePtr<RewardScreen> Top()
    {
        return IntrusivePtr<RewardScreen>(dynamic_cast<RewardScreen*>(ScreenManager::Instance()->Top().Get()));
    }
};

TEST_F(RewardScreenTest, ShowsTheAwardOrThePrizeMessageAndWhatTheNoticeGives)
{
    const std::string congratulations = Text("reward_congratulations");
    // The clan's own icon is real markup and stays unescaped; only the name passes through
    // EscapeMarkup.
    const std::string clanPart = "#{clan12} " + EscapeMarkup("W#{ec}lves");
    const std::string clanMessage = FormatText(Text("prize_clanaward"),
        { clanPart, FormatClanAwardIcon(kClanAward, true), Text(ClanAwardTitleKey(kClanAward)) });
    // An unknown clan leaves the first argument empty while the award's icon and title stay.
    const std::string strangerMessage = FormatText(
        Text("prize_clanaward"), { "", FormatClanAwardIcon(kClanAward, true), Text(ClanAwardTitleKey(kClanAward)) });
    const std::string rifle = MakeItem(1, kRifleProto)->GetDisplayName(true);
    // Message text and visibility are separate columns because the missing item case still sets
    // the caption but hides the component. Where experience and coins are both given, experience
    // wins: 9 and 7 show "9#{extra_exp}".
    const struct {
        const char* name;
        Notice notice;
        std::string message;
        bool messageShown;
        std::string prizeName;
        std::string prizeIcon;
        bool picture;
    } cases[] = {
        { "award, level 2", { .type = 0, .id = 3, .level = 2, .experience = 50 }, congratulations, true,
            Text("Stat.expirience"), "50#{extra_exp}", false },
        { "award, level 0", { .type = 0, .id = 3, .level = 0, .coins = 100 }, congratulations, true, "", "100#{ec}",
            false },
        { "bought artefact", { .type = 1, .coins = 5 }, Text("buy_art"), true, "", "5#{ec}", false },
        { "tournament first", { .type = 2, .coins = 5 }, Text("prize_tournament1"), true, "", "5#{ec}", false },
        { "tournament second", { .type = 3, .coins = 5 }, Text("prize_tournament2"), true, "", "5#{ec}", false },
        { "online", { .type = 4, .coins = 5 }, Text("prize_online"), true, "", "5#{ec}", false },
        { "unknown type", { .type = 6, .coins = 5 }, "", true, "", "5#{ec}", false },
        { "clan award, stored item", { .type = 5, .id = kClanAward, .level = kKnownClan, .itemId = kStoredRifle },
            clanMessage, true, rifle, "", true },
        { "clan award, unknown clan, missing item",
            { .type = 5, .id = kClanAward, .level = 99, .itemId = kMissingItem }, strangerMessage, false, "", "",
            false },
        { "experience before coins", { .type = 4, .coins = 7, .experience = 9 }, Text("prize_online"), true,
            Text("Stat.expirience"), "9#{extra_exp}", false },
        { "feature extraexp", { .type = 4, .prizeKind = 1, .amount = 3 }, Text("prize_online"), true,
            FormatText(Text("award_extraexp"), { 3 }), "", true },
        { "feature storagesize", { .type = 4, .prizeKind = 2, .amount = 20 }, Text("prize_online"), true,
            FormatText(Text("award_storagesize"), { 20 }), "", true },
        { "feature backskill", { .type = 4, .prizeKind = 5, .amount = 1 }, Text("prize_online"), true,
            FormatText(Text("award_backskill"), { 1 }), "", true },
        { "feature backperk", { .type = 4, .prizeKind = 6, .amount = 2 }, Text("prize_online"), true,
            FormatText(Text("award_backperk"), { 2 }), "", true },
        { "feature dropunitstats", { .type = 4, .prizeKind = 13, .amount = 1 }, Text("prize_online"), true,
            FormatText(Text("award_dropunitstats"), { 1 }), "", true },
        // Ability 0 does not exist.
        { "feature friend", { .type = 4, .prizeKind = 3, .amount = 5 }, Text("prize_online"), true, "", "", false },
        { "kind past the features", { .type = 4, .prizeKind = 19, .amount = 5 }, Text("prize_online"), true, "", "",
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = MakeCounted<RewardScreen>(MakeNotice(c.notice));
        ASSERT_TRUE(screen->IsLoaded());
        EXPECT_EQ(screen->name, "RewardScreen");
        EXPECT_EQ(Caption(*screen, "prizemsg"), c.message);
        EXPECT_EQ(Shown(*screen, "prizemsg"), c.messageShown);
        EXPECT_EQ(Caption(*screen, "prizename"), c.prizeName);
        EXPECT_EQ(Caption(*screen, "prizeicon"), c.prizeIcon);
        IntrusivePtr<SceneNode> picture = PrizePicture(*screen);
        // Fatal, so the first mismatch ends the whole table, not just this case; the trace gives
        // the case's name.
        ASSERT_EQ(picture != nullptr, c.picture);
        if (picture) {
            EXPECT_EQ(picture->GetLayer(), screen->GetLayer() + 1);
        }
        const bool award = c.notice.type == RewardScreen::kTypeAward;
        EXPECT_EQ(Shown(*screen, "award"), award);
        EXPECT_EQ(Shown(*screen, "awardedmsg"), award);
        const auto level = static_cast<uint8_t>(c.notice.level);
        EXPECT_EQ(Caption(*screen, "award"), award ? AwardIconMarkup(c.notice.id, level, false) : "");
        EXPECT_EQ(Caption(*screen, "awardtitle"), award ? AwardTitleText(c.notice.id, level) : "");
        EXPECT_EQ(Caption(*screen, "awarddescription"), award ? AwardHintText(c.notice.id, level) : "");
        // Works as a switch for the offsets. Without an award, the message moves from -186 to -46,
        // the name from 96 to 136 and the icon from 56 to 86; whole numbers this small are exact
        // in float, so plain equality is enough.
        const float drop = award ? 0.0f : 1.0f;
        EXPECT_EQ(Y(*screen, "prizemsg"), kLayoutMessageY + 140.0f * drop);
        EXPECT_EQ(Y(*screen, "prizename"), kLayoutNameY + 40.0f * drop);
        EXPECT_EQ(Y(*screen, "prizeicon"), kLayoutIconY + 30.0f * drop);
    }
    // The texts the table expects are there to be seen.
    EXPECT_FALSE(AwardIconMarkup(3, 2, false).empty());
    // An award of level 0 has no icon, so that table row expects an empty caption on a component
    // that is still shown.
    EXPECT_TRUE(AwardIconMarkup(3, 0, false).empty());
    EXPECT_FALSE(AwardTitleText(3, 2).empty());
    // Guards the table itself: were these helper texts empty, a screen that showed nothing would
    // match them.
    EXPECT_FALSE(rifle.empty());
    // Searching for the raw icon markup catches an unescaped name, and the next check makes sure
    // the name was escaped rather than dropped.
    EXPECT_EQ(clanMessage.find("#{ec}"), std::string::npos) << "the clan's name forged an icon";
    EXPECT_NE(clanMessage.find(EscapeMarkup("W#{ec}lves")), std::string::npos);
}

TEST_F(RewardScreenTest, AFeatureKindPastTheTableIsReportedOnce)
{
    // Each screen is discarded at once, so the report has to come from constructing it. The values
    // cover the kind 19, a far larger one and a negative one.
    for (int16_t kind : { int16_t { 19 }, int16_t { 400 }, int16_t { -2 } })
        MakeCounted<RewardScreen>(MakeNotice({ .type = 4, .prizeKind = kind, .amount = 1 }));
    int32_t reported = 0;
    // The searched text leaves out the kind, so a second report for 400 or -2 would be counted
    // too.
    for (const LogCapture::Entry& entry : capture->GetEntries())
        reported += entry.text.find("names no feature") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(capture->ContainsAtLevel("RewardScreen: prize kind 19 names no feature", LogLevelWarning.value));
}

TEST_F(RewardScreenTest, NoticesFromTheServerOpenOneAfterAnotherEachAfterTheOkOfThePrevious)
{
    LocationManager::Instance()->Load(kLocationsFileName);
    // This state is static and outlives a test, so it is reset before the lobby screen is opened.
    LocationScreen::Shared = LocationSharedState();
    LocationScreen::Shared.firstInputPending = false;
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    SwitchToLocationAction().Execute();
    IntrusivePtr<Screen> lobby = ScreenManager::Instance()->FindByName("LocationScreen");
    ASSERT_TRUE(lobby);
    Frame();
    Frame();

    // Both notices are sent before any frame runs, and the differing coins, 11 and 22, later tell
    // which one a window shows.
    ASSERT_TRUE(peer.Send(Message(114, NoticeWire({ .type = 2, .coins = 11 }))));
    ASSERT_TRUE(peer.Send(Message(114, NoticeWire({ .type = 4, .coins = 22 }))));
    // Messages take some frames to arrive and open a window; the limit turns a lost one into a
    // failure instead of an endless loop.
    for (int frame = 0; frame < 100 && !Top(); ++frame)
        Frame();
    IntrusivePtr<RewardScreen> first = Top();
    ASSERT_TRUE(first);
    EXPECT_EQ(Caption(*first, "prizeicon"), "11#{ec}");
    // These extra frames give the second notice time to arrive and open wrongly. The queue count
    // of 1 then shows that it did arrive and is waiting, and that the first has already left the
    // queue.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(Top(), first) << "the second waits for the first's OK";
    EXPECT_EQ(PrizeNotifyQueue::Instance()->GetCount(), 1u);

    // Presses count only a while after the window took the focus.
    Advance(SceneGraph::kClickBlockOnFocusGain);
    Frame();
    Click(first->GetComponent("okbutton"));
    EXPECT_TRUE(first->IsClosing());
    // A closing screen can stay on the stack for some frames, so the loop also waits while the
    // first is still on top.
    for (int frame = 0; frame < 100 && (!Top() || Top() == first); ++frame)
        Frame();
    IntrusivePtr<RewardScreen> second = Top();
    ASSERT_TRUE(second);
    EXPECT_FALSE(OnStack(first));
    EXPECT_EQ(Caption(*second, "prizeicon"), "22#{ec}");
    EXPECT_EQ(PrizeNotifyQueue::Instance()->GetCount(), 0u);

    Click(second->GetComponent("okbutton"));
    for (int frame = 0; frame < 100 && OnStack(second); ++frame)
        Frame();
    EXPECT_FALSE(OnStack(second));
    // With both windows gone, the same lobby screen as at the start must be on top again.
    EXPECT_EQ(ScreenManager::Instance()->Top(), lobby);
}

}
