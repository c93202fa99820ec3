/*
 * Checks a chat filter that cuts text into words, folds letter case and look-alike characters, and
 * compares each word with a list loaded from a text file. Most cases go through ContainsBannedWord
 * for whole phrases or IsBannedWord for one word, and both consult the single BannedWordList
 * instance. The tests therefore load their own list first and read the outcome from the return
 * value and from captured log lines. The last test covers SplitWords, which turns text into words
 * by separators, extra word characters and quotes.
 */
#include "gui/TextMarkup.h"
#include "model/lobby/ChatWordFilter.h"

#include "support/LogCapture.h"
#include "support/ProjectData.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Replaces the content of the shared list, so a test may call it again midway to switch lists. A
// failed ASSERT here returns only from this helper. Called from SetUp it still keeps the test body
// from running, but called inside a body it lets the body go on.
void UseList(const TempFolder& folder, const std::string& content)
{
    folder.WriteFile("bannedwords.txt", content);
    ASSERT_TRUE(BannedWordList::Instance()->Load(folder / "bannedwords.txt"));
}

// Counts log entries that hold the text, not occurrences, so an entry holding it twice counts
// once. This lets tests prove that a line was written exactly once, which a plain Contains cannot.
size_t CountLines(const LogCapture& capture, const std::string& text)
{
    const std::vector<LogCapture::Entry>& entries = capture.GetEntries();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
        [&](const LogCapture::Entry& entry) { return entry.text.find(text) != std::string::npos; }));
}

class ChatWordFilter : public testing::Test {
protected:
    // One entry of each form: whole word, start of a word, end of a word, anywhere in a word. The
    // last entry holds spaces, so no single word cut from a phrase can equal it, and "alt + f4"
    // stays allowed.
    void SetUp() override { UseList(folder, "foo\nbar*\n*baz\n*qux*\nalt + f4\n"); }

    TempFolder folder;
};

TEST_F(ChatWordFilter, WholeWordsAndStarredCores)
{
    const struct {
        std::string text;
        bool banned;
        // The "found" line a starred entry writes; empty for none.
        std::string found;
    } cases[] = {
        { "F00", true, "" },
        { "say foo now", true, "" },
        { "f\xEE\xEE", true, "" },
        { "f-bar", true, "found: bar phrase: bar" },
        { "barrel", true, "found: bar phrase: barrel" },
        { "BARREL", true, "found: bar phrase: barrel" },
        { "xbaz", true, "found: baz phrase: xbaz" },
        { "baz", true, "found: baz phrase: baz" },
        { "aquxb", true, "found: qux phrase: aquxb" },
        { "qux", true, "found: qux phrase: qux" },
        { "xbar", false, "" },
        { "bazxbaz", false, "" },
        { "bazx", false, "" },
        { "fo o", false, "" },
        { "foox", false, "" },
        { "xfoo", false, "" },
        { "alt + f4", false, "" },
        { "alt+f4", false, "" },
        { "", false, "" },
        { " ,.!?-+ \t\n", false, "" },
        { "ba r", false, "" },
    };
    // Rows worth tracing: "f-bar" is cut at the dash and "bar" then matches bar*, while "xbar"
    // stays one word that does not start with bar. "bazxbaz" is expected to pass although it ends
    // in baz, because it also holds baz earlier.
    for (const auto& c : cases) {
        // A new capture for each row keeps the "found" count of one phrase apart from the rows
        // before it.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        EXPECT_EQ(ContainsBannedWord(c.text), c.banned) << c.text;
        EXPECT_EQ(CountLines(*capture, "found: "), c.found.empty() ? 0u : 1u) << c.text;
        if (!c.found.empty()) {
            EXPECT_TRUE(capture->ContainsAtLevel(c.found, LogLevelInfo.value)) << c.text;
        }
    }
}

