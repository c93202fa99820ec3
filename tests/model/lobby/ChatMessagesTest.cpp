/*
 * Checks what becomes of a chat line: the translation of system texts, the layout into coloured
 * lines, the dropping of ignored players' lines and the sound played when a line leaves the queue.
 * The fixture writes a small language, loads one area and attaches an own player and one clan to
 * the shared session; translation and layout look these up. Queue tests push lines into the shared
 * MessageQueue and examine what Pop returns and which sound is running. State placed in singletons
 * is detached or reset when a test ends.
 */
#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/NickAlphabet.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TranslateSystemMessage.h"
#include "model/world/LocationManager.h"
#include "support/Bytes.h"
#include "support/FixedFontLanguage.h"
#include "support/ProjectData.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kChatMessagesOwnNick = "Kestrel";
constexpr const char* kSystemSound = "/sound/message_system.ogg";
constexpr const char* kPrivateSound = "/sound/message_private.ogg";

// A key names the path of elements: "$msg.two" is the element two inside msg. Its two %s are
// filled from the arguments after the key, and the Message group holds the words put between a
// nick and its channel.
const char* const kTexts = "<msg><test>Test text</test><two>In %s for %s</two><one>Only %s</one></msg>"
                           "<ab>Short</ab><area><harbour>Harbour</harbour></area>"
                           "<Message><ToAllies> to allies</ToAllies><ToModer> to moderators</ToModer>"
                           "<ToClan> to clan</ToClan><To> to </To></Message>";

// A language of the texts above whose first font has glyphs 8 pixels wide, an own player, a clan and an area.
class ChatMessages : public testing::Test {
protected:
    ChatMessages()
    {
        // The area loaded below has the key area.harbour as its title, which gets its wording from
        // these texts.
        WriteFixedFontLanguage(kTexts);
        own->SetNick(kChatMessagesOwnNick);
        clans->clans.push_back(MakeCounted<ClanTag>());
        clans->clans.back()->clanId = 4;
        clans->clans.back()->name = "Wolves";
        // The session receives addresses of the fixture's own pointers, which is why the
        // destructor detaches them before the members are destroyed.
        SessionState::Instance()->AttachStores({ &own, nullptr, &clans, nullptr, nullptr });
        const std::string areas = "<locations><area><id>5</id><title>area.harbour</title>"
                                  "<setting><settingid>1</settingid></setting></area></locations>";
        IntrusivePtr<MemoryFile> stream = Stream(Bytes(areas.begin(), areas.end()));
        // Loading starts at the current position, so the stream goes back to its first byte.
        stream->Seek(0, BaseFile::kSeekBegin);
        LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
    }

    ~ChatMessages() override { SessionState::Instance()->DetachStores(); }

    static IntrusivePtr<MSGData> Line(const std::string& sender, const std::string& channel, const std::string& text)
    {
        IntrusivePtr<MSGData> line = MakeCounted<MSGData>(sender, channel, text);
        // A fixed time makes the header predictable: [13:07:09].
        line->time = MakeFileTime(2026, 5, 4, 13, 7, 9);
        return line;
    }

    IntrusivePtr<Player> own { MakeCounted<Player>() };
    IntrusivePtr<ClanTagBlock> clans { MakeCounted<ClanTagBlock>() };
};

TEST_F(ChatMessages, SystemTextsFillTheirArguments)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // "A~5" stands for area 5 and "C~4" for clan 4. The low 16 bits of the number decide, so 65541
    // = 65536 + 5 is area 5 again; an unknown or absent number leaves the argument as written.
    // Arguments fill the first %s still present: with "%s" and "z" the inserted %s is itself
    // replaced, giving "In z for %s". Surplus arguments stay with their bars, and a missing one
    // leaves its %s.
    const Case cases[] = {
        { "$msg.test", "Test text" },
        { "$msg.two|A~5|C~4", "In Harbour for #{clan4} Wolves" },
        { "$msg.two|A~65541|C~65540", "In Harbour for #{clan4} Wolves" },
        { "$msg.two|A~9|C~77", "In A~9 for C~77" },
        { "$msg.two|A~|C~", "In A~ for C~" },
        { "abc", "abc" },
        { "$ab", "$ab" },
        { "$ab|x", "Short|x" },
        { "$msg.one|#{:nick|Alice}", "Only #{:nick|Alice}" },
        { "$msg.one|x|y|z", "Only x|y|z" },
        { "$msg.two|%s|z", "In z for %s" },
        { "$msg.two|x", "In x for %s" },
        { "plain|$msg.test", "plain|Test text" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateSystemMessage(c.text), c.shown) << c.text;
}

