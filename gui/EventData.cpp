/*
 * Holds the sound, playlist and node that belong to one named event, copies them and fills them
 * from layout XML. ReadEventData walks the child elements once, asking the sound repository for
 * sounds and the template cache for nodes. Play and CloneNode then work on whatever was found, and
 * copying goes through CloneNode so that a copy gets its own node tree.
 */
#include "gui/EventData.h"

#include "core/util/xml/XMLElement.h"
#include "gui/NodeTemplateCache.h"
#include "sound/SoundRepository.h"

#include <utility>

EventData::EventData(IntrusivePtr<Sound> sound, IntrusivePtr<Playlist> playlist, IntrusivePtr<SceneNode> node)
    : sound(std::move(sound))
    , playlist(std::move(playlist))
    , node(std::move(node))
{
}

EventData::EventData(const EventData& other)
    : Object()
    , sound(other.sound)
    , playlist(other.playlist)
    , node(other.CloneNode())
{
}

IntrusivePtr<SceneNode> EventData::CloneNode() const
{
    if (!node)
        return nullptr;
    return IntrusivePtr<SceneNode>(static_cast<SceneNode*>(node->CloneTree(true).Get()));
}

void EventData::Play() const
{
    // A sound wins: a playlist held beside it is not played.
    if (sound) {
        sound->Play();
        return;
    }
    if (playlist)
        playlist->Play();
}

bool ReadEventData(const XMLElement& element, std::string& name, EventData& data, const std::string& layoutPath)
{
    name.clear();
    data.node = nullptr;
    for (const XMLElement::Child& child : element.children) {
        const std::string& tag = child.first;
        const XMLElement& value = *child.second;
        if (tag == "name") {
            name = value.text;
        } else if (tag == "sound") {
            if (value.text.find(".xml") != std::string::npos)
                data.playlist = SoundRepository::Instance()->GetPlaylist(value.text);
            else
                data.sound = SoundRepository::Instance()->GetSound(value.text);
        } else if (tag == "node") {
            data.node = NodeTemplateCache::Instance()->CreateFromXml(value, nullptr, layoutPath);
        } else if (tag == "panel") {
            // The wrapper node is made even when no panel comes back, so a panel element alone
            // satisfies the node half of the result.
            data.node = MakeCounted<SceneNode>();
            if (IntrusivePtr<SceneNode> panel = NodeTemplateCache::Instance()->CreatePanelFromXml(value))
                data.node->Attach(panel);
        }
    }
    return !name.empty() && data.node;
}