TEST_F(ChatWordFilter, FirstEntryInListOrderDecides)
{
    // "barfoo" holds both starred cores; the earlier entry is logged. "foo" is whole and earlier than both.
    UseList(folder, "*foo\nbar*\nfoo\n*oo\n");
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    EXPECT_TRUE(IsBannedWord("barfoo"));
    EXPECT_TRUE(capture->Contains("found: foo phrase: barfoo"));
    EXPECT_FALSE(capture->Contains("found: bar "));
    capture->Clear();
    EXPECT_TRUE(IsBannedWord("foo"));
    EXPECT_TRUE(capture->Contains("found: foo phrase: foo"));
    capture->Clear();
    // Now the whole word comes first. *oo would fit "foo" as well, but the earlier entry decides,
    // and a whole-word hit writes no "found" line.
    UseList(folder, "foo\n*oo\n");
    EXPECT_TRUE(IsBannedWord("foo"));
    EXPECT_FALSE(capture->Contains("found: "));
}

TEST_F(ChatWordFilter, ListFoldedOnceAtTheFirstTest)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    BannedWordList* list = BannedWordList::Instance();
    // Must be read before any word is tested: loading keeps the entries as written, and the first
    // test folds them in place.
    EXPECT_FALSE(list->IsPrepared());
    EXPECT_EQ(list->GetEntries()[4], "alt + f4");
    for (int i = 0; i < 3; ++i) {
        ContainsBannedWord("foo bar");
        IsBannedWord("qux");
    }
    EXPECT_TRUE(list->IsPrepared());
    // The entry at index 4 shows the folding, since its digit 4 has become the byte F7. Words are
    // folded the same way, so both sides meet in one alphabet.
    EXPECT_EQ(list->GetEntries()[4], "alt + f\xF7");
    EXPECT_EQ(CountLines(*capture, "Banned word list ready: 5 entries"), 1u);
}

TEST_F(ChatWordFilter, LookAlikesInTheListMatchTheirFoldedWords)
{
    // Cyrillic "se" folds to "ce", as does the Latin word; a capital entry never matches.
    UseList(folder, "\xF1\xE5\nQux\n\xEF\xE8\xE7*\n");
    // "nu3" matches the third entry because both fold to the same characters. The entry "Qux"
    // matches neither "Qux" nor "qux": words are lowered before comparing, and its capital is not.
    const struct {
        std::string text;
        bool banned;
    } cases[] = {
        { "ce", true }, { "CE", true }, { "\xD1\xC5", true }, { "Qux", false }, { "qux", false },
        { "\xEF\xE8\xE7\xE4\xE0", true }, { "nu3", true }, { "\xCF\xE8\xE7", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsBannedWord(c.text), c.banned) << c.text;
}

TEST_F(ChatWordFilter, BadLinesSkippedWithOneCountedWarning)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    const std::string longest(BannedWordList::kMaxLineLength, 'a');
    // The six bad lines are the one a character over the limit, the one with a tab, the one with
    // byte 07, "*", "**" and the one with byte 7F. Comments and blank lines are skipped without
    // being counted, a trailing carriage return is dropped, and "last" counts although no line
    // break follows it.
    UseList(folder,
        "# comment\r\nfoo\r\n\r\n" + longest + "\n" + longest + "a\nta\tb\nbell\x07\n*\n**\n*x*\ndel\x7F\nlast");
    const std::vector<std::string> expected = { "foo", longest, "*x*", "last" };
    EXPECT_EQ(BannedWordList::Instance()->GetEntries(), expected);
    EXPECT_TRUE(capture->ContainsAtLevel("Skipped 6 bad lines of banned word list", LogLevelWarning.value));
    EXPECT_EQ(CountLines(*capture, "Skipped"), 1u);
    EXPECT_TRUE(ContainsBannedWord(longest));
    EXPECT_TRUE(ContainsBannedWord("last"));
    EXPECT_FALSE(ContainsBannedWord("a b"));
}

