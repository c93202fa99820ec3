/*
 * Tests chat words against a list of banned entries. A word is cut out by WordScanner, turned into
 * a test form (lowered, look-alikes folded) and given to BannedWordList::Matches, which loads the
 * list at the first test if nobody has, and prepares it once after each Read. Preparing folds the
 * entries the same way and sorts them into buckets by first or last byte, so that a word is
 * compared with few of them. The entry earliest in the file decides, whichever bucket it is in.
 */
#include "model/lobby/ChatWordFilter.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"
#include "core/util/file/File.h"
#include "core/util/xml/TextHelpers.h"
#include "gui/TextMarkup.h"

#include <algorithm>
#include <limits>

namespace {

struct LookAlike {
    unsigned char from;
    char to;
};

// No target byte is itself a source, so folding a text twice gives the same as folding it once.
constexpr std::array<LookAlike, 30> kLookAlikes = { {
    { 0x30, 'o' }, { 0x33, '\xE7' }, { 0x34, '\xF7' }, { 0xB3, 'i' },
    { 0xC0, 'a' }, { 0xE0, 'a' }, { 0xC2, 'b' }, { 0xE1, 'b' }, { 0xC5, 'e' }, { 0xE5, 'e' },
    { 0xC8, 'u' }, { 0xE8, 'u' }, { 0xCA, 'k' }, { 0xEA, 'k' }, { 0xCC, 'm' }, { 0xEC, 'm' },
    { 0xCD, 'h' }, { 0xCE, 'o' }, { 0xEE, 'o' }, { 0xD0, 'p' }, { 0xF0, 'p' }, { 0xD1, 'c' },
    { 0xF1, 'c' }, { 0xD2, 't' }, { 0xD3, 'y' }, { 0xF3, 'y' }, { 0xD5, 'x' }, { 0xF5, 'x' },
    { 0xE3, 'r' }, { 0xEF, 'n' },
} };

// Above every real index, so as the first bound it cuts off no entry.
constexpr int32_t kNoEntry = std::numeric_limits<int32_t>::max();

uint8_t Byte(char c)
{
    // A plain char can be negative; the cast makes it a table index of 0..255.
    return static_cast<uint8_t>(c);
}

// ToLower and then MapLookAlikeLetters, byte by byte.
const std::array<char, 256>& TestFormTable()
{
    // Built at the first call and kept, so a test costs one table lookup a byte.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> result {};
        for (size_t byte = 0; byte < result.size(); ++byte) {
            std::string one = ToLower(std::string(1, static_cast<char>(byte)));
            MapLookAlikeLetters(one);
            result[byte] = one[0];
        }
        return result;
    }();
    return table;
}

void MakeTestForm(std::string_view word, std::string& form)
{
    const std::array<char, 256>& table = TestFormTable();
    // The caller's buffer is reused from word to word; the form is as long as the word.
    form.resize(word.size());
    for (size_t i = 0; i < word.size(); ++i)
        form[i] = table[Byte(word[i])];
}

bool IsControlByte(char c)
{
    // Tabs count too, so a line that holds one is skipped as bad.
    return Byte(c) < 0x20 || Byte(c) == 0x7F;
}

std::string CoreOf(std::string entry)
{
    // Drops every star, inner ones as well: "a*b*" has the core "ab".
    entry.erase(std::remove(entry.begin(), entry.end(), '*'), entry.end());
    return entry;
}

bool IsStarred(const std::string& entry)
{
    // Only a star at an end makes an entry starred; "a*b" is compared as it stands.
    return !entry.empty() && (entry.front() == '*' || entry.back() == '*');
}

bool IsUsableLine(const std::string& line)
{
    if (line.size() > BannedWordList::kMaxLineLength || std::any_of(line.begin(), line.end(), IsControlByte))
        return false;
    // A bare core would ban every word.
    return !IsStarred(line) || !CoreOf(line).empty();
}

