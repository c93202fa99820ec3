/*
 * Reads a weighted group of object prototypes from XML, looking up each named prototype in the map
 * repository.
 */
#include "model/world/MapElementGroup.h"

#include "core/util/NumberParsing.h"
#include "model/world/MapRepository.h"

IntrusivePtr<MapElementGroup> MapElementGroup::Parse(const XMLElement& element)
{
    auto group = MakeCounted<MapElementGroup>();
    // Children may come in any order: each repeated mapobject adds one more candidate, while a
    // repeated x, y or chance replaces the earlier value.
    for (const auto& [name, child] : element.children) {
        if (name == "mapobject") {
            if (IntrusivePtr<MapObjectProto> proto = MapRepository::Instance()->GetMapObjectProto(child->text))
                group->candidates.push_back(proto);
        } else if (name == "x") {
            group->offset.x = StringToShort(child->text);
        } else if (name == "y") {
            group->offset.y = StringToShort(child->text);
        } else if (name == "chance") {
            group->chance = ParseFloat(child->text);
        }
    }
    return group;
}
