// Map object prototype files: the bytes as an object file and as the particle file, read by the map data
// repository; every prototype read from them then stands on a map in each of its states.
#include "FuzzSupport.h"

#include "core/util/xml/XMLLoader.h"
#include "model/world/Map.h"
#include "model/world/MapRepository.h"

namespace {

void PlaceEverywhere(const IntrusivePtr<MapObjectProto>& proto)
{
    auto map = MakeCounted<Map>(6, 6);
    auto item = MakeCounted<MapItem>(CellPoint(1, 1), proto);
    map->AddItem(item, 150);
    for (int8_t state = -1; state <= 3; ++state) {
        item->SetState(state, 0);
        item->SetHitPoints(7);
        map->dirty = true;
        map->GetPassability(1);
        map->FindItemAt(CellPoint(2, 2), proto->type, true);
        map->IsLineFree(CellPoint(0, 0), CellPoint(5, 5), 1000.0f, 1, nullptr, false);
    }
    item->PlayHitFlash();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("data/prototype/mapobject/object.xml", data, size);
    WriteFuzzFile("data/prototype/mapobjectparticle.xml", data, size);
    MapRepository::Instance()->LoadMapObjectProtos(FuzzFolder() + "/data/prototype/mapobject");

    XMLLoader loader(path);
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return 0;
    const auto& [name, top] = root->children.front();
    if (name == "mapobject")
        PlaceEverywhere(MapObjectProto::Parse(*top));
    for (const auto& [childName, child] : top->children) {
        if (name == "group" && childName == "mapobject")
            PlaceEverywhere(MapObjectProto::Parse(*child));
    }
    return 0;
}