TEST_F(ChatMessages, FormatWithoutFontGivesHeaderColoursAndPrefixes)
{
    struct Case {
        const char* name;
        const char* sender;
        const char* channel;
        bool withTime;
        bool zeroTime;
        std::vector<std::string> lines;
    };
    // The header's colour tells own lines from others. The nick becomes a link only if it passes
    // the nick check, so "Bob" stays plain, and a # in a name is written as ##{<0}. Without a time
    // the header names the clan, allies, moderators or private receiver, and the text takes one
    // colour for all channels but the common and battle ones. System lines have no header colours.
    const Case cases[] = {
        { "other, common", "Alice", "", true, false,
            { "#{!0xFF22FF22}[13:07:09] #{:nick|Alice}: #{!}#{!0xFFFEFEBA}hello" } },
        { "own, common", kChatMessagesOwnNick, "", true, false,
            { "#{!0xFFFFFF22}[13:07:09] #{:nick|Kestrel}: #{!}#{!0xFFDDDD00}hello" } },
        { "own, private", kChatMessagesOwnNick, "Alice", true, false,
            { "#{!0xFFFFFF22}[13:07:09] #{:nick|Kestrel}: #{!}#{!0xFF22FFFF}hello" } },
        { "other, private", "Alice", kChatMessagesOwnNick, true, false,
            { "#{!0xFF22FF22}[13:07:09] #{:nick|Alice}: #{!}#{!0xFF22FFFF}hello" } },
        { "a three-character nick", "Bob", "", true, false, { "#{!0xFF22FF22}[13:07:09] Bob: #{!}#{!0xFFFEFEBA}hello" } },
        { "a nick out of the alphabet", "Al ce", "", false, false,
            { "#{!0xFF22FF22}Al ce: #{!}#{!0xFFFEFEBA}hello" } },
        { "a nick with markup", "#{!0xFF000000}x", "", false, false,
            { "#{!0xFF22FF22}##{<0}{!0xFF000000}x: #{!}#{!0xFFFEFEBA}hello" } },
        { "clan, no time", "Alice", "$c", false, false,
            { "#{!0xFF22FF22}#{:nick|Alice} to clan: #{!}#{!0xFFFF8888}hello" } },
        { "team, no time", "Alice", "$bt", false, false,
            { "#{!0xFF22FF22}#{:nick|Alice} to allies: #{!}#{!0xFFFF8888}hello" } },
        { "moderators, no time", "Alice", "$M", false, false,
            { "#{!0xFF22FF22}#{:nick|Alice} to moderators: #{!}#{!0xFFFF8888}hello" } },
        { "private, no time", "Alice", "Kes#{x}", false, false,
            { "#{!0xFF22FF22}#{:nick|Alice} to Kes##{<0}{x}: #{!}#{!0xFFFF8888}hello" } },
        { "trade, no time", "Alice", "$t", false, false, { "#{!0xFF22FF22}#{:nick|Alice}: #{!}#{!0xFFFF8888}hello" } },
        { "common, no time", "Alice", "", false, false, { "#{!0xFF22FF22}#{:nick|Alice}: #{!}#{!0xFFFEFEBA}hello" } },
        { "battle, no time", "Alice", "$bc", false, false, { "#{!0xFF22FF22}#{:nick|Alice}: #{!}#{!0xFFFEFEBA}hello" } },
        { "time 0 with time", "Alice", "", true, true, { "#{!0xFF22FF22}#{:nick|Alice}: #{!}#{!0xFFFEFEBA}hello" } },
        { "time 0 counts as no time", "Alice", "$c", true, true,
            { "#{!0xFF22FF22}#{:nick|Alice} to clan: #{!}#{!0xFFFF8888}hello" } },
        { "system line", "", "$sd", true, false, { "[13:07:09] hello" } },
        { "system line, time 0", "", "$sd", true, true, { "hello" } },
    };
    for (const Case& c : cases) {
        IntrusivePtr<MSGData> line = Line(c.sender, c.channel, "hello");
        // A time of 0 counts as no time even when the caller asks for it, and the channel's words
        // then appear in the header.
        if (c.zeroTime)
            line->time = 0;
        // Format has to replace the vector's content, so this entry must not survive.
        std::vector<std::string> lines = { "left over" };
        // Without a font nothing can be measured, so the width of 600 has no effect here.
        line->Format(lines, 600, nullptr, c.withTime);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(ChatMessages, SystemLinesKeepMarkupAndTheirColourOnEveryLine)
{
    std::vector<std::string> lines;
    // The key follows a colour code within its part of the text and is therefore not translated.
    // The time stands on the first line alone, while the colour is repeated on the second.
    Line("", "$sd", "#{!0xFF00FF00}$msg.test|#{:www|http://example.org}\nnext")->Format(lines, 600, nullptr, true);
    const std::vector<std::string> expected = { "[13:07:09] #{!0xFF00FF00}$msg.test|#{:www|http://example.org}",
        "#{!0xFF00FF00}next" };
    EXPECT_EQ(lines, expected);
    Line("", "", "$msg.two|#{:nick|Alice}|C~4")->Format(lines, 600, nullptr, false);
    EXPECT_EQ(lines, std::vector<std::string>({ "In #{:nick|Alice} for #{clan4} Wolves" }));
    // A line without text yields no lines at all, not even a header, and clears what the vector
    // held.
    Line("Alice", "", "")->Format(lines, 600, nullptr, true);
    EXPECT_TRUE(lines.empty());
    Line("", "", "")->Format(lines, 600, nullptr, true);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ChatMessages, PlayersTextIsShownAsTypedButForTheChatsOwnLinks)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        { "#{:www|file:///etc/passwd}#{!0xFFFF0000}x", "##{<0}{:www|file:///etc/passwd}##{<0}{!0xFFFF0000}x" },
        { "#{:nick|Alice} hi", "#{:nick|Alice} hi" },
        { "see #{:nick|Alice}#{:ip|10.0.0.1}", "see #{:nick|Alice}#{:ip|10.0.0.1}" },
        { "#{:ip|1.2.3.4}", "##{<0}{:ip|1.2.3.4}" },
        { "#{:ip|10.0.0.1x}", "##{<0}{:ip|10.0.0.1x}" },
        { "#{:nick|Bob}", "##{<0}{:nick|Bob}" },
        { "#{:nick|Alice|x}", "##{<0}{:nick|Alice|x}" },
        { "#{:nick|Alice", "##{<0}{:nick|Alice" },
        { "a##{:nick|Alice}#", "a##{<0}#{:nick|Alice}##{<0}" },
        { "#[b]#{clan4}", "##{<0}[b]##{<0}{clan4}" },
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        Line("Alice", "", c.text)->Format(lines, 600, nullptr, false);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        // The prefix is the header for another player's line in the common channel, so just the
        // text after it differs between cases.
        EXPECT_EQ(lines[0], std::string("#{!0xFF22FF22}#{:nick|Alice}: #{!}#{!0xFFFEFEBA}") + c.shown) << c.text;
    }
}

