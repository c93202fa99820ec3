/*
 * Finds banned words in chat text despite capitals and look-alike characters. ContainsBannedWord
 * cuts the text into runs of letters and digits, and each run is brought to a test form and
 * compared as a whole with the prepared list. The list goes through the same TestForm, so both
 * sides are folded alike.
 */
#include "lobby/ChatWordFilter.h"

#include "core/util/TextCase.h"
#include "gui/TextMarkup.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct LookAlike {
    unsigned char from;
    char to;
};

constexpr std::array<LookAlike, 30> kLookAlikes = { {
    { 0x30, 'o' }, { 0x33, '\xE7' }, { 0x34, '\xF7' }, { 0xB3, 'i' },
    { 0xC0, 'a' }, { 0xE0, 'a' }, { 0xC2, 'b' }, { 0xE1, 'b' }, { 0xC5, 'e' }, { 0xE5, 'e' },
    { 0xC8, 'u' }, { 0xE8, 'u' }, { 0xCA, 'k' }, { 0xEA, 'k' }, { 0xCC, 'm' }, { 0xEC, 'm' },
    { 0xCD, 'h' }, { 0xCE, 'o' }, { 0xEE, 'o' }, { 0xD0, 'p' }, { 0xF0, 'p' }, { 0xD1, 'c' },
    { 0xF1, 'c' }, { 0xD2, 't' }, { 0xD3, 'y' }, { 0xF3, 'y' }, { 0xD5, 'x' }, { 0xF5, 'x' },
    { 0xE3, 'r' }, { 0xEF, 'n' },
} };

// Whole words; Cyrillic in Windows-1251 bytes.
constexpr std::array<const char*, 4> kBannedWords = {
    "idiot",
    "moron",
    "\xE4\xF3\xF0\xE0\xEA",
    "\xE8\xE4\xE8\xEE\xF2",
};

// Lower-cases first and then folds, so "IDI0T" becomes "idi0t" and then "idiot".
std::string TestForm(std::string word)
{
    word = ToLower(std::move(word));
    MapLookAlikeLetters(word);
    return word;
}

const std::vector<std::string>& PreparedList()
{
    // Built on the first call and kept. The listed words need folding too: 0xF3 in the third one
    // becomes 'y', and unfolded it could not equal a folded word from the text.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> mapped;
        for (const char* word : kBannedWords)
            mapped.push_back(TestForm(word));
        return mapped;
    }();
    return list;
}

bool IsBannedWord(const std::string& word)
{
    const std::vector<std::string>& list = PreparedList();
    return std::find(list.begin(), list.end(), TestForm(word)) != list.end();
}

}

bool ContainsBannedWord(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        if (!IsCharAlphaNumeric(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && IsCharAlphaNumeric(text[end]))
            ++end;
        // The whole run is compared, so "idiots" does not match "idiot".
        if (IsBannedWord(text.substr(at, end - at)))
            return true;
        at = end;
    }
    return false;
}

void MapLookAlikeLetters(std::string& text)
{
    for (char& c : text) {
        // Where char is signed, a byte such as 0xE0 is negative and would not equal the table's
        // unsigned value without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        for (const LookAlike& entry : kLookAlikes) {
            if (entry.from == byte) {
                c = entry.to;
                // Each character is folded at most once; the replacement is not looked up again.
                break;
            }
        }
    }
}
