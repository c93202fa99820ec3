/*
 * Checks the naming rules of chat channels, the clear command, the banned word filter and the
 * channel list of MessageManager. The first tests are tables of text against result for free
 * functions. The word filter reads the shared BannedWordList, which has to be loaded first, and
 * the channel test depends on the own player held by the shared GameClient, whose clan id becomes
 * part of the clan channel's key.
 */
#include "client/GameClient.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/MessageManager.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelCodeOf, FixedNamesByIndexEverythingElsePrivate)
{
    // Fixed names match whole and in either case. The empty name has its own code 2, and a near
    // miss such as "$bc " with a trailing space falls to 9 like a player's nick.
    const struct {
        std::string name;
        int32_t code;
    } cases[] = {
        { "$bc", 0 }, { "$BC", 0 }, { "$bt", 1 }, { "", 2 }, { "$t", 3 }, { "$m", 4 }, { "$c", 5 }, { "$sc", 6 },
        { "$SD", 7 }, { "$bc ", 9 }, { "Bob", 9 }, { "$bob", 9 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelCodeOf(c.name), c.code) << c.name;
}

TEST(ClearCommandIndexOf, WholeClearCommandInAnyAsciiCase)
{
    // The command must be the whole text: a space before or after it already gives -1.
    const struct {
        std::string text;
        int32_t index;
    } cases[] = {
        { "//$clear", 0 }, { "//$CLEAR", 0 }, { "//$ClEaR", 0 }, { "//$clear now", -1 }, { "//$clear ", -1 },
        { " //$clear", -1 }, { "/$clear", -1 }, { "", -1 }, { "hello", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClearCommandIndexOf(c.text), c.index) << c.text;
}

TEST(ContainsBannedWord, WholeWordsWithLookAlikesFolded)
{
    TempFolder folder;
    folder.WriteFile("list.txt", "idiot\nmoron\n\xE4\xF3\xF0\xE0\xEA\n\xE8\xE4\xE8\xEE\xF2\n");
    // The cases below mean nothing without the list, so a failed load ends the test here.
    ASSERT_TRUE(BannedWordList::Instance()->Load(folder / "list.txt"));
    // A zero is folded to o, so "idi0t" matches, but a one is not folded and "id10t" passes.
    // Matching is by whole word, so "idiotic" passes too. In the last case the bytes \x30 and \xEE
    // both fold to o, which makes the text equal to the listed word.
    const struct {
        std::string text;
        bool banned;
    } cases[] = {
        { "", false },
        { " ,.!? ", false },
        { "what an idiot", true },
        { "MORON!", true },
        { "id10t", false },
        { "idi0t", true },
        { "idiotic", false },
        { "id-iot", false },
        { "\xE4\xF3\xF0\xE0\xEA", true },
        { "\xE4\xF3\xF0\xE0\xEA\xE8", false },
        { "\xE8\xE4\xE8\xEE\xF2 here", true },
        { "\xE8\xE4\xE8\x30\xF2", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsBannedWord(c.text), c.banned) << c.text;
}

TEST(MapLookAlikeLetters, FoldsTheListedBytesOnly)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // One byte is replaced by one byte, so the length stays the same. The two cases of a letter
    // can differ: \xCD becomes h while \xED stays, and \xE3 becomes r while \xC3 stays.
    const Case cases[] = {
        { "\xD0\x30\xD1", "\x70\x6F\x63" },
        { "\xF2", "\xF2" },
        { "034\xB3", "o\xE7\xF7i" },
        { "\xC0\xE0\xC2\xE1\xC5\xE5\xC8\xE8\xCA\xEA\xCC\xEC\xCD\xED", "aabbeeuukkmmh\xED" },
        { "\xCE\xEE\xD0\xF0\xD1\xF1\xD2\xD3\xF3\xD5\xF5\xE3\xEF\xC3\xCF", "ooppcctyyxxrn\xC3\xCF" },
        { "plain ASCII 12", "plain ASCII 12" },
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        MapLookAlikeLetters(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(MessageManager, ChannelsByKeyAndRemovalByName)
{
    GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    // Set before the clan channel is created, since its key "$C$4" takes the id from here.
    GameClient::Instance()->ownPlayer->clanId = 4;
    MessageManager manager;
    // These two names get no channel of their own, in either case.
    EXPECT_FALSE(manager.CreateChannel("$sd", true, false));
    EXPECT_FALSE(manager.CreateChannel("$SC", true, false));
    IntrusivePtr<MsgChannelData> clan = manager.CreateChannel("$C", true, false);
    IntrusivePtr<MsgChannelData> bob = manager.CreateChannel("Bob", false, false);
    ASSERT_TRUE(clan && bob);
    EXPECT_EQ(clan->name, "$c");
    EXPECT_EQ(clan->key, "$C$4");
    EXPECT_FALSE(clan->isPrivate);
    EXPECT_TRUE(bob->isPrivate);
    // Serials grow in the order of creation.
    EXPECT_LT(clan->serial, bob->serial);
    EXPECT_EQ(manager.FindChannel("$c"), clan);
    EXPECT_EQ(manager.FindChannel("BOB"), bob);
    EXPECT_FALSE(manager.FindChannel("$sd"));
    // With an active channel, a lookup of "$sd" answers with that channel; before this line it
    // found nothing.
    bob->active = true;
    EXPECT_EQ(manager.FindChannel("$sd"), bob);

    // The name "$c" now leads to another key, so the channel of clan 4 is no longer found and the
    // next call adds a second clan channel.
    GameClient::Instance()->ownPlayer->clanId = 5;
    EXPECT_FALSE(manager.FindChannel("$c"));
    manager.CreateChannel("$c", true, false);
    // Removal compares the case, unlike FindChannel, so "bob" leaves "Bob" in place and three
    // channels remain.
    manager.RemoveChannels("bob");
    EXPECT_EQ(manager.channels.size(), 3u);
    // Removal goes by name and not by key, so the channels of both clans disappear at once.
    manager.RemoveChannels("$c");
    ASSERT_EQ(manager.channels.size(), 1u);
    EXPECT_EQ(manager.channels.front(), bob);
}

}