TEST(ChatLinkChecks, AddressesAndNicksByLengthAndAlphabet)
{
    struct Case {
        const char* argument;
        bool address;
        bool nick;
    };
    // The checks look at length and characters, not at meaning: "1234567890" passes as an address
    // without a single dot and as a nick too. Addresses take 8 to 15 characters, nicks 4 to 14,
    // and a trailing blank fails both.
    const Case cases[] = {
        { "1.2.3.4", false, false },
        { "10.0.0.1", true, false },
        { "255.255.255.255", true, false },
        { "255.255.255.2550", false, false },
        { "1234567890", true, true },
        { "10.0.0.1 ", false, false },
        { "Bob", false, false },
        { "Alice", false, true },
        { "Abcdefghijklmn", false, true },
        { "Abcdefghijklmno", false, false },
        { "Al ce", false, false },
        { "Al.ce", false, false },
        { "Al_c-9", false, true },
        { "", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLinkableAddress(c.argument), c.address) << c.argument;
        EXPECT_EQ(IsLinkableNick(c.argument), c.nick) << c.argument;
    }
}

TEST_F(ChatMessages, WrappedPlayersLinesKeepTheTextColourAndCutLongWords)
{
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(0);
    ASSERT_TRUE(font);
    std::vector<std::string> lines;
    // 200 pixels hold 25 glyphs of 8. Codes take no room, so "Bob: " and four words need 5 + 19 =
    // 24, and a fifth word would need 29. The second line repeats the text's colour, since each
    // line is drawn on its own.
    Line("Bob", "", "aaaa bbbb cccc dddd eeee ffff")->Format(lines, 200, font, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#{!0xFF22FF22}Bob: #{!}#{!0xFFFEFEBA}aaaa bbbb cccc dddd");
    EXPECT_EQ(lines[1], "#{!0xFFFEFEBA}eeee ffff");

    const std::string word(60, 'x');
    // 2000 pixels would hold 250 glyphs, so the cut does not come from wrapping: a player's word
    // is limited to 50 characters and three dots.
    Line("Bob", "", word)->Format(lines, 2000, font, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "#{!0xFF22FF22}Bob: #{!}#{!0xFFFEFEBA}" + std::string(50, 'x') + "...");
    // System lines are exempt from the cut and keep the whole word.
    Line("", "", word)->Format(lines, 2000, font, false);
    EXPECT_EQ(lines, std::vector<std::string>({ word }));

    // 34 glyphs need 272 pixels, so the text has to wrap, and a colour the text sets itself must
    // carry over to the later lines.
    Line("", "", "#{!0xFF00FF00}aaaa bbbb cccc dddd eeee ffff gggg")->Format(lines, 200, font, false);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("#{!0xFF00FF00}aaaa"));
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with("#{!0xFF00FF00}")) << lines[i];
}

