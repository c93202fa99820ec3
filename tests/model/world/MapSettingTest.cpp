/*
 * Checks how map settings are read from XML and how the map repository keeps them. The parsing
 * tests hand a short document to MapSetting::Parse and inspect the returned object, while the
 * store tests write prototype files plus a file list and then ask the repository for settings by
 * id. Both kinds also compare logged messages through capture. Files have to be written before the
 * parse or lookup that needs them, because that is when they are read.
 */
#include "support/MapGenText.h"
#include "core/log/LogLevel.h"
#include "model/world/MapRepository.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

class MapSettingTest : public MapGenFiles {
protected:
    MapSettingTest() { LinkMapObjects(); }

    // Wraps the body in a root and a mapsetting element, so a test spells out only the children it
    // is about.
    IntrusivePtr<MapSetting> Parse(const std::string& body)
    {
        return MapSetting::Parse(ParseXmlText("<doc><mapsetting>" + body + "</mapsetting></doc>"));
    }

    // The file name is what a compound entry refers to, so the name given here has to match the
    // text of the name or compound element in the test.
    void WriteCompound(const std::string& name)
    {
        Write("prototype/-mapcompound/" + name + ".xml",
            "<mapcompound><group><mapobject>bush</mapobject></group></mapcompound>");
    }
};

TEST_F(MapSettingTest, AnotherFirstElementKeepsTheDefaults)
{
    // The element differs from mapsetting only in the case of one letter. That is enough to reject
    // it, so the id 4 inside is not read and id stays 0.
    IntrusivePtr<MapSetting> setting
        = MapSetting::Parse(ParseXmlText("<doc><mapSetting><id>4</id></mapSetting></doc>"));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid map setting found", LogLevelWarning.value));
    EXPECT_EQ(setting->id, 0);
    EXPECT_EQ(setting->width, 50);
    EXPECT_EQ(setting->height, 50);
    EXPECT_EQ(setting->startPosition, CellPoint(-1, -1));
    // A null document has to be survived as well; the result is not looked at.
    MapSetting::Parse(nullptr);
}

TEST_F(MapSettingTest, SingleValuesAndListsReadInDocumentOrder)
{
    // Repeated single values overwrite each other, so width ends at 41, not 40. Start positions
    // form a list, and the one with x 5 but no y is dropped while (0, 0) stays, so zero is a valid
    // coordinate. The separate startpositionx element sets x alone and leaves y at -1.
    IntrusivePtr<MapSetting> setting = Parse(
        "<id>65535</id><stuffpreset>p</stuffpreset><width>40</width><height>30</height><width>41</width>"
        "<startposition><x>5</x></startposition><startposition><x>0</x><y>0</y></startposition>"
        "<startpositionx>7</startpositionx><enablebird>owl</enablebird><enablebird>owl</enablebird>"
        "<enablebird>Raven</enablebird><enablebird>parrot</enablebird><script><name>tutorial1</name></script>"
        "<fillground kind=\"road\" x=\"2\" y=\"3\" w=\"4\" h=\"1\"/><fillground kind=\"Road\" x=\"2\"/>"
        "<fillground x=\"1\"/><unknown/>");
    EXPECT_EQ(setting->id, 65535);
    EXPECT_EQ(setting->stuffPreset, "p");
    EXPECT_EQ(setting->width, 41);
    EXPECT_EQ(setting->height, 30);
    EXPECT_EQ(setting->startPositions, (std::vector<CellPoint> { CellPoint(0, 0) }));
    EXPECT_EQ(setting->startPosition, CellPoint(7, -1));
    // Four entries leave two values: the set folds the repeated owl, and of the three different
    // names only two contribute a value.
    EXPECT_EQ(setting->birds, (std::set<int64_t> { 0, 5 }));
    ASSERT_TRUE(setting->script);
    EXPECT_EQ(setting->script->name, "tutorial1");
    // Only the first of the three fillground elements survives. The one spelled "Road" with
    // nothing but x and the one without a kind are both left out.
    ASSERT_EQ(setting->fillGrounds.size(), 1u);
    const FillGround& fill = *setting->fillGrounds.front();
    EXPECT_EQ((std::vector<int> { fill.x, fill.y, fill.w, fill.h, fill.kind }), (std::vector<int> { 2, 3, 4, 1, 2 }));
    EXPECT_FALSE(setting->background);
    EXPECT_FALSE(setting->soundSurround);
}

