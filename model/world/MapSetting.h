#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Random.h"
#include "core/util/xml/XMLElement.h"
#include "model/world/GameScript.h"
#include "model/world/GroundCompound.h"
#include "model/world/LevelBackground.h"
#include "model/world/Map.h"
#include "model/world/MapCompound.h"
#include "model/world/MapDynamicObject.h"
#include "model/world/SoundSurround.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One rectangle of fixed ground.
class FillGround : public Object {
public:
    int16_t x { 0 };
    int16_t y { 0 };
    int16_t w { 0 };
    int16_t h { 0 };
    int32_t kind { 0 };
};

// One kind of randomly placed compound: its candidates, chance per attempt and number of attempts.
class SettingItem : public Object {
public:
    std::vector<IntrusivePtr<MapCompound>> compounds;
    float chance { 1.0f };
    int32_t maxcount { 1 };
    int32_t importantlevel { 0 };
};

// Compounds placed at one spot, shifted by up to the dispersion; x below 0 means the map's centre.
class FixedCompound : public Object {
public:
    float chance { 1.0f };
    CellPoint position { -1, -1 };
    int16_t dispersion { 0 };
    std::vector<IntrusivePtr<GroundCompound>> groundCompounds;
    std::vector<IntrusivePtr<MapCompound>> compounds;
};

// A family of battle maps: size, background, fixed ground and compounds, random compounds and the extras.
class MapSetting : public Object {
public:
    static constexpr uint16_t kDefaultSize = 50;
    static constexpr uint16_t kMaxSize = 32767;
    static constexpr uint16_t kImportantFlag = 0x40;
    static constexpr uint16_t kVeryImportantFlag = 0x80;
    static constexpr double kChanceGrain = 100000.0;

    // The root the XML loader returns for the file; problems are logged and skipped.
    static IntrusivePtr<MapSetting> Parse(const IntrusivePtr<XMLElement>& root);

    // The map of this setting for the freshly seeded random and the game's flags, with its dynamic objects.
    IntrusivePtr<Map> Generate(Random& random, MapDynamicObjectList& dynamicObjects, uint16_t flags) const;
    // A map of that size could be built: at least one cell and within 16 signed bits.
    bool HasValidSize() const;

    std::string stuffPreset;
    uint16_t id { 0 };
    CellPoint startPosition { -1, -1 };
    std::vector<CellPoint> startPositions;
    IntrusivePtr<GameScript> script;
    IntrusivePtr<SoundSurround> soundSurround;
    std::set<int64_t> birds;
    std::vector<IntrusivePtr<FixedCompound>> fixedCompounds;
    std::vector<IntrusivePtr<FillGround>> fillGrounds;
    std::vector<IntrusivePtr<SettingItem>> compounds;
    uint16_t width { kDefaultSize };
    uint16_t height { kDefaultSize };
    IntrusivePtr<LevelBackground> background;

private:
    void ReadChild(const std::string& name, const XMLElement& child);
    void ReadStartPosition(const XMLElement& element);
    void ReadFillGround(const XMLElement& element);
    void ReadCompound(const XMLElement& element);
    void ReadFixedCompound(const XMLElement& element);

    void PlaceFixedCompound(const FixedCompound& entry, Map& map, Random& random,
        MapDynamicObjectList& dynamicObjects) const;
    void PlaceRandomCompounds(Map& map, Random& random, MapDynamicObjectList& dynamicObjects, uint16_t flags) const;
};

// Adds the items to the map; each of a typed prototype also becomes a dynamic object.
void AddGeneratedItems(Map& map, const MapItemList& items, MapDynamicObjectList& dynamicObjects);
// Turns the terrain round every road cell, within two cells, into roadside.
void AddRoadsideMargin(Matrix<int32_t>& ground);
