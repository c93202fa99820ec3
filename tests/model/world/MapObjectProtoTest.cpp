/*
 * Checks how object prototypes, element groups and resource lists are read from XML, and how
 * MapRepository collects the prototypes of a data folder. Small cases are parsed straight from
 * strings. Cases about files write them into a temporary working folder first and then ask the
 * repository, which scans the folder when a prototype is looked up. Bad input is reported in the
 * log and left out, so the tests read the log as well as the result.
 */
#include "core/app/Application.h"
#include "model/world/MapElementGroup.h"
#include "model/world/MapObjectProto.h"
#include "model/world/MapRepository.h"
#include "rules/ResourceList.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/SceneGraphFolder.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The states are passed as finished XML, so several State results can be joined, or an empty text
// given for an element without any.
std::string Element(int x, int y, const std::string& states)
{
    return "<mapelement><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y>" + states + "</mapelement>";
}

std::string State(int obstacle, int height, bool picture)
{
    return "<state><obstacletype>" + std::to_string(obstacle) + "</obstacletype><height>" + std::to_string(height)
        + "</height>" + (picture ? "<node><mesh width=\"4\" height=\"4\"/></node>" : "") + "</state>";
}

IntrusivePtr<MapObjectProto> Parse(const std::string& body)
{
    return MapObjectProto::Parse(*ParseXmlText("<mapobject>" + body + "</mapobject>"));
}

// A data tree of the test's own in a fresh working folder.
class MapObjectFiles : public testing::Test {
protected:
    MapObjectFiles()
    {
        Application::Instance();
        // The repository opens relative paths such as data/prototype/mapobject, so the working
        // folder has to be the temporary one before the first lookup.
        std::filesystem::current_path(folder.Path());
        SceneGraphStoringIn(folder);
    }

    void Write(const std::string& name, const std::string& content)
    {
        folder.WriteFile("data/prototype/" + name, content);
    }

    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
};

TEST_F(MapObjectFiles, FootprintsCoverTheLargestElementAndDropNegativeOnes)
{
    IntrusivePtr<MapObjectProto> proto = Parse("<name>hut</name><hp>12</hp><title>t.hut</title>"
        + Element(0, 0, State(2, 0, true)) + Element(2, 1, State(3, 1, false)) + Element(-1, 4, State(1, 0, false)));
    EXPECT_EQ(proto->name, "hut");
    EXPECT_EQ(proto->hp, 12);
    EXPECT_EQ(proto->title, "t.hut");
    EXPECT_EQ(proto->type, 0);
    // The size is the largest element position plus one: x = 2 gives 3 and y = 1 gives 2. The
    // element at (-1, 4) is dropped before it counts, or the height would be 5.
    EXPECT_EQ(proto->width, 3);
    EXPECT_EQ(proto->height, 2);
    ASSERT_EQ(proto->elements.size(), 2u);
    EXPECT_TRUE(capture->ContainsAtLevel("hut: invalid element position: (-1, 4)", LogLevelWarning.value));

    IntrusivePtr<MapObjectProto> empty = Parse("<name>air</name>");
    EXPECT_EQ(empty->width, 0);
    // Without an hp element the value is -1, which keeps "not given" apart from 0.
    EXPECT_EQ(empty->hp, -1);
}

TEST_F(MapObjectFiles, ElementsKeepThreeStatesAndLayerTheirPictures)
{
    IntrusivePtr<MapObjectProto> proto = Parse("<name>four</name>"
        + Element(0, 0, State(1, 0, true) + State(2, 3, true) + State(3, 0, false) + State(4, 0, false)));
    const MapElementProto& element = *proto->elements.front();
    // Four states are given but three are kept. The third is still the one with obstacle 3, so it
    // is the surplus at the end that is cut.
    EXPECT_EQ(element.stateCount, 3);
    EXPECT_EQ(element.states[2].obstacle, 3);
    // A picture's layer is one above the height of its state: 0 gives 1 and 3 gives 4.
    EXPECT_EQ(element.states[0].node->GetLayer(), 1);
    EXPECT_EQ(element.states[1].node->GetLayer(), 4);
    EXPECT_TRUE(element.HasState(2));
    EXPECT_FALSE(element.HasState(3));

    // An element without states is kept and only warned about, unlike one with a negative
    // position.
    IntrusivePtr<MapObjectProto> stateless = Parse("<name>x</name>" + Element(0, 0, ""));
    EXPECT_EQ(stateless->elements.front()->stateCount, 0);
    EXPECT_TRUE(capture->ContainsAtLevel("MapElement: state missed", LogLevelWarning.value));
}

