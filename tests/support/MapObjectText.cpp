/*
 * Writes map object XML from plain structs and passes it through MapObjectProto::Parse, so a
 * prototype made for a test is read by the same parser as any other XML given to it.
 */
#include "support/MapObjectText.h"

#include "support/XmlText.h"

std::string MapElementXml(const ElementText& element)
{
    std::string text = "<mapelement><x>" + std::to_string(element.x) + "</x><y>" + std::to_string(element.y) + "</y>";
    for (const StateText& state : element.states) {
        text += "<state><obstacletype>" + std::to_string(state.obstacle) + "</obstacletype><zoneoffsetx>"
            + std::to_string(state.zoneX) + "</zoneoffsetx><zoneoffsety>" + std::to_string(state.zoneY)
            + "</zoneoffsety><height>" + std::to_string(state.height) + "</height>";
        // A state without a picture has no node element at all, rather than an empty one.
        if (state.picture)
            text += "<node><mesh width=\"4\" height=\"4\"/></node>";
        text += "</state>";
    }
    return text + "</mapelement>";
}

IntrusivePtr<MapObjectProto> MakeMapObject(
    const std::string& name, int type, const std::vector<ElementText>& elements, int hp, const std::string& title)
{
    // Name and title go in unescaped, so they must not contain characters such as "<" or "&".
    std::string text = "<mapobject><name>" + name + "</name><type>" + std::to_string(type) + "</type><hp>"
        + std::to_string(hp) + "</hp><title>" + title + "</title>";
    for (const ElementText& element : elements)
        text += MapElementXml(element);
    return MapObjectProto::Parse(*ParseXmlText(text + "</mapobject>"));
}
