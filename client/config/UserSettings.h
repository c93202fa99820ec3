/*
 * Defines one nick's options with their defaults, limits and element names. Each name array is
 * tied by position to a bool array: ignore[i] belongs to IgnoreKeys[i], and the notice and
 * description pairs work alike. The file is matched by name, so reordering an array doesn't
 * disturb saved values, but it changes which option an index means.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One nick's options; screens and handlers read and change the fields directly.
struct UserSettings {
    // UserConfig applies these limits while reading a file; assigning the field directly checks
    // nothing.
    static constexpr int16_t kTimeoutMin = 40;
    static constexpr int16_t kTimeoutMax = 120;
    static constexpr int8_t kLevelMin = 1;
    static constexpr int8_t kLevelMax = 50;
    // Each count sizes a name array and its flag array together. Raising one without adding a name
    // leaves a null pointer among the names.
    static constexpr size_t kIgnoreKeys = 7;
    static constexpr size_t kNoticeKeys = 4;
    static constexpr size_t kDescriptionKeys = 10;
    // Indexes of the ignore options used outside the file.
    static constexpr size_t kIgnoreMessageCommon = 0;
    static constexpr size_t kIgnoreMessagePrivate = 1;
    static constexpr size_t kIgnoreMessageTeam = 2;
    static constexpr size_t kIgnoreGameCreate = 3;
    static constexpr size_t kIgnoreGameJoin = 4;
    static constexpr size_t kIgnoreRequest = 5;
    static constexpr size_t kIgnorePlayerList = 6;

    // Walked in this order by the file and by the options screen.
    static constexpr std::array<const char*, kIgnoreKeys> IgnoreKeys = { "ignore_message_common",
        "ignore_message_private", "ignore_message_team", "ignore_gamecreate", "ignore_gamejoin", "ignore_request",
        "ignore_playerlist" };
    // These checks stop the build when a name moves away from its index. string_view compares the
    // characters, where == on two const char* would compare addresses.
    static_assert(std::string_view(IgnoreKeys[kIgnoreMessageCommon]) == "ignore_message_common");
    static_assert(std::string_view(IgnoreKeys[kIgnoreMessagePrivate]) == "ignore_message_private");
    static_assert(std::string_view(IgnoreKeys[kIgnoreMessageTeam]) == "ignore_message_team");
    static_assert(std::string_view(IgnoreKeys[kIgnoreGameCreate]) == "ignore_gamecreate");
    static_assert(std::string_view(IgnoreKeys[kIgnoreGameJoin]) == "ignore_gamejoin");
    static_assert(std::string_view(IgnoreKeys[kIgnoreRequest]) == "ignore_request");
    static_assert(std::string_view(IgnoreKeys[kIgnorePlayerList]) == "ignore_playerlist");
    static constexpr std::array<const char*, kNoticeKeys> NoticeKeys = { "notify_friend_onlinestatus",
        "notify_friend_changelocation", "notify_friend_combatstatus", "notify_friend_levelup" };
    static constexpr std::array<const char*, kDescriptionKeys> DescriptionKeys = { "screen_description_welcome",
        "screen_description_storage", "screen_description_trade", "screen_description_stats",
        "screen_description_lp_gamelist", "screen_description_lp_newgame", "screen_description_lp_units",
        "screen_description_lp_clan", "screen_description_lp_rank", "screen_description_lp_location" };

    // The initial values below are what a nick without a file gets, since Load assigns a fresh
    // UserSettings before reading.
    std::string gameTitle { "new game" };
    int32_t gameType { 1 };
    int16_t timeout { kTimeoutMax };
    int8_t levelMin { kLevelMin };
    int8_t levelMax { kLevelMax };
    bool fastUnitMovement { true };
    bool notifyNewGame { true };
    bool showMarkFlag { true };
    // Each true is spelled out because elements without an initializer become false; the empty
    // braces of descriptionShown rely on that.
    std::array<bool, kIgnoreKeys> ignore { true, true, true, true, true, true, true };
    std::array<bool, kNoticeKeys> notify { true, true, true, true };
    std::array<bool, kDescriptionKeys> descriptionShown {};
};
