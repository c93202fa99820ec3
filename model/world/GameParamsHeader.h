#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <string>

// What the lobby and the pre-game room show and edit of a game.
class GameParamsHeader : public Object {
public:
    static constexpr uint16_t kFlagStarted = 0x0001;
    static constexpr uint16_t kFlagWarning = 0x0002;
    static constexpr uint16_t kFlagTournament = 0x0004;
    static constexpr uint16_t kFlagGamble = 0x0008;
    static constexpr uint16_t kFlagTopFame = 0x0010;
    static constexpr uint16_t kFlagDuel = 0x0020;
    static constexpr uint16_t kFlagImportantLevel1 = 0x0040;
    static constexpr uint16_t kFlagImportantLevel2 = 0x0080;
    static constexpr uint16_t kFlagNoClanFeatures = 0x0100;
    // In an attack battle (a duel), the attacked player may leave.
    static constexpr uint16_t kFlagAttackedMayLeave = 0x0200;
    static constexpr uint16_t kFlagBalance = 0x8000;

    static constexpr size_t kMaxNickLength = 15;
    static constexpr size_t kMaxTitleLength = 40;
    static constexpr int32_t kMaxGameType = 3;
    static constexpr int16_t kMinTimeout = 40;
    static constexpr int16_t kMaxTimeout = 120;
    static constexpr int16_t kMinTimeLimit = 10;
    static constexpr int16_t kMaxTimeLimit = 720;
    static constexpr int8_t kMinLevel = 1;
    static constexpr int8_t kMaxLevel = 50;

    GameParamsHeader() = default;
    GameParamsHeader(const GameParamsHeader& other) = default;
    GameParamsHeader& operator=(const GameParamsHeader& other) = default;

    void CopyFrom(const GameParamsHeader& other) { *this = other; }
    void Write(BaseFile& stream) const;
    // Validates with player level 0 after reading; a short stream leaves zeros and empty texts.
    void Read(BaseFile& stream);
    // Clamps every field; playerLevel is the local editor's level, 0 for a record from the server.
    void Validate(int8_t playerLevel);

    int64_t gameId { 0 };
    uint16_t flags { 0 };
    int32_t gametype { 1 };
    uint8_t teamCount { 2 };
    int8_t level_min { kMinLevel };
    int8_t level_max { kMaxLevel };
    int8_t listValue { 0 };
    int16_t tailWord { -1 };
    std::string creatorNick;
    std::string gametitle;
    int16_t timeout { 60 };
    int16_t timeLimit { 0 };
    // Not streamed: the byte after each header of the game list.
    bool listFlag { false };
};

// The language text "Screen.NewGame.GameType" followed by the number.
std::string GetGameTypeText(int32_t gametype);
// "Screen.NewGame.teamcount0" for 0 and for the area's most players, else "Screen.NewGame.teamcount" with the count.
std::string GetTeamCountText(int8_t teamCount, uint8_t maxPlayers);