TEST_F(MapObjectFiles, AContainerIsFlatAndBareInStateZero)
{
    // State 0 of a container loses its height of 2 and its mesh. The node itself remains, empty,
    // and so does the obstacle value.
    IntrusivePtr<MapObjectProto> box = Parse("<type>2</type><name>box</name>" + Element(0, 0, State(3, 2, true)));
    const MapElementState& taken = box->elements.front()->states[0];
    EXPECT_EQ(taken.height, 0);
    ASSERT_NE(taken.node, nullptr);
    EXPECT_FALSE(taken.node->HasChildren());
    EXPECT_EQ(taken.node->GetGeometry().width, 0);
    EXPECT_EQ(taken.obstacle, 3);
}

TEST_F(MapObjectFiles, EachTypeHasItsNumberOfStates)
{
    struct Case {
        int32_t type;
        int32_t states;
    };
    // Valid states run from 0 up to the count given here, so a type with 2 accepts 0 and 1. Types
    // 7 and -1 are unknown: they are warned about and accept no state.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 2 }, { 7, 0 }, { -1, 0 } };
    for (const Case& test : cases) {
        IntrusivePtr<MapObjectProto> proto = Parse("<name>t</name><type>" + std::to_string(test.type) + "</type>");
        EXPECT_FALSE(proto->IsValidState(-1));
        for (int32_t state = 0; state < 4; ++state)
            EXPECT_EQ(proto->IsValidState(state), state < test.states) << test.type << " " << state;
    }
    EXPECT_TRUE(capture->ContainsAtLevel("t: invalid object type: 7", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("t: invalid object type: -1", LogLevelWarning.value));
}

TEST(GroundKind, WordsMatchExactly)
{
    EXPECT_EQ(ParseGroundKind("terrain"), 0);
    EXPECT_EQ(ParseGroundKind("road"), 2);
    EXPECT_EQ(ParseGroundKind("empty"), 7);
    // Case and trailing spaces count, and a word that is not known gives -1, which no ground kind
    // uses here.
    EXPECT_EQ(ParseGroundKind("Road"), -1);
    EXPECT_EQ(ParseGroundKind("road "), -1);
    EXPECT_EQ(ParseGroundKind(""), -1);
}

TEST_F(MapObjectFiles, TheFileMetLastWinsAndParticlesFindTheirTargets)
{
    Write("mapobject/a.xml", "<mapobject><name>tree</name><hp>1</hp></mapobject>");
    // The subfolder is read after a.xml, so its tree with 2 hit points replaces the first. The
    // unrelated element in the group is skipped, while the empty mapobject is reported as corrupt.
    Write("mapobject/b/b.xml", "<group><mapobject><name>tree</name><hp>2</hp></mapobject>"
                               "<mapobject><name>stone</name></mapobject><other/><mapobject/></group>");
    // Neither of these two files counts: this one has the wrong root element, and the next one has
    // the wrong extension.
    Write("mapobject/c.xml", "<settings><mapobject><name>ignored</name></mapobject></settings>");
    Write("mapobject/d.txt", "<mapobject><name>ignored</name></mapobject>");
    // Children are read in order, and a particle goes to the name before it. "early" comes before
    // any name and finds no target, "smoke" reaches the tree, and "lost" follows a name that has
    // no prototype.
    Write("mapobjectparticle.xml",
        "<particles><mapobject><particle>early</particle><name>tree</name><particle>smoke</particle></mapobject>"
        "<mapobject><name>ghost</name><particle>lost</particle></mapobject></particles>");
    MapRepository* repository = MapRepository::Instance();

    IntrusivePtr<MapObjectProto> tree = repository->GetMapObjectProto("tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->hp, 2);
    EXPECT_EQ(tree->particle, "smoke");
    EXPECT_EQ(repository->GetMapObjectProtoCount(), 2u);
    // This lookup itself writes the last log line expected below, so it has to come first.
    EXPECT_EQ(repository->GetMapObjectProto("ignored"), nullptr);
    for (const char* line : { "Map object prototype corrupt: data/prototype/mapobject/b/b.xml",
             "Map object prototypes loaded: 2", "MapObjectParticle: target MapObject not found for particle: early",
             "Object prototype not found: ghost", "MapObjectParticle: target MapObject not found for particle: lost",
             "Object prototype not found: ignored" })
        EXPECT_TRUE(capture->Contains(line)) << line;

    IntrusivePtr<MapElementGroup> group = MapElementGroup::Parse(*ParseXmlText(
        "<group><mapobject>stone</mapobject><mapobject>nothing</mapobject><mapobject>tree</mapobject>"
        "<x>2</x><y>-1</y><chance>0.25</chance></group>"));
    // The unknown name is left out and the others keep their order, which puts the tree at index
    // 1.
    ASSERT_EQ(group->candidates.size(), 2u);
    EXPECT_EQ(group->candidates[1], tree);
    // Unlike the position of an element, the offset of a group may be negative.
    EXPECT_EQ(group->offset, CellPoint(2, -1));
    EXPECT_FLOAT_EQ(group->chance, 0.25f);
}

TEST_F(MapObjectFiles, AnEmptyFolderIsScannedAgainAndABadParticleFileReported)
{
    Write("mapobjectparticle.xml", "<other/>");
    MapRepository* repository = MapRepository::Instance();
    EXPECT_EQ(repository->GetMapObjectProto("tree"), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid MapObjectParticle file: data/prototype/mapobjectparticle.xml",
        LogLevelWarning.value));
    Write("mapobject/a.xml", "<mapobject><name>tree</name></mapobject>");
    // The empty result of the first lookup is not kept. The second one scans the folder again and
    // finds the file written in between.
    EXPECT_NE(repository->GetMapObjectProto("tree"), nullptr);
}

TEST_F(MapObjectFiles, ResourceListsTakeTheFileChildrenOfTheFirstElement)
{
    Write("-mapsetting/filelist.xml", "<list><file>a.xml</file><other>x</other><file>b.xml</file></list>");
    Write("-mapsetting/empty.xml", "<list><other/></list>");
    Write("-mapsetting/bare.xml", "<?xml version=\"1.0\"?><list/>");
    std::vector<std::string> files;
    LoadResourceList("data/prototype/-mapsetting/filelist.xml", files);
    EXPECT_EQ(files, (std::vector<std::string> { "a.xml", "b.xml" }));

    // The log is cleared so that the check below sees only what the next call writes.
    capture->Clear();
    LoadResourceList("data/prototype/-mapsetting/empty.xml", files);
    // A list without file entries is no error. The two names from before are still there, because
    // loading adds to the vector and does not clear it.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(capture->GetEntries().empty());

    LoadResourceList("data/prototype/-mapsetting/missing.xml", files);
    EXPECT_TRUE(capture->ContainsAtLevel(
        "MapSetting prototype not found: data/prototype/-mapsetting/missing.xml", LogLevelWarning.value));
}

TEST(MapRepository, TheDataTreeLoadsCleanly)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    // The capture is attached before the first lookup, so that it hears the warnings of the whole
    // load.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    MapRepository* repository = MapRepository::Instance();
    struct Case {
        const char* name;
        int32_t type;
        int16_t width;
        int16_t height;
    };
    const Case cases[] = {
        { "bush", 0, 1, 1 }, { "fence", 0, 2, 1 }, { "shed", 0, 2, 2 }, { "no_gen", 0, 1, 1 },
        { "door-wood", 1, 1, 1 }, { "container-chest", 2, 1, 1 }, { "container-chest2", 2, 1, 1 },
        { "bag", 2, 1, 1 }, { "barrel", 5, 1, 1 }, { "post-blue", 3, 1, 1 }, { "post-yellow", 4, 1, 1 },
        { "post-white", 6, 1, 1 }, { "wall-straight", 0, 2, 2 }, { "wall-corner-lt", 0, 2, 2 },
        { "wall-corner-rt", 0, 2, 2 }, { "wall-corner-rb", 0, 2, 2 }, { "wall-corner-lb", 0, 2, 2 },
    };
    for (const Case& test : cases) {
        IntrusivePtr<MapObjectProto> proto = repository->GetMapObjectProto(test.name);
        ASSERT_NE(proto, nullptr) << test.name;
        EXPECT_EQ(proto->type, test.type) << test.name;
        EXPECT_EQ(proto->width, test.width) << test.name;
        EXPECT_EQ(proto->height, test.height) << test.name;
    }
    IntrusivePtr<MapObjectProto> door = repository->GetMapObjectProto("door-wood");
    EXPECT_EQ(door->elements.front()->states[1].zoneOffset, CellPoint(1, 0));
    // This object has obstacle -1 and no picture, so it takes up a cell without showing anything
    // there.
    EXPECT_EQ(repository->GetMapObjectProto("no_gen")->elements.front()->states[0].obstacle, -1);
    EXPECT_EQ(repository->GetMapObjectProto("no_gen")->elements.front()->states[0].node, nullptr);
    EXPECT_GT(repository->GetMapObjectProto("barrel")->hp, 0);
    EXPECT_FALSE(repository->GetMapObjectProto("barrel")->particle.empty());
    // The project's own data must load without a single entry at warning level or above; the
    // offending line is printed.
    for (const LogCapture::Entry& entry : capture->GetEntries())
        EXPECT_LT(entry.level, LogLevelWarning.value) << entry.line;
}

}
