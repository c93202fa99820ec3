#pragma once

#include "model/world/MapCompound.h"
#include "model/world/MapSetting.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A prototype of that type covering a w x h block, every cell with the obstacle value.
IntrusivePtr<MapObjectProto> MakeBlockObject(const std::string& name, int type, int w, int h, int obstacle = 1);
IntrusivePtr<MapElementGroup> MakeGroup(const IntrusivePtr<MapObjectProto>& proto, int x, int y, float chance = 1.0f);
// A compound of the groups only.
IntrusivePtr<MapCompound> MakeCompound(const std::vector<IntrusivePtr<MapElementGroup>>& groups);
// A setting of that size placing the compound once, always.
IntrusivePtr<MapSetting> MakeSingleCompoundSetting(const IntrusivePtr<MapCompound>& compound, int width, int height);
// The prototype name, cell and state of each item, one per line.
std::string DescribeItems(const MapItemList& items);

// What one generation produced, in comparable form.
struct GenerationSummary {
    uint32_t checkValue { 0 };
    int32_t draws { 0 };
    std::string items;
    // Kind, state and cell of each dynamic object, one per line.
    std::string dynamicObjects;
    // The cells under the decorations of the map view's background, in order.
    std::string decorations;
    uint64_t groundChecksum { 0 };
};

GenerationSummary Generate(const MapSetting& setting, uint32_t seed, uint16_t flags);
// FNV-1a of the text.
uint64_t Digest(const std::string& text);

// A working folder of the test's own with the engine started; the project's map objects or whole data tree
// are linked in on request, files of the test's own are written beside them.
class MapGenFiles : public testing::Test {
protected:
    MapGenFiles();

    // data/prototype/mapobject of the project.
    void LinkMapObjects();
    // The whole data folder of the project, read only.
    void LinkAllData();
    void Write(const std::string& name, const std::string& content);

    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};
