#include "lobby/ChatWordFilter.h"

#include "client/ChatSender.h"
#include "core/util/TextCase.h"
#include "gui/TextMarkup.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Whole words; Cyrillic in Windows-1251 bytes.
constexpr std::array<const char*, 4> kBannedWords = {
    "idiot",
    "moron",
    "\xE4\xF3\xF0\xE0\xEA",
    "\xE8\xE4\xE8\xEE\xF2",
};

std::string TestForm(std::string word)
{
    word = ToLower(std::move(word));
    MapLookAlikeLetters(word);
    return word;
}

const std::vector<std::string>& PreparedList()
{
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
        if (IsBannedWord(text.substr(at, end - at)))
            return true;
        at = end;
    }
    return false;
}
