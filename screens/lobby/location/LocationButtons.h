#pragma once

#include <cstdint>
#include <string>

// The lobby's small buttons: other screens, questions, the maker's web pages and one slash command each. The screen's
// methods for them are in LocationButtons.cpp.

inline constexpr const char* kDefaultWebSite = "https://tarvex.example";
inline constexpr const char* kClanFormPath = "/features/clan/createform.php";
inline constexpr const char* kOutpostGuidePath = "/guide/outpost/";
inline constexpr const char* kTournamentGuidePath = "/guide/tournament/";
// A guide page opens again only this long after it was last opened.
inline constexpr int64_t kGuidePageGapMs = 3000;

// What the lobby's buttons keep for the run: the site of the web pages and when each guide was last opened
// (application milliseconds).
struct LobbyButtonsState {
    std::string webSite { kDefaultWebSite };
    int64_t outpostGuideOpened { 0 };
    int64_t tournamentGuideOpened { 0 };
};

// The clan creation form of the site for the player; the account hash signs the player in on the form.
std::string BuildClanFormAddress(const std::string& webSite, const std::string& nick, const std::string& hash);
