/*
 * Feeds hand-built clan message bodies to a client in the lobby and checks what they leave in its
 * clan lists, rankings, diplomacy sets and screens. The wire builders put the fields together in
 * the order they are read, and the fixture frames each body and hands it to the client. Messages
 * within a test build on each other: ratings and battle records need the clans delivered first.
 */
#include "gui/ScreenManager.h"
#include "client/FindScreen.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"

#include <array>
#include <set>

namespace {

struct ClanSpec {
    uint16_t id;
    uint8_t flags { 0 };
    std::string name;
};

struct RankSpec {
    uint16_t id;
    std::array<uint16_t, 11> places {};
    std::array<uint32_t, 11> points {};
    uint16_t extra { 0 };
};

Bytes ClanWire(const ClanSpec& clan)
{
    Wire wire;
    wire << clan.id << clan.flags << WireText(clan.name);
    return wire.Get();
}

// The leading 0 marks a whole list, followed by a 16-bit count. A body that starts with 1 carries
// a single clan without a count and is put together by hand in the tests.
Bytes ClansWire(const std::vector<ClanSpec>& clans)
{
    Wire wire;
    wire << uint8_t { 0 } << static_cast<uint16_t>(clans.size());
    for (const ClanSpec& clan : clans)
        wire << ClanWire(clan);
    return wire.Get();
}

// The 60 pairs of zero bytes after the ranks are written whatever the number of ranks, so a body
// with no ranks still has this 120-byte tail.
Bytes RatingWire(const std::vector<RankSpec>& ranks, int64_t time = 0)
{
    Wire wire;
    wire << time << static_cast<uint16_t>(ranks.size());
    for (const RankSpec& rank : ranks) {
        wire << rank.id;
        for (size_t k = 0; k < 11; ++k)
            wire << rank.places[k] << rank.points[k];
        wire << rank.extra;
    }
    for (int32_t cell = 0; cell < 60; ++cell)
        wire << uint8_t { 0 } << uint8_t { 0 };
    return wire.Get();
}

// Only relations 2 and 4 are followed by a 64-bit value, so an entry takes 11 bytes for those and
// 3 for the others. A wrong length here would shift all that follows.
Bytes RelationWire(uint16_t id, int8_t relation)
{
    Wire wire;
    wire << id << relation;
    if (relation == 2 || relation == 4)
        wire << int64_t { 77 };
    return wire.Get();
}

Bytes DiplomacyWire(const std::vector<std::pair<uint16_t, int8_t>>& relations, const std::vector<uint16_t>& hostile)
{
    Wire wire;
    wire << uint8_t { 0 } << static_cast<uint16_t>(relations.size());
    for (const auto& [id, relation] : relations)
        wire << RelationWire(id, relation);
    wire << static_cast<int16_t>(hostile.size());
    for (uint16_t id : hostile)
        wire << id;
    return wire.Get();
}

class ClanMessages : public LobbyPeerFixture {
protected:
    ClanMessages()
    {
        // The screen manager and the message queue are singletons that outlive a test, so
        // leftovers are dropped before the client is reset and enters the lobby again.
        ScreenManager::Instance()->RemoveAll();
        while (MessageQueue::Instance()->Pop()) { }
        client->Reset();
        Connect();
        EnterLobby();
    }

    ~ClanMessages() override { ScreenManager::Instance()->RemoveAll(); }

    // Returns whether the client accepted the body; the tests use false to tell a refused message
    // from one that was taken but changed nothing.
    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    std::vector<uint16_t> AllClanIds() const
    {
        std::vector<uint16_t> ids;
        for (const IntrusivePtr<ClanTag>& clan : client->allClans->clans)
            ids.push_back(clan->clanId);
        return ids;
    }

