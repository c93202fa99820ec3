/*
 * Makes small map prototypes, compounds and settings in code, runs the map generation on them and
 * turns the outcome into text and checksums that tests can compare. Generate does the run: the
 * same setting, seed and flags should give the same summary. MapGenFiles prepares the
 * surroundings, with a temporary working folder in which the relative "data" paths resolve.
 */
#include "support/MapGenText.h"

#include "support/MapObjectText.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "support/Fnv1a.h"
#include "support/ProjectData.h"
#include "support/SceneGraphFolder.h"
#include "support/SourceTree.h"

#include <cmath>
#include <filesystem>

IntrusivePtr<MapObjectProto> MakeBlockObject(const std::string& name, int type, int w, int h, int obstacle)
{
    std::vector<ElementText> elements;
    for (int x = 0; x < w; ++x) {
        // Each cell gets two states with the same obstacle value. Only the first state of cell 0,0
        // has a picture, so a block of any size shows one quad.
        for (int y = 0; y < h; ++y)
            elements.push_back({ x, y, { { obstacle, x == 0 && y == 0 }, { obstacle, false } } });
    }
    return MakeMapObject(name, type, elements);
}

IntrusivePtr<MapElementGroup> MakeGroup(const IntrusivePtr<MapObjectProto>& proto, int x, int y, float chance)
{
    auto group = MakeCounted<MapElementGroup>();
    group->offset = CellPoint(x, y);
    group->candidates.push_back(proto);
    group->chance = chance;
    return group;
}

IntrusivePtr<MapCompound> MakeCompound(const std::vector<IntrusivePtr<MapElementGroup>>& groups)
{
    auto compound = MakeCounted<MapCompound>();
    compound->groups = groups;
    return compound;
}

IntrusivePtr<MapSetting> MakeSingleCompoundSetting(const IntrusivePtr<MapCompound>& compound, int width, int height)
{
    auto setting = MakeCounted<MapSetting>();
    // Sizes are cut to 16 bits: 65536 would become 0.
    setting->width = static_cast<uint16_t>(width);
    setting->height = static_cast<uint16_t>(height);
    auto item = MakeCounted<SettingItem>();
    item->compounds.push_back(compound);
    setting->compounds.push_back(item);
    return setting;
}

std::string DescribeItems(const MapItemList& items)
{
    std::string text;
    // Items keep the list's order, so two runs that place the same items in a different order give
    // different texts.
    for (const IntrusivePtr<MapItem>& item : items) {
        text += item->GetPrototype()->name + " " + std::to_string(item->cell.x) + " " + std::to_string(item->cell.y)
            + " " + std::to_string(item->GetState()) + "\n";
    }
    return text;
}

MapGenFiles::MapGenFiles()
{
    // The members come first, so the folder exists and the capture already records what this
    // start-up logs. The working folder changes before InstallBattleView and before the link
    // methods, which use relative paths.
    Application::Instance();
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
    InstallBattleView();
}

void MapGenFiles::LinkMapObjects()
{
    // The parent folder has to exist before a link can be made in it. An existing link of the same
    // name makes the call throw, so call this once per test.
    std::filesystem::create_directories("data/prototype");
    std::filesystem::create_directory_symlink(
        std::string(ProjectDataFolder()) + "/prototype/mapobject", "data/prototype/mapobject");
    std::filesystem::create_directory_symlink(std::string(ProjectDataFolder()) + "/-object", "data/-object");
}

void MapGenFiles::LinkAllData()
{
    ASSERT_EQ(LinkProjectData(), "");
}

void MapGenFiles::Write(const std::string& name, const std::string& content)
{
    folder.WriteFile("data/" + name, content);
}

namespace {

// Decorations lie at -1 and behind; ground compound pictures at -2.1.
constexpr float kDecorationDepthLimit = -2.0f;

// Turns screen positions back into cells. A cell's column and row, counted from the map's middle,
// give x = 30 * (column + row + 1) and y = 15 * (row - column). On a 20 x 20 map the point 90, 30
// has sum 2 and difference 2, which is cell 10,12. Rounding first absorbs float error, and for a
// whole cell sum and difference are both even or both odd, so the halves are exact.
std::string DescribeDecorations(int width, int height)
{
    const IntrusivePtr<SceneNode>& background = MapView::Instance()->GetBackground();
    // A missing background and one without children both give an empty text.
    if (!background || !background->HasChildren())
        return "";
    std::string text;
    for (const IntrusivePtr<HierarchyNode>& child : background->GetChildren()->Nodes()) {
        Vector3 point = DynamicPtrCast<SceneNode>(child)->GetPosition();
        if (point.z < kDecorationDepthLimit)
            continue;
        int sum = static_cast<int>(std::lround(point.x / 30.0f)) - 1;
        int difference = static_cast<int>(std::lround(point.y / 15.0f));
        int x = (sum - difference) / 2 + width / 2;
        int y = (sum + difference) / 2 + height / 2;
        text += std::to_string(x) + "," + std::to_string(y) + " ";
    }
    return text;
}

}

uint64_t Digest(const std::string& text)
{
    return Fnv1a(text.data(), text.size());
}

GenerationSummary Generate(const MapSetting& setting, uint32_t seed, uint16_t flags)
{
    Random random;
    random.SetSeed(seed);
    MapDynamicObjectList dynamicObjects;
    IntrusivePtr<Map> map = setting.Generate(random, dynamicObjects, flags);
    GenerationSummary summary;
    summary.checkValue = map->checkValue;
    // The number of draws reveals a changed use of the random sequence even where the placed items
    // come out alike.
    summary.draws = random.GetDrawCount();
    summary.items = DescribeItems(map->GetItems());
    for (const IntrusivePtr<MapDynamicObject>& object : dynamicObjects) {
        summary.dynamicObjects += std::to_string(object->kind) + " " + std::to_string(object->state) + " "
            + std::to_string(object->cell.x) + " " + std::to_string(object->cell.y) + "\n";
    }
    // Read from the shared MapView, not from the returned map, so it has to follow this run's
    // generation and precede the next.
    summary.decorations = DescribeDecorations(setting.width, setting.height);
    std::string ground;
    // One character per ground cell: value 0 gives '0', 3 gives '3'. The checksum thus depends on
    // the cells' order as well as their values.
    for (int32_t i = 0; i < map->ground->GetWidth() * map->ground->GetHeight(); ++i)
        ground += static_cast<char>('0' + map->ground->Data()[i]);
    summary.groundChecksum = Digest(ground);
    return summary;
}
