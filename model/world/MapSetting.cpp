/*
 * Turns a mapsetting document into the MapSetting that map generation works from. Parse starts
 * with an object full of defaults and hands each child element to ReadChild, which stores plain
 * values itself and passes nested elements on to the other Read methods. Those build a complete
 * entry first and append it only when it passes their checks. Compounds are given by name and
 * fetched through MapRepository, which may load their files in the middle of the parse.
 */
#include "model/world/MapSetting.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "model/world/BirdKind.h"
#include "model/world/MapRepository.h"

IntrusivePtr<MapSetting> MapSetting::Parse(const IntrusivePtr<XMLElement>& root)
{
    auto setting = MakeCounted<MapSetting>();
    const XMLElement* top = FindTopElement(root, "mapsetting");
    // The untouched setting is returned rather than null; its id of 0 is what tells the caller
    // that nothing was read.
    if (!top) {
        LogLine(LogLevelWarning) << "Invalid map setting found";
        return setting;
    }
    for (const auto& [name, child] : top->children)
        setting->ReadChild(name, *child);
    return setting;
}

bool MapSetting::HasValidSize() const
{
    // The upper limit matters because Generate casts both sizes to int16_t, and 32767 is the
    // largest value that survives. A size read as -1 is stored as 65535 and fails here.
    return width >= 1 && width <= kMaxSize && height >= 1 && height <= kMaxSize;
}

void MapSetting::ReadChild(const std::string& name, const XMLElement& child)
{
    if (name == "id") {
        id = static_cast<uint16_t>(StringToShort(child.text));
    } else if (name == "script") {
        script = GameScript::Parse(child);
    } else if (name == "soundsurround") {
        soundSurround = MakeCounted<SoundSurround>(&child);
    } else if (name == "enablebird") {
        int32_t kind = BirdKindFromName(child.text);
        // An unknown name gives -1 and is left out; a kind listed twice is kept once, as birds is
        // a set.
        if (kind != -1)
            birds.insert(kind);
    } else if (name == "stuffpreset") {
        stuffPreset = child.text;
    } else if (name == "width") {
        width = static_cast<uint16_t>(StringToShort(child.text));
    } else if (name == "height") {
        height = static_cast<uint16_t>(StringToShort(child.text));
    } else if (name == "startposition") {
        ReadStartPosition(child);
    } else if (name == "startpositionx") {
        // This single point is separate from the startPositions list that the startposition
        // element fills.
        startPosition.x = StringToShort(child.text);
    } else if (name == "startpositiony") {
        startPosition.y = StringToShort(child.text);
    } else if (name == "background") {
        background = LevelBackground::Parse(child);
    } else if (name == "fillground") {
        ReadFillGround(child);
    } else if (name == "compound") {
        ReadCompound(child);
    } else if (name == "fixedcompound") {
        ReadFixedCompound(child);
    }
}

void MapSetting::ReadStartPosition(const XMLElement& element)
{
    int32_t x = -1;
    int32_t y = -1;
    for (const auto& [name, child] : element.children) {
        if (name == "x")
            x = StringToInt(child->text);
        else if (name == "y")
            y = StringToInt(child->text);
    }
    // A coordinate that was not given is still -1, so half a position is dropped. Zero is a valid
    // coordinate.
    if (x >= 0 && y >= 0)
        startPositions.push_back(CellPoint(x, y));
}

void MapSetting::ReadFillGround(const XMLElement& element)
{
    int32_t kind = ParseGroundKind(element.GetAttribute("kind"));
    if (kind == -1)
        return;
    auto fill = MakeCounted<FillGround>();
    fill->kind = kind;
    fill->x = StringToShort(element.GetAttribute("x"));
    fill->y = StringToShort(element.GetAttribute("y"));
    fill->w = StringToShort(element.GetAttribute("w"));
    fill->h = StringToShort(element.GetAttribute("h"));
    fillGrounds.push_back(fill);
}

void MapSetting::ReadCompound(const XMLElement& element)
{
    auto item = MakeCounted<SettingItem>();
    for (const auto& [name, child] : element.children) {
        if (name == "name") {
            // A compound that cannot be found is left out, and the item lives on with its other
            // candidates.
            if (IntrusivePtr<MapCompound> compound = MapRepository::Instance()->GetMapCompound(child->text))
                item->compounds.push_back(compound);
        } else if (name == "chance") {
            item->chance = ParseFloat(child->text);
        } else if (name == "maxcount") {
            item->maxcount = StringToInt(child->text);
        } else if (name == "importantlevel") {
            item->importantlevel = StringToInt(child->text);
        }
    }
    // PlaceRandomCompounds takes a random number modulo the candidate count, so an empty list must
    // not get through. A chance of 0 has to be dropped here too: the later comparison works on
    // truncated values, where a draw of 0.000005 becomes 0 and would pass.
    if (!item->compounds.empty() && item->chance > 0)
        compounds.push_back(item);
}

void MapSetting::ReadFixedCompound(const XMLElement& element)
{
    auto entry = MakeCounted<FixedCompound>();
    for (const auto& [name, child] : element.children) {
        if (name == "chance") {
            entry->chance = ParseFloat(child->text);
        } else if (name == "dispersion") {
            entry->dispersion = StringToShort(child->text);
        } else if (name == "x") {
            entry->position.x = StringToShort(child->text);
        } else if (name == "y") {
            entry->position.y = StringToShort(child->text);
        } else if (name == "groundcompound") {
            if (IntrusivePtr<GroundCompound> ground = MapRepository::Instance()->GetGroundCompound(child->text))
                entry->groundCompounds.push_back(ground);
        } else if (name == "compound") {
            if (IntrusivePtr<MapCompound> compound = MapRepository::Instance()->GetMapCompound(child->text))
                entry->compounds.push_back(compound);
        }
    }
    // One of the two lists is enough, since placement tests each of them before it picks from it.
    if (entry->groundCompounds.empty() && entry->compounds.empty()) {
        LogLine(LogLevelWarning) << "Invalid FixedCompound";
        return;
    }
    fixedCompounds.push_back(entry);
}
