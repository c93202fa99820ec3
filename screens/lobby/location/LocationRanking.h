#pragma once

#include "model/lobby/ClanTagBlock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The ranking page: six clan rankings (group 0) and five player rankings (group 1), one grid each.
inline constexpr int32_t kRankGroupCount = 2;
inline constexpr int32_t kRankTypesPerGroup = 6;

struct RankTypeRow {
    // The button's hint; empty where the group has no such type.
    const char* nameKey;
    // The button's caption.
    const char* icon;
};
extern const std::array<std::array<RankTypeRow, kRankTypesPerGroup>, kRankGroupCount> RankTypes;

// A grid's scroll position and selection, kept while its rows are gone.
struct RankGridView {
    int32_t scroll { 0 };
    int32_t selected { 0 };
};

// One row of a ranking grid as the page draws it.
struct RankRow {
    std::string text;
    std::string hint;
    // A clan row: the clan id; a player row: its index in the type's list.
    int64_t value { 0 };
    // Zero: the grid's row height. An award row's height follows its laid-out text.
    int32_t height { 0 };
    bool awardRow { false };
    // A disabled row naming the list that follows.
    bool header { false };
    // A dotted line across the row's top.
    bool separator { false };
    // The clan name a search compares; empty for players.
    std::string clanName;
};

// "#{ap}" for each win beyond the first, or "#{ap}x" and their number from four on.
std::string FormatStreakIcons(int32_t streak);
// The fame ranking's group letters of a group index: A..Z, then AA, AB ... as spreadsheet columns.
std::string FormatRankGroupLetters(int32_t index);

// The rows of a clan ranking type 0..5 (clan category 2 × type), from the session's clan tops; empty without them.
std::vector<RankRow> BuildClanRankRows(int32_t type);
// The rows of a player ranking type 0..4, from the session's player top; empty without it.
std::vector<RankRow> BuildPlayerRankRows(int32_t type);

// One clan of the fame ranking (clan category 0) at row r.
struct FameRow {
    const ClanTag* clan { nullptr };
    int32_t row { 0 };
    bool awardRow { false };
    std::string streakIcons;
    std::string colour;
    std::string name;
    std::string diplomacy;
    std::string awardText;
};
// The fame row's text, its hint and height.
RankRow FormatFameRow(const FameRow& fame);
