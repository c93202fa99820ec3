// A banned-word list (the bytes up to the first zero byte) and a chat text (the rest, or the same bytes
// when there is no zero byte); the filter's answer must be that of its words taken one by one.
#include "model/lobby/ChatWordFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t zero = bytes.find('\0');
    const std::string list = bytes.substr(0, zero);
    const std::string text = zero == std::string::npos ? bytes : bytes.substr(zero + 1);

    BannedWordList::Instance()->Read(list, "bannedwords.txt");
    std::vector<std::string> words;
    SplitWords(text, words, "", '\0');
    const bool anyWord
        = std::any_of(words.begin(), words.end(), [](const std::string& word) { return IsBannedWord(word); });
    if (ContainsBannedWord(text) != anyWord)
        std::abort();

    IsBannedWord(text);
    SplitWords(text, words, "-_'", '"');
    return 0;
}
