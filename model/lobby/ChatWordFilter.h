#pragma once

#include "core/object/Singleton.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The banned words, one entry a line of a list file (Windows-1251, "#" lines are comments). An entry with a
// "*" at its start or end is a core that may go on past that end of a word; one without is a whole word.
// Read at the first test unless loaded before, and folded through MapLookAlikeLetters once.
class BannedWordList {
public:
    static constexpr const char* kFileName = "data/chat/bannedwords.txt";
    static constexpr size_t kMaxLineLength = 64;

    BannedWordList() = default;
    virtual ~BannedWordList() = default;

    static BannedWordList* Instance() { return Singleton<BannedWordList>::Instance(); }

    // Replaces the entries with the file's; with none, and a warning, when it cannot be read.
    bool Load(const std::string& path);
    // Replaces the entries with those of a list file's text; bad lines are skipped with one counted warning.
    void Read(const std::string& text, const std::string& source);

    // The entries in file order; folded once the list is prepared.
    const std::vector<std::string>& GetEntries() const { return m_entries; }
    bool IsPrepared() const { return m_prepared; }

    // Whether a word's test form (ASCII lowered, look-alikes folded) matches an entry; the first entry in
    // list order decides, and a match through a starred entry is logged.
    bool Matches(std::string_view testForm);

private:
    enum EStars : uint8_t {
        kStarStart = 1,
        kStarEnd = 2,
    };

    struct Prepared {
        int32_t index { 0 };
        uint8_t stars { 0 };
        std::string core;
    };

    using Bucket = std::vector<Prepared>;

    void Prepare();
    static bool MatchesEntry(const Prepared& entry, std::string_view testForm);
    // The index of the bucket's first entry before the given one that matches; else that one.
    static int32_t FirstInBucket(const Bucket& bucket, std::string_view testForm, int32_t before);

    std::vector<std::string> m_entries;
    bool m_loaded { false };
    bool m_prepared { false };
    // A word must begin with the core of an entry without a star at its start, and end with the core of one
    // with a star at its start only; the buckets go by that byte, in list order.
    std::array<Bucket, 256> m_byFirstByte;
    std::array<Bucket, 256> m_byLastByte;
    Bucket m_anywhere;
};

// True when a word of the text is a banned word (IsBannedWord); words are the runs of letters and digits.
bool ContainsBannedWord(const std::string& text);

// One word against the banned word list, after ASCII lower-casing and look-alike folding.
bool IsBannedWord(std::string_view word);

// The tokens of the text: runs of word characters (letters, digits and the extra characters), each quoted
// part as one token without its quotes; runs of other characters are dropped. A quote of 0 is no quote.
void SplitWords(const std::string& text, std::vector<std::string>& out, const std::string& extra, char quote);

// Folds look-alike Cyrillic letters and digits (Windows-1251 bytes) into the letters they imitate, in place.
void MapLookAlikeLetters(std::string& text);
