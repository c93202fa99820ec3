/*
 * Checks the awards element and warns in the log when it is null or has no children.
 */
#include "lobby/AwardManager.h"

#include "core/log/LogLine.h"

void AwardManager::Parse(const IntrusivePtr<XMLElement>& awards)
{
    if (!awards || awards->children.empty()) {
        LogLine(LogLevelWarning) << "AwardManager::Parse() failed";
        return;
    }
}