// The ignore list and options the game client would answer with.
struct IgnoreState {
    std::string nick;
    MessageQueue::IgnoreOptions options;
};
// The lookup is a plain function without captures, so its answers are kept at this level and set
// anew for each case.
IgnoreState ignoreState;

// For a nick that is not listed the result is false and options stays untouched.
bool LookUpIgnored(const std::string& nick, MessageQueue::IgnoreOptions& options)
{
    if (nick != ignoreState.nick)
        return false;
    options = ignoreState.options;
    return true;
}

TEST_F(ChatMessages, IgnoredPlayersLinesVanishByChannelAndPlayNothing)
{
    ASSERT_EQ(LinkProjectData({ "sound" }), "");
    // Once started, the sounds keep running, so a check after Pop cannot miss a short one. Each
    // case has to stop them again, or they would count for the next.
    KeepPlayingOnceStarted(kSystemSound);
    KeepPlayingOnceStarted(kPrivateSound);
    MessageQueue* queue = MessageQueue::Instance();
    queue->InstallIgnoreLookup(&LookUpIgnored);
    struct Case {
        const char* channel;
        MessageQueue::IgnoreOptions options;
        bool dropped;
    };
    // The first option covers the battle, common and clan channels, the second "$bt" and the third
    // private lines. Trade and moderator lines come through even with all three set.
    const Case cases[] = {
        { "$bc", { true, false, false }, true },
        { "", { true, false, false }, true },
        { "$c", { true, false, false }, true },
        { "$bt", { true, false, false }, false },
        { "$t", { true, true, true }, false },
        { "$m", { true, true, true }, false },
        { "Kestrel", { true, false, false }, false },
        { "$bt", { false, true, false }, true },
        { "$BC", { false, true, false }, false },
        { "Kestrel", { false, false, true }, true },
        { "$c", { false, true, true }, false },
    };
    for (const Case& c : cases) {
        ignoreState = { "Mallory", c.options };
        // The second line, from a player who is not ignored, shows that dropping one line does not
        // affect the next.
        queue->Push(Line("Mallory", c.channel, "spam"));
        queue->Push(Line("Alice", c.channel, "fine"));
        ASSERT_TRUE(queue->HasMessages());
        // The check happens on Pop and not on Push. A dropped line is used up and gives null
        // although another one is still waiting, so null does not mean that the queue is empty.
        IntrusivePtr<MSGData> first = queue->Pop();
        EXPECT_EQ(first == nullptr, c.dropped) << c.channel;
        if (c.dropped)
            EXPECT_FALSE(IsSoundPlaying(kPrivateSound) || IsSoundPlaying(kSystemSound)) << c.channel;
        else
            EXPECT_EQ(first->text, "spam");
        IntrusivePtr<MSGData> second = queue->Pop();
        ASSERT_TRUE(second) << c.channel;
        EXPECT_EQ(second->text, "fine");
        EXPECT_FALSE(queue->HasMessages());
        StopSound(kSystemSound);
        StopSound(kPrivateSound);
    }
    EXPECT_FALSE(queue->Pop());
    // The queue is shared and would otherwise go on using this lookup in later tests.
    queue->InstallIgnoreLookup(nullptr);
}