// Cuts the tokens of a text one at a time, without copying what is left of it.
class WordScanner {
public:
    // The scanner and its tokens are views: the text must outlive them. The extra characters join
    // letters and digits as word characters.
    WordScanner(std::string_view text, const std::string& extra, char quote)
        : m_text(text)
        , m_quote(quote)
    {
        for (size_t byte = 0; byte < m_word.size(); ++byte)
            m_word[byte] = IsCharAlphaNumeric(static_cast<char>(byte));
        for (char c : extra)
            m_word[Byte(c)] = true;
    }

    bool Next(std::string_view& token)
    {
        while (m_at < m_text.size()) {
            const size_t start = m_at;
            // A part without a closing quote runs to the end of the text, and an empty one gives
            // no token. With the quote ', the text ab'c d' gives "ab" and then "c d".
            if (IsQuote(m_text[start])) {
                const size_t close = m_text.find(m_quote, start + 1);
                const size_t inner = close == std::string_view::npos ? m_text.size() : close;
                m_at = close == std::string_view::npos ? m_text.size() : close + 1;
                token = m_text.substr(start + 1, inner - start - 1);
                if (!token.empty())
                    return true;
                continue;
            }
            const bool word = m_word[Byte(m_text[start])];
            size_t end = start + 1;
            // A run ends where the kind of character changes or a quote begins; a run of other
            // characters is passed over and the loop goes on.
            while (end < m_text.size() && m_word[Byte(m_text[end])] == word && !IsQuote(m_text[end]))
                ++end;
            m_at = end;
            if (word) {
                token = m_text.substr(start, end - start);
                return true;
            }
        }
        return false;
    }

private:
    bool IsQuote(char c) const { return m_quote != '\0' && c == m_quote; }

    std::string_view m_text;
    char m_quote;
    size_t m_at { 0 };
    std::array<bool, 256> m_word {};
};

bool IsBannedTestForm(std::string_view word, std::string& form)
{
    MakeTestForm(word, form);
    return BannedWordList::Instance()->Matches(form);
}

}

bool BannedWordList::Load(const std::string& path)
{
    File file;
    std::string text;
    bool read = file.Open(path, File::kModeRead);
    if (read) {
        text.resize(static_cast<size_t>(file.GetSize()));
        // A partial read counts as a failure, so half a list is never used.
        read = file.Read(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
    }
    if (!read) {
        // An empty list still counts as loaded, so Matches does not try the file again for each
        // word.
        Read("", path);
        LogLine(LogLevelWarning) << "Banned word list " << Quoted(path) << " cannot be read; no word is banned.";
        return false;
    }
    Read(text, path);
    return true;
}

void BannedWordList::Read(const std::string& text, const std::string& source)
{
    m_entries.clear();
    for (Bucket& bucket : m_byFirstByte)
        bucket.clear();
    for (Bucket& bucket : m_byLastByte)
        bucket.clear();
    m_anywhere.clear();
    m_loaded = true;
    // The buckets are empty now; the next Matches fills them from the new entries.
    m_prepared = false;

    std::vector<std::string> lines;
    SplitLines(text, lines);
    int32_t skipped = 0;
    for (std::string& line : lines) {
        if (line.empty() || line.front() == '#')
            continue;
        if (!IsUsableLine(line)) {
            ++skipped;
            continue;
        }
        m_entries.push_back(std::move(line));
    }
    if (skipped > 0)
        LogLine(LogLevelWarning) << "Skipped " << skipped << " bad lines of banned word list " << Quoted(source) << ".";
}

void BannedWordList::Prepare()
{
    // Entries are folded but not lowered, unlike the tested words, so the list must be written in
    // lower case. The stars pass through the folding unchanged.
    for (std::string& entry : m_entries)
        MapLookAlikeLetters(entry);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string& entry = m_entries[i];
        Prepared prepared { static_cast<int32_t>(i), 0, entry };
        if (IsStarred(entry)) {
            const int32_t atStart = entry.front() == '*' ? kStarStart : 0;
            const int32_t atEnd = entry.back() == '*' ? kStarEnd : 0;
            prepared.stars = static_cast<uint8_t>(atStart | atEnd);
            prepared.core = CoreOf(entry);
        }
        // "abc*" and "abc" go by the first byte, "*abc" by its last byte "c", and "*abc*" into the
        // list that every word is tested against. Read has dropped empty lines and bare stars, so
        // a core has a front and a back. Entries are added in file order, which keeps the indexes
        // in each bucket rising.
        if (!(prepared.stars & kStarStart))
            m_byFirstByte[Byte(prepared.core.front())].push_back(std::move(prepared));
        else if (!(prepared.stars & kStarEnd))
            m_byLastByte[Byte(prepared.core.back())].push_back(std::move(prepared));
        else
            m_anywhere.push_back(std::move(prepared));
    }
    m_prepared = true;
    LogLine(LogLevelInfo) << "Banned word list ready: " << static_cast<int64_t>(m_entries.size()) << " entries.";
}

