/*
 * Stores and restores a game's settings, with the header first and the same field order both ways.
 */
#include "model/world/GameParams.h"

#include "core/util/file/StreamOperators.h"

#include <cstdlib>

GameParams::GameParams()
{
    // std::rand may return 0, hence the loop.
    while (seed == 0)
        seed = static_cast<uint32_t>(std::rand());
}

void GameParams::Write(BaseFile& stream) const
{
    header.Write(stream);
    stream << text << settingId << seed;
}

void GameParams::Read(BaseFile& stream)
{
    header.Read(stream);
    stream >> text >> settingId >> seed;
}
