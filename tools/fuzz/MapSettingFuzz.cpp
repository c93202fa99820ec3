// Map setting, compound and ground compound files: the input holds the three, split at "\n---\n". The setting
// loads through the map data store; the compound and ground compound are read directly, added to the setting,
// and the setting generates a map when it is small enough to stay fast.
#include "FuzzSupport.h"

#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLLoader.h"
#include "model/world/MapRepository.h"

#include <string>
#include <vector>

namespace {

// The five characters include both newlines, so a line of dashes parts the input only when a line
// break stands on each side of it.
constexpr const char* kSeparator = "\n---\n";
constexpr int32_t kMaxCells = 80 * 80;
// Compared with a weighted estimate of the work in IsSmallEnough, not with an exact count of
// draws.
constexpr int64_t kMaxDraws = 20000;

// Besides single-state objects there is a door with a second, empty state and a wall with a second
// element at 1,1, so a map can meet both shapes.
const char* const kObjects = "<group>"
    "<mapobject><name>bush</name><mapelement><state><obstacletype>1</obstacletype></state></mapelement></mapobject>"
    "<mapobject><name>door</name><type>1</type><mapelement><state><obstacletype>3</obstacletype></state>"
    "<state/></mapelement></mapobject>"
    "<mapobject><name>no_gen</name><mapelement><state><obstacletype>-1</obstacletype></state></mapelement>"
    "</mapobject>"
    "<mapobject><name>wall</name><mapelement><state><obstacletype>4</obstacletype></state></mapelement>"
    "<mapelement><x>1</x><y>1</y><state><obstacletype>4</obstacletype></state></mapelement></mapobject>"
    "</group>";

// Returns exactly three parts, so the caller can index 0 to 2 unchecked. "a\n---\nb" gives "a",
// "b" and an empty string; a fourth part and those after it are dropped by the resize.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found = text.find(kSeparator); found != std::string::npos; found = text.find(kSeparator, start)) {
        parts.push_back(text.substr(start, found - start));
        start = found + std::string(kSeparator).size();
    }
    parts.push_back(text.substr(start));
    parts.resize(3);
    return parts;
}

IntrusivePtr<XMLElement> MapSettingParseRoot(const std::string& text)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    // Back to the first byte, so that the loader starts at the beginning of the text just written.
    stream->Seek(0, BaseFile::kSeekBegin);
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    return loader.Execute();
}

// Estimates the steps a compound's tiles take: each extent is divided by its step and rounded up,
// a step of 0 counts as 3, and an extent of 0 or less gives no cells. With w 7, sx 0, h 4 and sy 2
// that is 3 columns by 2 rows, 6 cells.
int64_t TileCells(const MapCompound& compound)
{
    int64_t cells = 0;
    for (const CompoundTile& tile : compound.tiles) {
        int64_t columns = tile.w > 0 ? (tile.w + (tile.sx ? tile.sx : 3) - 1) / (tile.sx ? tile.sx : 3) : 0;
        int64_t rows = tile.h > 0 ? (tile.h + (tile.sy ? tile.sy : 3) - 1) / (tile.sy ? tile.sy : 3) : 0;
        cells += columns * rows;
    }
    return cells;
}

// Large counts only make the run slow, not different.
bool IsSmallEnough(const MapSetting& setting)
{
    // The size is checked before the product is formed. 80 by 80 is 6400 and still passes; 81 by
    // 80 is 6480 and is refused.
    if (!setting.HasValidSize() || int32_t(setting.width) * setting.height > kMaxCells)
        return false;
    int64_t draws = 0;
    if (setting.background) {
        for (const GroundElement& element : setting.background->elements)
            draws += element.maxcount > 0 ? element.maxcount : 0;
    }
    for (const IntrusivePtr<SettingItem>& item : setting.compounds) {
        // Each possible placement weighs 400, widened to 64 bits before the multiplication so that
        // a large maxcount cannot overflow. The item added below with maxcount 2 thus costs 800
        // plus its tiles.
        draws += item->maxcount > 0 ? int64_t(item->maxcount) * 400 : 0;
        for (const IntrusivePtr<MapCompound>& compound : item->compounds)
            draws += TileCells(*compound);
    }
    for (const IntrusivePtr<FixedCompound>& entry : setting.fixedCompounds) {
        for (const IntrusivePtr<MapCompound>& compound : entry->compounds)
            draws += TileCells(*compound);
    }
    return draws <= kMaxDraws;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    // The initialiser of a local static runs once per process, so the object file is written on
    // the first input only, before the repository is first asked for anything here.
    static const bool objects = [] {
        WriteFuzzFile("data/prototype/mapobject/objects.xml", kObjects);
        return MapRepository::Instance()->GetMapObjectProtoCount() > 0;
    }();
    (void)objects;
    std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size));
    // The list names the one setting file, so both have to be written before the folder is loaded.
    WriteFuzzFile("data/prototype/-mapsetting/filelist.xml", "<list><file>s.xml</file></list>");
    WriteFuzzFile("data/prototype/-mapsetting/s.xml", parts[0]);
    MapRepository::Instance()->LoadMapSettings("data/prototype/-mapsetting/");

    // Part one is parsed a second time to get a setting object at hand, which the lines below
    // extend and generate from.
    IntrusivePtr<MapSetting> setting = MapSetting::Parse(MapSettingParseRoot(parts[0]));
    IntrusivePtr<MapCompound> compound = MapCompound::Parse(MapSettingParseRoot(parts[1]));
    IntrusivePtr<GroundCompound> ground = GroundCompound::Parse(MapSettingParseRoot(parts[2]));
    auto item = MakeCounted<SettingItem>();
    // The same compound object also goes into the fixed entry below, so IsSmallEnough counts its
    // tiles twice.
    item->compounds.push_back(compound);
    item->maxcount = 2;
    setting->compounds.push_back(item);
    auto entry = MakeCounted<FixedCompound>();
    entry->groundCompounds.push_back(ground);
    entry->compounds.push_back(compound);
    setting->fixedCompounds.push_back(entry);
    // Checked only after the additions, so that their cost is part of the estimate.
    if (!IsSmallEnough(*setting))
        return 0;
    Random random;
    // The seed depends on nothing but the input's length, so a saved input repeats the same map;
    // an empty input seeds 1.
    random.SetSeed(static_cast<uint32_t>(size) + 1);
    MapDynamicObjectList dynamicObjects;
    setting->Generate(random, dynamicObjects, 0xC0);
    return 0;
}
