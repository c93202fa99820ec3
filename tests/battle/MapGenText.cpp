/*
 * Builds small map generator inputs in code and turns generated items back into text for
 * comparison. The builders nest: a prototype becomes a group's candidate, groups go into a
 * compound, and a compound is wrapped in a setting. MapGenFiles supplies inputs as files instead,
 * moving the process into its own folder so that relative data paths resolve there.
 */
#include "MapGenText.h"

#include "MapObjectText.h"
#include "core/app/Application.h"
#include "support/ProjectData.h"
#include "support/SceneGraphFolder.h"

#include <filesystem>

IntrusivePtr<MapObjectProto> MakeBlockObject(const std::string& name, int type, int w, int h, int obstacle)
{
    std::vector<ElementText> elements;
    for (int x = 0; x < w; ++x) {
        // Both entries of an element carry the same obstacle, and the flag is true only in the
        // first entry of cell (0, 0): a 2 by 1 block has one true flag among four entries.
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
    for (const IntrusivePtr<MapItem>& item : items) {
        text += item->GetPrototype()->name + " " + std::to_string(item->cell.x) + " " + std::to_string(item->cell.y)
            + " " + std::to_string(item->GetState()) + "\n";
    }
    return text;
}

MapGenFiles::MapGenFiles()
{
    Application::Instance();
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
}

void MapGenFiles::LinkMapObjects()
{
    std::filesystem::create_directories("data/prototype");
    // Needs the directory made just above and the constructor's working directory. Creating a link
    // that already exists throws, so call this once per folder.
    std::filesystem::create_directory_symlink(
        std::string(TARVEX_DATA_DIR) + "/prototype/mapobject", "data/prototype/mapobject");
    std::filesystem::create_directory_symlink(std::string(TARVEX_DATA_DIR) + "/-object", "data/-object");
}

void MapGenFiles::LinkAllData()
{
    ASSERT_EQ(LinkProjectData(), "");
}

void MapGenFiles::Write(const std::string& name, const std::string& content)
{
    folder.WriteFile("data/" + name, content);
}
