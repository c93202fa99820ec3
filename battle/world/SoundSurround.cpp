/*
 * Collects surround sounds from XML, where each "item" gives a sound or a playlist and a period.
 * The constructor passes the items to ReadItem, which resolves the names through the sound
 * repository and keeps only items with something to play.
 */
#include "battle/world/SoundSurround.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "sound/SoundRepository.h"

namespace {

constexpr const char* kEmptyMessage = "Invalid or empty SoundSurround found";

}

SoundSurround::SoundSurround(const XMLElement* element)
{
    // A null element is allowed and, like an empty one, leaves the list empty with a warning.
    if (!element || element->children.empty()) {
        LogLine(LogLevelWarning) << kEmptyMessage;
        return;
    }
    for (const auto& [name, child] : element->children) {
        if (name == "item")
            ReadItem(*child);
        else
            LogLine(LogLevelWarning) << "Invalid SoundSurround Tag: " << name;
    }
}

void SoundSurround::ReadItem(const XMLElement& element)
{
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << kEmptyMessage;
        return;
    }
    Item item;
    for (const auto& [name, child] : element.children) {
        // This test must come before the plain "sound" branch, which would take the playlists too.
        // "wind.xml" is looked up as a playlist, "wind.ogg" as a sound.
        if (name == "sound" && child->text.find(".xml") != std::string::npos)
            item.playlist = SoundRepository::Instance()->GetPlaylist(child->text);
        else if (name == "sound")
            item.sound = SoundRepository::Instance()->GetSound(child->text);
        else if (name == "period")
            item.period = StringToInt(child->text);
        else
            LogLine(LogLevelWarning) << "Invalid Script Tag: " << name;
    }
    // A period alone is not enough, and neither is a name for which the repository returned null.
    if (item.playlist || item.sound)
        items.push_back(item);
}
