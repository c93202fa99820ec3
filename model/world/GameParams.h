#pragma once

#include "core/util/file/BaseFile.h"
#include "model/world/GameParamsHeader.h"

#include <cstdint>
#include <string>

// A game's header with the map setting and the seed the battle map is generated from.
class GameParams {
public:
    static constexpr uint16_t kDefaultSettingId = 1;

    // Draws a non-zero seed.
    GameParams();

    void Write(BaseFile& stream) const;
    // The header validates itself.
    void Read(BaseFile& stream);

    GameParamsHeader header;
    std::string text;
    uint16_t settingId { kDefaultSettingId };
    uint32_t seed { 0 };
};
