#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"

#include <string>

class XMLElement;

// What a component shows and plays on one named event.
class EventData : public Object {
public:
    EventData() = default;
    EventData(IntrusivePtr<Sound> sound, IntrusivePtr<Playlist> playlist, IntrusivePtr<SceneNode> node);
    // Shares the sound and the playlist; the node is copied deeply.
    EventData(const EventData& other);
    EventData& operator=(const EventData&) = delete;

    // A deep copy of the node; null without one.
    IntrusivePtr<SceneNode> CloneNode() const;
    void Play() const;

    IntrusivePtr<Sound> sound;
    IntrusivePtr<Playlist> playlist;
    IntrusivePtr<SceneNode> node;
};

// An "event" element of a component layout; true only when it named the event and gave a node or a panel.
bool ReadEventData(const XMLElement& element, std::string& name, EventData& data, const std::string& layoutPath);