    // A category whose list has not been built gives an empty result, the same as a built list
    // without clans.
    std::vector<uint16_t> Ranked(size_t category) const
    {
        std::vector<uint16_t> ids;
        if (client->clanTopLists[category]) {
            for (const IntrusivePtr<ClanTag>& clan : client->clanTopLists[category]->clans)
                ids.push_back(clan->clanId);
        }
        return ids;
    }
};

TEST_F(ClanMessages, AllClansReplacedWholeOrOneClanMovedToTheEnd)
{
    ASSERT_TRUE(Deliver(119, ClansWire({ { 1, 0, "One" }, { 2, 0, "Two" }, { 3, 0, "Three" } })));
    EXPECT_EQ(AllClanIds(), (std::vector<uint16_t> { 1, 2, 3 }));
    // Clan 1 is taken from the front and put back at the end under its new name, so the order 1,
    // 2, 3 becomes 2, 3, 1.
    ASSERT_TRUE(Deliver(119, Concat({ { 1 }, ClanWire({ 1, 0, "First" }) })));
    EXPECT_EQ(AllClanIds(), (std::vector<uint16_t> { 2, 3, 1 }));
    EXPECT_EQ(client->allClans->FindClan(1)->name, "First");
    // A first byte that is neither 0 nor 1 is accepted and leaves the list alone.
    ASSERT_TRUE(Deliver(119, { 7 }));
    EXPECT_EQ(AllClanIds(), (std::vector<uint16_t> { 2, 3, 1 }));
    EXPECT_FALSE(client->allClans->FindClan(0));
}

TEST_F(ClanMessages, RebuildRanksByUnsignedPlaceThenIdAndListsOnlyClansWithPointsOrTheFlag)
{
    IntrusivePtr<LocationScreen> location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    ASSERT_TRUE(Deliver(119, ClansWire({ { 5, 0, "A" }, { 6, 1, "B" }, { 7, 0, "C" }, { 8, 0, "D" } })));
    // The clan list alone neither builds a ranking nor updates the panel; both wait for the rating
    // message below.
    EXPECT_EQ(location->clanPanelUpdates, 0);
    EXPECT_FALSE(client->clanTopLists[0]);

    RankSpec a { .id = 5 }, b { .id = 6 }, c { .id = 7 }, d { .id = 8 };
    // As an unsigned place 65535 sorts last. Read as signed it would be -1 and put clan 5 first.
    a.places[0] = 65535;
    a.points[0] = 10;
    b.places[0] = 2;
    c.places[0] = 2;
    c.points[0] = 3;
    d.places[0] = 1;
    // Negative when read as signed 32 bits, so it does not count as points: clan 8 is missing from
    // the ranking in spite of its place 1.
    d.points[0] = 0x80000000u;
    c.extra = 9;
    ASSERT_TRUE(Deliver(122, RatingWire({ a, b, c, d }, 1000)));
    // Clans 6 and 7 share place 2 and are ordered by id. Clan 6 has no points and is listed for
    // its flag alone, which is also why it is the only one in category 1.
    EXPECT_EQ(Ranked(0), (std::vector<uint16_t> { 6, 7, 5 }));
    EXPECT_EQ(Ranked(1), (std::vector<uint16_t> { 6 }));
    EXPECT_EQ(client->allClans->FindClan(7)->ratingValues[0], 3);
    EXPECT_EQ(client->allClans->FindClan(7)->extraValue, 9);
    EXPECT_EQ(client->clanTopTime, 1000);
    EXPECT_EQ(location->clanPanelUpdates, 1);
}

TEST_F(ClanMessages, BattleRecordsSetTheOwnClansBattleRatingBeforeTheRebuild)
{
    client->ownPlayer->clanId = 5;
    ASSERT_TRUE(Deliver(119, ClansWire({ { 5, 0, "Own" } })));
    RankSpec own { .id = 5, .extra = 4 };
    ASSERT_TRUE(Deliver(122, RatingWire({ own })));
    // The points are signed, as a lost battle can lower the rating. The two tag lists become the
    // two sides, so Amy is found in the second.
    const auto record = [](int16_t points) {
        Wire wire;
        wire << int64_t { 1 } << uint16_t { 2 } << uint16_t { 0 } << uint8_t { 0 } << points << TagsWire({})
             << TagsWire({ { .nick = "Amy" } });
        return wire.Get();
    };
    // A leading 0 replaces the records and is followed by a count, here 2 with the low byte first.
    // A leading 1, as used further down, adds one record without a count.
    ASSERT_TRUE(Deliver(120, Concat({ { 0 }, { 2, 0 }, record(7), record(-2) })));
    EXPECT_EQ(client->clanBattles->tags.size(), 2u);
    EXPECT_EQ(client->clanBattles->tags[1]->sides[1]->tags[0]->nick, "Amy");
    // The extra value 4 from the rating message plus the points 7 and -2 gives 9. The clan has no
    // flag, so its place in the ranking below shows that the rating was set before the lists were
    // rebuilt.
    EXPECT_EQ(client->allClans->FindClan(5)->ratingValues[1], 9);
    EXPECT_EQ(Ranked(1), (std::vector<uint16_t> { 5 }));
    ASSERT_TRUE(Deliver(120, Concat({ { 1 }, record(1) })));
    EXPECT_EQ(client->allClans->FindClan(5)->ratingValues[1], 10);

    // Without an own player there is no clan to credit: the message is still accepted and the
    // rating stays at 10.
    client->ownPlayer.Reset();
    EXPECT_TRUE(Deliver(120, Concat({ { 1 }, record(1) })));
    EXPECT_EQ(client->allClans->FindClan(5)->ratingValues[1], 10);
}

TEST_F(ClanMessages, DiplomacyKeepsTheHostileAndEnemySets)
{
    ASSERT_TRUE(Deliver(119, ClansWire({ { 12, 0, "Red#{gold}" } })));
    ASSERT_TRUE(Deliver(121, DiplomacyWire({ { 10, 1 }, { 11, 3 } }, { 11, 12 })));
    // Clan 11 is named hostile but also has relation 3, so only clan 12 stays in the hostile set.
    // The enemy set joins the clans at war, relation 1, with the hostile ones: 10 and 12.
    EXPECT_EQ(client->hostileClans, (std::set<uint16_t> { 12 }));
    EXPECT_EQ(client->enemyClans, (std::set<uint16_t> { 10, 12 }));
    EXPECT_TRUE(TakeLines("$c").empty());

    // The steps run on the same client, so each expects the sets left by the one before. Alliance
    // takes clan 12 out of both sets, war adds 13 to the enemies, and -1 deletes the stored
    // relation with 10. Only a clan found in the clan list gets a line, and the "#{" in its name
    // comes out escaped.
    const struct {
        const char* name;
        uint16_t id;
        int8_t relation;
        std::set<uint16_t> hostile;
        std::set<uint16_t> enemy;
        std::vector<std::string> lines;
        bool stored;
    } steps[] = {
        { "alliance with a known clan", 12, 2, {}, { 10 }, { "$diplomacy.gotstate2|#{clan12} Red##{<0}{gold}" }, true },
        { "war with an unknown clan", 13, 1, {}, { 10, 13 }, {}, true },
        { "relation dropped", 10, -1, {}, { 13 }, {}, false },
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(Deliver(121, Concat({ { 1 }, RelationWire(s.id, s.relation) }))) << s.name;
        EXPECT_EQ(client->hostileClans, s.hostile) << s.name;
        EXPECT_EQ(client->enemyClans, s.enemy) << s.name;
        EXPECT_EQ(TakeLines("$c"), s.lines) << s.name;
        EXPECT_EQ(client->clanDiplomacy->Find(s.id) != nullptr, s.stored) << s.name;
    }
}

TEST_F(ClanMessages, OwnClanDataIsReadOverInPlace)
{
    ASSERT_TRUE(Deliver(117, ClanDataWire(false, 5, "Own", "About us")));
    IntrusivePtr<ClanData> first = client->clanData;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->leaderId, 42);
    EXPECT_EQ(first->features.entries[19].cap, 1);
    ASSERT_TRUE(Deliver(117, ClanDataWire(true, 5, "Renamed", "")));
    // The object must stay the same, so that whoever holds a pointer to it sees the new values.
    // The second body leaves the old description in place.
    EXPECT_EQ(client->clanData, first);
    EXPECT_EQ(first->name, "Renamed");
    EXPECT_EQ(first->description, "About us");
    EXPECT_EQ(first->GetMaxMembers(), 11);