bool BannedWordList::MatchesEntry(const Prepared& entry, std::string_view testForm)
{
    // Also keeps the subtraction at the end from wrapping below zero.
    if (entry.core.size() > testForm.size())
        return false;
    if (entry.stars == 0)
        return testForm == entry.core;
    // Only the first occurrence of the core counts.
    const size_t at = testForm.find(entry.core);
    if (at == std::string_view::npos)
        return false;
    const bool startFits = (entry.stars & kStarStart) || at == 0;
    // "*cd" in "abcd" is found at 2, and 2 >= 4 - 2, so it stands at the end.
    return startFits && ((entry.stars & kStarEnd) || at >= testForm.size() - entry.core.size());
}

int32_t BannedWordList::FirstInBucket(const Bucket& bucket, std::string_view testForm, int32_t before)
{
    for (const Prepared& entry : bucket) {
        // Indexes rise within a bucket, so no later entry can beat the bound either.
        if (entry.index >= before)
            break;
        if (MatchesEntry(entry, testForm))
            return entry.index;
    }
    return before;
}

bool BannedWordList::Matches(std::string_view testForm)
{
    if (!m_loaded)
        Load(kFileName);
    if (!m_prepared)
        Prepare();
    // The bucket lookups below need a first and a last byte.
    if (testForm.empty())
        return false;

    // Each search gets the best index so far as its bound, so the result is the lowest matching
    // index of all three.
    int32_t first = FirstInBucket(m_byFirstByte[Byte(testForm.front())], testForm, kNoEntry);
    first = FirstInBucket(m_byLastByte[Byte(testForm.back())], testForm, first);
    first = FirstInBucket(m_anywhere, testForm, first);
    if (first == kNoEntry)
        return false;
    const std::string& entry = m_entries[static_cast<size_t>(first)];
    if (IsStarred(entry))
        LogLine(LogLevelInfo) << "found: " << CoreOf(entry) << " phrase: " << OutsideText(std::string(testForm));
    return true;
}

bool ContainsBannedWord(const std::string& text)
{
    WordScanner scanner(text, "", '\0');
    std::string form;
    std::string_view word;
    while (scanner.Next(word)) {
        if (IsBannedTestForm(word, form))
            return true;
    }
    return false;
}

bool IsBannedWord(std::string_view word)
{
    std::string form;
    return IsBannedTestForm(word, form);
}

void SplitWords(const std::string& text, std::vector<std::string>& out, const std::string& extra, char quote)
{
    out.clear();
    WordScanner scanner(text, extra, quote);
    std::string_view token;
    // The tokens are copied, so the result does not depend on the text afterwards.
    while (scanner.Next(token))
        out.emplace_back(token);
}

void MapLookAlikeLetters(std::string& text)
{
    for (char& c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        for (const LookAlike& entry : kLookAlikes) {
            if (entry.from == byte) {
                c = entry.to;
                break;
            }
        }
    }
}
