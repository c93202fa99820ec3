#pragma once

#include "core/object/Singleton.h"

#include <cstdint>
#include <string>

// The rules preset. Only its version is known so far.
class GameRules {
public:
    GameRules() = default;
    virtual ~GameRules() = default;

    static GameRules* Instance() { return Singleton<GameRules>::Instance(); }

    int32_t version { 0 };
};

// The C library's atof: 0 when no number begins the text. Every XML reader reads its real values with it.
float ParseFloat(const std::string& text);
