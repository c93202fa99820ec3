// Trigger scripts: the bytes as a script element, whose runtime copy is bound to a small map with a unit
// and a door, a container and a barrel on it, evaluated twice and made to run every action it names.
#include "FuzzSupport.h"

#include "battle/view/MapView.h"
#include "core/util/xml/XMLLoader.h"
#include "model/world/GameScript.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"

#include <string>

namespace {

constexpr int16_t kMapSize = 8;

// The result holds the document's top element as its first child. It can be null or childless for
// bad input, which the entry point checks before going on.
IntrusivePtr<XMLElement> ParseRoot(const uint8_t* data, size_t size)
{
    XMLLoader loader { IntrusivePtr<BaseFile>(FuzzStream(data, size)) };
    return loader.Execute();
}

// Builds a prototype by parsing generated XML, so it goes through the same parser as real objects.
// Type 3, for example, becomes an object named "o3" with two states, the first with obstacle type
// 3 and the second empty. The text is well formed by construction, so the root is used unchecked.
IntrusivePtr<MapObjectProto> MakeObject(int32_t type)
{
    const std::string text = "<mapobject><name>o" + std::to_string(type) + "</name><type>" + std::to_string(type)
        + "</type><mapelement><state><obstacletype>3</obstacletype></state><state/></mapelement></mapobject>";
    IntrusivePtr<XMLElement> root = ParseRoot(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return MapObjectProto::Parse(*root->children.front().second);
}

IntrusivePtr<Map> MakeMap()
{
    auto map = MakeCounted<Map>(kMapSize, kMapSize);
    const int32_t types[] = { MapObjectProto::kTypeDoor, MapObjectProto::kTypeContainer,
        MapObjectProto::kTypeDestructible, 3, 6 };
    // The five objects stand side by side in row 2, from x = 2 (the door) to x = 6, which keeps
    // them inside the 8 by 8 map.
    int16_t x = 2;
    for (int32_t type : types)
        map->AddItem(MakeCounted<MapItem>(CellPoint(x++, 2), MakeObject(type)), 0);
    return map;
}

// The list must hold at least this one unit, because the update loop moves the front unit without
// checking for an empty list.
IntrusivePtr<GameUnitManager> MakeUnits()
{
    auto unit = MakeCounted<GameUnit>();
    unit->unit = MakeCounted<Unit>(1, 5);
    unit->status.hp = 10;
    unit->cell = CellPoint(1, 1);
    return MakeCounted<GameUnitManager>(GameUnitManager::UnitList { unit });
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    IntrusivePtr<XMLElement> root = ParseRoot(data, size);
    if (!root || root->children.empty())
        return 0;
    IntrusivePtr<GameScript> parsed = GameScript::Parse(*root->children.front().second);
    // The copy is what gets bound and run, while the parsed script stays as the source of the
    // names walked below.
    auto script = MakeCounted<GameScript>(*parsed);
    MapView::Instance()->Setup(kMapSize, kMapSize, nullptr);
    IntrusivePtr<Map> map = MakeMap();
    IntrusivePtr<GameUnitManager> units = MakeUnits();
    script->Bind(units, map);
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Both passes start from the same time mark, whatever the first Update stored there.
        script->lastCheck = -1000;
        script->Update();
        // The second pass evaluates the triggers with the unit on another cell, (3, 4) instead of
        // (1, 1).
        units->GetUnits().front()->cell = CellPoint(3, 4);
    }
    // Actions are run by name whether or not a trigger fired them, so ones the two passes never
    // reached are covered too.
    for (const IntrusivePtr<ScriptAction>& action : parsed->actions)
        script->ExecuteAction(action->name);
    for (const auto& [name, bind] : parsed->binds)
        script->GetBoundObjectPosition(name);
    return 0;
}
