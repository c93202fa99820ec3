/*
 * Copies the three texts of a line and stamps it with the current time.
 */
#include "lobby/MSGData.h"

#include "core/util/FileTime.h"

MSGData::MSGData(const std::string& lineSender, const std::string& lineChannel, const std::string& lineText)
    : sender(lineSender)
    , channel(lineChannel)
    , text(lineText)
    , time(GetFileTimeNow(true))
{
}
