/*
 * Reads one battle result in fixed field order.
 */
#include "model/world/GameResult.h"

#include "core/util/file/StreamOperators.h"

BaseFile& ReadGameResult(BaseFile& stream, GameResult& out)
{
    uint8_t outcome = 0;
    stream >> out.unitsKilled >> out.unitsLost >> out.damageTaken >> out.damageGiven >> out.value5 >> outcome
        >> out.value7 >> out.experience >> out.elapsed >> out.value10 >> out.expModifier >> out.money >> out.value13;
    // The outcome is one byte in the stream and is widened here for comparison with the constants.
    out.outcome = outcome;
    return stream;
}