TEST(ChatWordFilterList, MissingFileWarnsOnceAndBansNothing)
{
    TempFolder folder;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // No list is loaded here, so the first call has to look for kFileName and fail. The two later
    // calls must not warn again.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ContainsBannedWord("idiot"));
    EXPECT_EQ(CountLines(*capture, "cannot be read; no word is banned"), 1u);
    EXPECT_TRUE(capture->ContainsAtLevel(BannedWordList::kFileName, LogLevelWarning.value));

    // An explicit load of a missing file reports false and leaves an empty list, which bans
    // nothing.
    EXPECT_FALSE(BannedWordList::Instance()->Load(folder / "none.txt"));
    EXPECT_TRUE(BannedWordList::Instance()->GetEntries().empty());
    EXPECT_FALSE(ContainsBannedWord("idiot"));
}

TEST(ChatWordFilterList, ShippedListHasOnlyValidEntries)
{
    ASSERT_EQ(LinkProjectData({ "chat" }), "");
    // Binary mode keeps a carriage return in the line, where the character check below would
    // report it.
    std::ifstream file(std::string(ProjectDataFolder()) + "/chat/bannedwords.txt", std::ios::binary);
    ASSERT_TRUE(file);
    size_t entries = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        ++entries;
        const bool atStart = line.front() == '*';
        // The size condition keeps a lone "*" from counting as both stars. Its core is then 1 - 1
        // - 0 = 0 characters long and fails the minimum size; "*qux*" gives 5 - 1 - 1 = 3.
        const bool atEnd = line.size() > 1 && line.back() == '*';
        const size_t from = atStart ? 1 : 0;
        const std::string core = line.substr(from, line.size() - from - (atEnd ? 1 : 0));
        EXPECT_GE(core.size(), 2u) << line;
        EXPECT_LE(core.size(), 11u) << line;
        // Lower-case letters and digits only, or the entry could never match.
        for (char c : core)
            EXPECT_TRUE(IsCharAlphaNumeric(c) && !(c >= 'A' && c <= 'Z')) << line;
    }
    // Without this an empty file would pass, as the loop would have checked nothing.
    EXPECT_GT(entries, 0u);

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    EXPECT_TRUE(ContainsBannedWord("you IDI0T!"));
    EXPECT_FALSE(ContainsBannedWord("a friendly word for everyone"));
    // Equal counts mean the loader kept every line that the loop above took for an entry.
    EXPECT_EQ(BannedWordList::Instance()->GetEntries().size(), entries);
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

TEST(SplitWords, TokensByKindAndQuotes)
{
    const struct {
        std::string text;
        std::string extra;
        char quote;
        std::vector<std::string> words;
    } cases[] = {
        { "", "", '\0', {} },
        { " ,.!? ", "", '\0', {} },
        { "Hello, world 42!", "", '\0', { "Hello", "world", "42" } },
        { "\xEF\xF0\xE8\xE2\xE5\xF2-\xCC\xC8\xD0", "", '\0', { "\xEF\xF0\xE8\xE2\xE5\xF2", "\xCC\xC8\xD0" } },
        { std::string("a\0b", 3), "", '\0', { "a", "b" } },
        { "well-known x", "-", '\0', { "well-known", "x" } },
        { "-lead", "-", '\0', { "-lead" } },
        { "say \"two words\" now", "", '"', { "say", "two words", "now" } },
        { "ab\"cd\"ef", "", '"', { "ab", "cd", "ef" } },
        { "a \"b c", "", '"', { "a", "b c" } },
        { "\"\" x \"\"", "", '"', { "x" } },
        { "\", \"", "", '"', { ", " } },
    };
    for (const auto& c : cases) {
        // The old element shows that SplitWords replaces the output and does not append. In the
        // table, quote '\0' turns quoting off, an unclosed quote runs to the end of the text,
        // empty quotes give no word, and separators inside quotes are kept.
        std::vector<std::string> words = { "stale" };
        SplitWords(c.text, words, c.extra, c.quote);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

}