TEST_F(MapSettingTest, CompoundEntriesNeedACandidateAndAChance)
{
    WriteCompound("shrub");
    // Four entries, two kept. The first loses ghost but still has shrub, the second can never be
    // placed with a chance of 0, the third has no candidate that exists, and the fourth is
    // complete.
    IntrusivePtr<MapSetting> setting = Parse("<compound><name>shrub</name><name>ghost</name></compound>"
                                             "<compound><name>shrub</name><chance>0</chance></compound>"
                                             "<compound><name>ghost</name></compound>"
                                             "<compound><name>shrub</name><chance>0.25</chance><maxcount>4</maxcount>"
                                             "<importantlevel>2</importantlevel></compound>");
    ASSERT_EQ(setting->compounds.size(), 2u);
    const SettingItem& plain = *setting->compounds[0];
    EXPECT_EQ(plain.compounds.size(), 1u);
    // The first entry gives no numbers, so these are the defaults: a certain chance, one placement
    // and level 0.
    EXPECT_EQ(plain.chance, 1.0f);
    EXPECT_EQ(plain.maxcount, 1);
    EXPECT_EQ(plain.importantlevel, 0);
    EXPECT_EQ(setting->compounds[1]->maxcount, 4);
    EXPECT_EQ(setting->compounds[1]->importantlevel, 2);
    // A missing candidate is logged as an error even where the entry around it is kept.
    EXPECT_TRUE(capture->ContainsAtLevel(
        "Map compound not found: data/prototype/-mapcompound/ghost.xml", LogLevelError.value));
}

TEST_F(MapSettingTest, FixedCompoundsNeedSomethingToPlace)
{
    WriteCompound("shrub");
    Write("prototype/-mapgroundcompound/patch.xml", "<mapgroundcompound/>");
    // The first entry is kept with what could be found, shrub and patch, while the ground compound
    // "none" is skipped. Its missing y stays -1 and does not invalidate it. The second entry names
    // only ghost, so nothing is left to place and it is refused with a warning.
    IntrusivePtr<MapSetting> setting
        = Parse("<fixedcompound><x>4</x><chance>0.5</chance><dispersion>2</dispersion><compound>shrub</compound>"
                "<groundcompound>patch</groundcompound><groundcompound>none</groundcompound></fixedcompound>"
                "<fixedcompound><x>1</x><compound>ghost</compound></fixedcompound>");
    ASSERT_EQ(setting->fixedCompounds.size(), 1u);
    const FixedCompound& entry = *setting->fixedCompounds.front();
    EXPECT_EQ(entry.position, CellPoint(4, -1));
    EXPECT_EQ(entry.chance, 0.5f);
    EXPECT_EQ(entry.dispersion, 2);
    EXPECT_EQ(entry.compounds.size(), 1u);
    EXPECT_EQ(entry.groundCompounds.size(), 1u);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid FixedCompound", LogLevelWarning.value));
}

TEST_F(MapSettingTest, TheStoreKeepsSettingsWithAnIdAndCells)
{
    // Only id 4 ends up in the store. b has id 0, c has height 0, d is too wide at 40000, and
    // gone.xml is listed but does not exist. a and e share id 4, and the later file replaces the
    // earlier one, which is why the width is 12.
    Write("prototype/-mapsetting/filelist.xml", "<list><file>a.xml</file><file>b.xml</file><file>c.xml</file>"
                                                "<file>d.xml</file><file>e.xml</file><file>gone.xml</file></list>");
    Write("prototype/-mapsetting/a.xml", "<mapsetting><id>4</id><width>10</width></mapsetting>");
    Write("prototype/-mapsetting/b.xml", "<mapsetting><id>0</id></mapsetting>");
    Write("prototype/-mapsetting/c.xml", "<mapsetting><id>5</id><height>0</height></mapsetting>");
    Write("prototype/-mapsetting/d.xml", "<mapsetting><id>6</id><width>40000</width></mapsetting>");
    Write("prototype/-mapsetting/e.xml", "<mapsetting><id>4</id><width>12</width></mapsetting>");
    MapRepository* repository = MapRepository::Instance();
    IntrusivePtr<MapSetting> four = repository->GetMapSetting(4);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->width, 12);
    EXPECT_EQ(repository->GetMapSettings().size(), 1u);
    EXPECT_FALSE(repository->GetMapSetting(9));
    // a.xml is reported as loaded although e.xml takes its place afterwards.
    EXPECT_TRUE(capture->ContainsAtLevel("MapSetting loaded. Name: a.xml, ID: 4", LogLevelInfo.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot load MapSettings: data/prototype/-mapsetting/b.xml",
        LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid MapSetting size: data/prototype/-mapsetting/c.xml",
        LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid MapSetting size: data/prototype/-mapsetting/d.xml",
        LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("MapSetting prototype not found: data/prototype/-mapsetting/gone.xml",
        LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("MapSetting not found. ID: 9", LogLevelWarning.value));
}

TEST_F(MapSettingTest, AnEmptyStoreReadsTheListAgain)
{
    MapRepository* repository = MapRepository::Instance();
    // This lookup runs before any list exists and leaves the store empty. An empty store does not
    // count as loaded, so the next lookup reads the list written in between.
    EXPECT_FALSE(repository->GetMapSetting(1));
    Write("prototype/-mapsetting/filelist.xml", "<list><file>a.xml</file></list>");
    // No size is given here; the default of 50 x 50 passes the size check.
    Write("prototype/-mapsetting/a.xml", "<mapsetting><id>1</id></mapsetting>");
    EXPECT_TRUE(repository->GetMapSetting(1));
}

}
