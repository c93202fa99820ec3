#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BlockpostInfo;

// The lobby's blockpost page; the screen's methods for it are in LocationBlockpost.cpp.

// Registration closes this many seconds before the daily battle's start; helpers may sign up only after that.
inline constexpr int64_t kBlockpostRegistrationSeconds = 900;
// A helper button takes a new click only this long after the last one it took.
inline constexpr int64_t kBlockpostHelpGapMs = 2500;

// What the blockpost page keeps for the run: when a helper button last took a click (application milliseconds).
struct BlockpostPanelState {
    std::optional<int64_t> lastHelpClick;
};

// One row of the registered clans' grid: its clan and its text.
struct BlockpostClanRow {
    uint16_t clanId { 0 };
    std::string line;
};

// The registered clans that the client knows, in ascending id order, numbered, each with the own clan's relation
// mark; allied is set when the own clan is allied with one of them.
std::vector<BlockpostClanRow> BuildBlockpostClanRows(const BlockpostInfo& info, uint16_t ownClanId, bool& allied);