TEST_F(ChatMessages, PoppedLinesSoundBySenderAndChannel)
{
    ASSERT_EQ(LinkProjectData({ "sound" }), "");
    KeepPlayingOnceStarted(kSystemSound);
    KeepPlayingOnceStarted(kPrivateSound);
    struct Case {
        const char* sender;
        const char* channel;
        bool playSound;
        const char* sound;
    };
    // A line without a sender plays the system sound in whatever channel it is. A player's line
    // plays the private sound for a private channel or "$bt" and none for the others listed, and
    // playSound set to false silences both kinds.
    const Case cases[] = {
        { "", "$sd", true, kSystemSound },
        { "", "$bt", true, kSystemSound },
        { "", "$sd", false, nullptr },
        { "Alice", "Kestrel", true, kPrivateSound },
        { "Alice", "$bt", true, kPrivateSound },
        { "Alice", "$bt", false, nullptr },
        { "Alice", "", true, nullptr },
        { "Alice", "$t", true, nullptr },
        { "Alice", "$c", true, nullptr },
        { "Alice", "$m", true, nullptr },
    };
    MessageQueue* queue = MessageQueue::Instance();
    for (const Case& c : cases) {
        IntrusivePtr<MSGData> line = Line(c.sender, c.channel, "text");
        line->playSound = c.playSound;
        queue->Push(line);
        // Pop returns the very object that was pushed, and by then the sound has been started.
        EXPECT_EQ(queue->Pop(), line);
        // The names are compared as pointers, which works because the table and this list use the
        // same constants; a null entry equals neither, so both sounds must be silent.
        for (const char* sound : { kSystemSound, kPrivateSound })
            EXPECT_EQ(IsSoundPlaying(sound), c.sound == sound) << c.sender << " " << c.channel << " " << sound;
        StopSound(kSystemSound);
        StopSound(kPrivateSound);
    }
}

TEST_F(ChatMessages, FromSelfComparesTheOwnNickExactly)
{
    // Case and trailing blanks count here, unlike in channel names.
    EXPECT_TRUE(Line(kChatMessagesOwnNick, "", "x")->IsFromSelf());
    EXPECT_FALSE(Line("kestrel", "", "x")->IsFromSelf());
    EXPECT_FALSE(Line("Kestrel ", "", "x")->IsFromSelf());
    EXPECT_TRUE(Line("", "", "x")->IsSystem());
    EXPECT_FALSE(Line("Alice", "", "x")->IsSystem());
    // Without an own player no line is from oneself. The fixture's destructor detaches once more,
    // so detaching twice has to be harmless.
    SessionState::Instance()->DetachStores();
    EXPECT_FALSE(Line(kChatMessagesOwnNick, "", "x")->IsFromSelf());
}

}
