/*
 * Reads the rating in wire order: the tags, the ranked lists that point into them by index, then
 * the awards.
 */
#include "model/lobby/PlayerTop.h"

#include "core/util/file/StreamOperators.h"

bool PlayerTop::Read(BaseFile& stream)
{
    tags->Read(stream);
    for (size_t list = 0; list < kListCount; ++list) {
        lists[list].clear();
        uint16_t count = 0;
        stream >> count;
        // A short stream ends the loop early, whatever count it claimed.
        for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
            Entry entry;
            stream >> entry.tagIndex;
            if (list < kValuedLists)
                stream >> entry.value;
            lists[list].push_back(entry);
        }
    }
    for (Award& award : awards)
        stream >> award.streak >> award.award;
    return !stream.HasOverrun();
}