    // A body cut after 20 bytes is refused and must not leave half-read values in the shared
    // object.
    const Bytes cut = ClanDataWire(true, 6, "Cut", "");
    EXPECT_FALSE(Deliver(117, Bytes(cut.begin(), cut.begin() + 20)));
    EXPECT_EQ(first->name, "Renamed");
}

// A screen of the stack known only by its name.
class NamedScreen : public Screen {
public:
    explicit NamedScreen(const char* screenName) { name = screenName; }
    void ProcessInput() override { }
};

TEST_F(ClanMessages, ClanInformationOpensOneClanScreenUnlessABlockerIsOnTopOrTheBodyIsWrong)
{
    // One clan's data, its member tags, a 16-bit count of relations with the low byte first, and
    // one relation of kind 3, which has no 64-bit value.
    const Bytes body = Concat({ ClanDataWire(false, 8, "Other", ""), TagsWire({ { .nick = "Amy" } }),
        Bytes { 1, 0 }, RelationWire(3, 3) });
    for (const char* blocker : { "ApproveScreen", "PopupScreen", "PlayerInfoScreen" }) {
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(blocker), 0, true);
        EXPECT_FALSE(Deliver(123, body)) << blocker;
        EXPECT_FALSE(FindScreen<ClanInfoScreen>(kClanInfoScreen)) << blocker;
        ScreenManager::Instance()->RemoveAll();
    }
    // One byte too many and one too few are both refused, and neither may open a screen.
    EXPECT_FALSE(Deliver(123, Concat({ body, { 0 } })));
    EXPECT_FALSE(Deliver(123, Bytes(body.begin(), body.end() - 1)));
    EXPECT_FALSE(FindScreen<ClanInfoScreen>(kClanInfoScreen));

    ASSERT_TRUE(Deliver(123, body));
    IntrusivePtr<ClanInfoScreen> info = FindScreen<ClanInfoScreen>(kClanInfoScreen);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->clanData->name, "Other");
    EXPECT_EQ(info->members->GetTag(0)->nick, "Amy");
    ASSERT_TRUE(info->diplomacy->Find(3));
    // Information on another clan goes to the screen only and does not touch the client's own clan
    // data.
    EXPECT_EQ(client->clanData, nullptr);

    // Under the open window a blocker still holds the message back.
    ScreenManager::Instance()->Push(MakeCounted<NamedScreen>("PopupScreen"), 0, true);
    EXPECT_FALSE(Deliver(123, Concat({ ClanDataWire(false, 9, "Third", ""), TagsWire({}), Bytes { 0, 0 } })));
    EXPECT_EQ(info->clanData->name, "Other");
    ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());

    ASSERT_TRUE(Deliver(123, Concat({ ClanDataWire(false, 9, "Third", ""), TagsWire({}), Bytes { 0, 0 } })));
    // The open screen is filled again instead of a second one being pushed, so the pointer taken
    // earlier still shows the current clan. The empty lists replace the old members.
    EXPECT_EQ(FindScreen<ClanInfoScreen>(kClanInfoScreen), info);
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u);
    EXPECT_EQ(info->clanData->name, "Third");
    EXPECT_EQ(info->members->GetCount(), 0u);
}

}
