/*
 * Reads ambient sounds from XML and plays them at loosely random intervals. The constructor fills
 * the item list, Start sets the first due times, and Update, called repeatedly, hands due items to
 * Play, which sets the next time. Start has to come before Update, or the due times of 0 would
 * skip the opening pause.
 */
#include "model/world/SoundSurround.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "sound/SoundRepository.h"

#include <cstdlib>

namespace {

constexpr const char* kEmptyMessage = "Invalid or empty SoundSurround found";

}

SoundSurround::SoundSurround(const XMLElement* element)
{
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
        // The text decides the type: a name containing .xml is a playlist, other names are single
        // sounds.
        if (name == "sound" && child->text.find(".xml") != std::string::npos)
            item.playlist = SoundRepository::Instance()->GetPlaylist(child->text);
        else if (name == "sound")
            item.sound = SoundRepository::Instance()->GetSound(child->text);
        else if (name == "period")
            item.period = StringToInt(child->text);
        else
            LogLine(LogLevelWarning) << "Invalid Script Tag: " << name;
    }
    if (item.playlist || item.sound)
        items.push_back(item);
}

void SoundSurround::Start()
{
    const int64_t now = GameNow();
    for (Item& item : items)
        item.nextTime = now + kStartDelay;
}

void SoundSurround::Update()
{
    const int64_t now = GameNow();
    if (now - lastCheck < kCheckPeriod)
        return;
    lastCheck = now;
    for (Item& item : items) {
        if (now > item.nextTime)
            Play(item, now);
    }
}

void SoundSurround::Play(Item& item, int64_t now)
{
    // An even number means silence this time, but the item is rescheduled all the same. A single
    // sound takes precedence over a playlist.
    if (std::rand() % 2 == 1) {
        if (item.sound)
            item.sound->Play();
        else if (item.playlist)
            item.playlist->Play();
    }
    // 80 % to 120 % of the period.
    const double factor = 0.8 + 0.4 * (std::rand() % 1000) / 1000;
    // With the default period of 5000 the next time lies 4000 to 5998 ms ahead.
    item.nextTime = now + static_cast<int64_t>(item.period * factor);
}
