/*
 * Checks how the map storage turns terrain text and areas into scene nodes: which cells are built,
 * which tiles and flips are drawn, how they are stacked, and what labels the areas get. The tests
 * load a small map and areas into singletons, build a single cell or the whole map, and read the
 * result back from the node tree. Tiles are recognised by their layer and cells by their position
 * on the screen. The random generator belongs to the storage, so the builds must not depend on
 * what was drawn before.
 */
#include "core/app/Application.h"
#include "model/lobby/GlobalMapStorage.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/SceneChildren.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Tile variants are told apart by their layers: land 1x, water 2x, terrain 3x, area 9.
const char* const kTiles = "<terrain><sign>g</sign><enableflip_h/><enableflip_v/>"
                           "<node><layer>31</layer></node><node><layer>32</layer></node><node><layer>33</layer></node>"
                           "</terrain>"
                           "<terrain><sign>t</sign><node><layer>35</layer></node></terrain>"
                           "<landscape><case3x3>-2</case3x3><enableflip_h/><node><layer>21</layer></node>"
                           "<node><layer>22</layer></node></landscape>"
                           "<landscape><case3x3>-1</case3x3><node><layer>23</layer></node></landscape>"
                           "<landscape><case3x3>*********</case3x3><enableflip_h/><enableflip_v/>"
                           "<node><layer>11</layer></node><node><layer>12</layer></node></landscape>";

// The tile definitions come before the map layers in one document, so the signs used in the maps
// have their terrain kinds. The reference returned is to the singleton, which the tests also
// change directly.
GlobalMapStorage& SceneLoadMap(const std::string& layers)
{
    GlobalMapStorage& storage = *GlobalMapStorage::Instance();
    storage.Load(ParseXmlText("<globalmap>" + std::string(kTiles) + layers + "</globalmap>"));
    return storage;
}

void GlobalMapSceneLoadAreas(const std::string& areas)
{
    const std::string text = "<locations>" + areas + "</locations>";
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(text.begin(), text.end()));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
}

// The node carries layer 9 and a z of 5, so tests can tell it from the ground tiles and see that
// its own depth is added to the stacking depth.
std::string SceneArea(int32_t id, CellPoint cell, const std::string& extra = std::string())
{
    return "<area><id>" + std::to_string(id) + "</id><setting><settingid>1</settingid></setting><position x=\""
        + std::to_string(cell.x) + "\" y=\"" + std::to_string(cell.y)
        + "\"/><node><layer>9</layer><position><z>5</z></position></node><title>area" + std::to_string(id)
        + "</title>" + extra + "</area>";
}

// The kinds of a cell's tiles in drawing order: 1 land, 2 water, 3 terrain, 0 area.
std::vector<int32_t> TileKinds(const SceneNode& cell)
{
    std::vector<int32_t> kinds;
    for (const IntrusivePtr<SceneNode>& tile : Children(cell))
        kinds.push_back(tile->GetLayer() / 10);
    return kinds;
}

std::string TileToken(const SceneNode& tile)
{
    const SpriteGeometry& geometry = tile.GetGeometry();
    // A tile of layer 33 mirrored both ways becomes "33hv", an unmirrored one just "33".
    return std::to_string(tile.GetLayer()) + (geometry.flipHorizontal ? "h" : "") + (geometry.flipVertical ? "v" : "");
}

// Every cell's place and tiles with their flips, in building order.
std::string Digest(const SceneNode& map, std::set<std::string>* tokens = nullptr)
{
    // Cells and tiles stay in child order, so two digests are equal only if the building order
    // matches as well. When a set is passed, it collects the distinct tokens.
    std::string digest;
    for (const IntrusivePtr<SceneNode>& cell : Children(map)) {
        digest += std::to_string(static_cast<int32_t>(cell->GetPosition().x)) + ","
            + std::to_string(static_cast<int32_t>(cell->GetPosition().y)) + ":";
        for (const IntrusivePtr<SceneNode>& tile : Children(*cell)) {
            digest += TileToken(*tile) + " ";
            if (tokens)
                tokens->insert(TileToken(*tile));
        }
        digest += "\n";
    }
    return digest;
}

// The cell of a node by its screen offset.
CellPoint CellAt(const SceneNode& node)
{
    // Undoes the layout x = (column + row + 1) * 45, y = (row - column) * 22. A node at (360, -66)
    // gives a = 7 and b = -3, so the column is (7 + 3) / 2 = 5 and the row (7 - 3) / 2 = 2.
    // Rounding, not a cast, keeps negative cells and float error from slipping to a neighbour.
    const float a = node.GetPosition().x / 45.0f - 1.0f;
    const float b = node.GetPosition().y / 22.0f;
    return CellPoint(static_cast<int32_t>(std::lround((a - b) * 0.5f)), static_cast<int32_t>(std::lround((a + b) * 0.5f)));
}

// The area must be loaded already, since the lookup result is used without a check.
std::string Title(int16_t id)
{
    return LocationManager::Instance()->GetArea(id)->GetTitle();
}

class GlobalMapScene : public testing::Test {
protected:
    void SetUp() override
    {
        Application::Instance();
        capture = LogCapture::AttachToMainLog();
        player = MakeCounted<Player>();
        player->level = 10;
        // As the session gets the address of this member, TearDown must detach it before the
        // fixture goes away.
        SessionState::Instance()->AttachStores({ &player });
        // Clears areas that an earlier test left in the singleton, which would otherwise add tiles
        // and labels here.
        GlobalMapSceneLoadAreas(std::string());
    }

    void TearDown() override { SessionState::Instance()->DetachStores(); }

    IntrusivePtr<LogCapture> capture;
    IntrusivePtr<Player> player;
    GlobalMapStorage::LabelMap labels;
};

TEST_F(GlobalMapScene, TwoBuildsDrawTheSameTilesAndFlips)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>gg.g\ng.gg\n....\ngggg</map><map>t..t\n....\n.t..\nt...</map>");
    std::set<std::string> tokens;
    const std::string first = Digest(*storage.BuildMapNode(2, labels), &tokens);
    // Moves the generator on between the builds. The digests can then agree only if a build starts
    // from a state of its own and not from wherever the last one stopped.
    storage.random.Next();
    const std::string second = Digest(*storage.BuildMapNode(2, labels));
    EXPECT_EQ(first, second);
    // The draws vary the tiles and their flips.
    std::set<std::string> kinds;
    bool mirrored = false;
    for (const std::string& token : tokens) {
        // The first two characters are the layer, which works because no area with a one-digit
        // layer is loaded here.
        kinds.insert(token.substr(0, 2));
        mirrored = mirrored || token.find_first_of("hv") != std::string::npos;
    }
    // Layer 23, the variant of landscape case -1, is absent from the set: this map never draws it.
    EXPECT_EQ(kinds, (std::set<std::string> { "11", "12", "21", "22", "31", "32", "33", "35" }));
    EXPECT_TRUE(mirrored);
}

TEST_F(GlobalMapScene, TheSideColumnsLeaveOutTheFirstRow)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>gggg\ngggg\ngggg</map>");
    IntrusivePtr<SceneNode> map = storage.BuildMapNode(2, labels);
    std::set<std::pair<int32_t, int32_t>> built;
    for (const IntrusivePtr<SceneNode>& cell : Children(*map)) {
        built.insert({ CellAt(*cell).x, CellAt(*cell).y });
        EXPECT_TRUE(cell->IsPixelSnap());
        const Vector3& position = cell->GetPosition();
        // The depth falls as y grows, so cells lower on the screen come in front. Cell (5, 2) at
        // (360, -66) gets -10000 - (0.36 - 66) = -9934.36.
        EXPECT_FLOAT_EQ(position.z, -10000.0f - (position.x * 0.001f + position.y));
    }
    // With a margin of 2, the map's own columns 0 to 3 reach two rows above and below the map,
    // while the side columns -2, -1, 4 and 5 have only rows 1 and 2. The corners stay empty.
    const struct {
        CellPoint cell;
        bool built;
    } cases[] = {
        { CellPoint(-1, 0), false },
        { CellPoint(-2, 0), false },
        { CellPoint(4, 0), false },
        { CellPoint(-1, -1), false },
        { CellPoint(-1, 3), false },
        { CellPoint(-1, 1), true },
        { CellPoint(5, 2), true },
        { CellPoint(0, -2), true },
        { CellPoint(3, -1), true },
        { CellPoint(3, 4), true },
        { CellPoint(0, 0), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(built.count({ c.cell.x, c.cell.y }) == 1, c.built) << c.cell.x << ", " << c.cell.y;
    // Rows -2 .. 4 over the map's columns, rows 1 and 2 at the four side columns.
    EXPECT_EQ(built.size(), 7u * 4u + 2u * 4u);
}

TEST_F(GlobalMapScene, CellsOutsideOrWithoutARecordAreDeepWater)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>gggg\ngggg\ngggg</map>");
    // Empties one record inside the map, so that a missing record and a cell beyond the edge can
    // be compared; both must give a single water tile.
    storage.cells->At(1, 1) = nullptr;
    // The cells are built one at a time here, without the whole-map build, so the seed is set by
    // hand to make the draws repeatable.
    storage.random.SetSeed(GlobalMapStorage::kBuildSeed);
    const struct {
        CellPoint cell;
        std::vector<int32_t> layers;
    } cases[] = {
        { CellPoint(-1, 1), { 2 } },
        { CellPoint(1, 1), { 2 } },
        { CellPoint(2, 2), { 1, 3 } },
        { CellPoint(9, 9), { 2 } },
    };
    for (const auto& c : cases) {
        IntrusivePtr<SceneNode> cell = storage.BuildCellNode(c.cell, labels);
        EXPECT_EQ(TileKinds(*cell), c.layers) << c.cell.x << ", " << c.cell.y;
    }
    EXPECT_TRUE(labels.empty());
}

TEST_F(GlobalMapScene, TilesAreStackedBelowEachOther)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>ggg\nggg\nggg</map><map>...\n.t.\n...</map>");
    GlobalMapSceneLoadAreas(SceneArea(4, CellPoint(1, 1)));
    IntrusivePtr<SceneNode> cell = storage.BuildCellNode(CellPoint(1, 1), labels);
    std::vector<float> depths;
    for (const IntrusivePtr<SceneNode>& tile : Children(*cell))
        depths.push_back(tile->GetPosition().z);
    // Child order and depth differ: the area comes first among the children, yet its z of -20995
    // puts it nearest to the viewer. Behind it lie the second terrain layer at -20000, the first
    // at -10000 and the land at -1.
    EXPECT_EQ(TileKinds(*cell), (std::vector<int32_t> { 0, 1, 3, 3 }));
    EXPECT_EQ(depths, (std::vector<float> { 5.0f - 21000.0f, -1.0f, -10000.0f, -20000.0f }));
}

TEST_F(GlobalMapScene, PickNodeChoosesByTheDrawAndMirrorsByItsSignedRemainders)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>ggg\nggg\nggg</map>");
    const GlobalMapTerrain& terrain = *storage.terrains.at('g');
    // The third landscape of the tile text, the land kind with layers 11 and 12, which allows both
    // mirrors.
    const GlobalMapLandscape& landscape = *storage.landscapes[2];
    // The draw modulo the number of variants picks the tile: 8 % 3 = 2 gives layer 33 of the three
    // terrain variants, and 8 % 2 = 0 gives layer 11 of the two land ones. 0xFFFFFFFF leaves 0 and
    // 1, hence 31 and 12. Read as signed it is -1, whose remainders are never positive, so no
    // mirror is set.
    const struct {
        uint32_t draw;
        int32_t terrainLayer;
        bool terrainH;
        bool terrainV;
        int32_t landscapeLayer;
        bool landscapeH;
    } cases[] = {
        { 0, 31, false, false, 11, false },
        { 6, 31, true, false, 11, false },
        { 4, 32, false, true, 11, false },
        { 8, 33, true, true, 11, true },
        { 5, 33, false, false, 12, true },
        // Negative as a signed draw: never mirrored, the index taken unsigned.
        { 0xFFFFFFFFu, 31, false, false, 12, false },
        { 0xFFFFFFFAu, 32, false, false, 11, false },
    };
    for (const auto& c : cases) {
        IntrusivePtr<SceneNode> tile = terrain.PickNode(c.draw);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->GetLayer(), c.terrainLayer) << c.draw;
        EXPECT_EQ(tile->GetGeometry().flipHorizontal, c.terrainH) << c.draw;
        EXPECT_EQ(tile->GetGeometry().flipVertical, c.terrainV) << c.draw;
        IntrusivePtr<SceneNode> ground = landscape.PickNode(c.draw);
        ASSERT_TRUE(ground);
        EXPECT_EQ(ground->GetLayer(), c.landscapeLayer) << c.draw;
        EXPECT_EQ(ground->GetGeometry().flipHorizontal, c.landscapeH) << c.draw;
        // The vertical mirror is checked against the terrain's column, because for these draws
        // both kinds give the same answer.
        EXPECT_EQ(ground->GetGeometry().flipVertical, c.terrainV) << c.draw;
    }
    // The variant itself is left as it was.
    EXPECT_FALSE(terrain.nodes[2]->GetGeometry().flipHorizontal);
    // A kind without variants must answer null before the draw is divided by a count of zero.
    EXPECT_EQ(GlobalMapTerrain().PickNode(3), nullptr);
    EXPECT_EQ(GlobalMapLandscape().PickNode(3), nullptr);
    // Without the kind's leave, no mirror.
    EXPECT_FALSE(storage.terrains.at('t')->PickNode(8)->GetGeometry().flipHorizontal);
}

TEST_F(GlobalMapScene, AreasGetTheirLabels)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>gggg\ngggg\ngggg</map>");
    GlobalMapSceneLoadAreas(SceneArea(1, CellPoint(0, 0)) + SceneArea(2, CellPoint(1, 0), "<requiredlevel_min>20</requiredlevel_min>")
        + SceneArea(3, CellPoint(2, 0), "<blockpost><time>60</time></blockpost>")
        + SceneArea(4, CellPoint(3, 0), "<blockpost><time>60</time></blockpost>")
        + SceneArea(5, CellPoint(-1, 1)));
    // Set before any label is made: it is the only difference between areas 3 and 4, and it turns
    // an empty blockpost label into the mark of clan 12.
    LocationManager::Instance()->GetArea(4)->topClanId = 12;
    // Area 2 asks for level 20 while the player has 10, so a line with a lock precedes its title.
    // An ordinary area starts with the line break alone, and a blockpost shows no title at all.
    const struct {
        int16_t id;
        std::string text;
    } cases[] = {
        { 1, "\n#[!0x88000000]#[@0]#[*0]#{!0xFFFFFFFF}" + Title(1) },
        { 2, "#[*0]#{lock}\n#[!0x88000000]#[@0]#[*0]#{!0xFFFFFFFF}" + Title(2) },
        { 3, "" },
        { 4, "#{clan12}" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalMapStorage::GetLabelText(*LocationManager::Instance()->GetArea(c.id)), c.text) << c.id;

    IntrusivePtr<SceneNode> map = storage.BuildMapNode(1, labels);
    // Area 5 lies at (-1, 1), a cell that is built as margin but is not on the map, so it gets no
    // label. Area 3 does have an entry, although its text is empty and its label node has no
    // child.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels.count(5), 0u);
    EXPECT_EQ(Children(*labels.at(3)).size(), 0u);
    for (int16_t id : { 1, 2, 4 }) {
        ASSERT_EQ(Children(*labels.at(id)).size(), 1u) << id;
        const SceneNode& text = *Children(*labels.at(id)).front();
        EXPECT_FLOAT_EQ(text.GetPosition().z, -10000.0f);
        EXPECT_EQ(text.GetLayer(), 9);
    }
    EXPECT_EQ(labels.at(1)->GetLayer(), 9);
    // The label hangs under its area's copy, which is the first child of the cell.
    for (const IntrusivePtr<SceneNode>& cell : Children(*map)) {
        if (CellAt(*cell) != CellPoint(3, 0))
            continue;
        const SceneNode& areaNode = *Children(*cell).front();
        EXPECT_EQ(areaNode.GetLayer(), 9);
        EXPECT_FLOAT_EQ(areaNode.GetPosition().z, 5.0f - 21000.0f);
        // The label has to be the last child of the area's copy and the very node held in the
        // label map, so later changes through that map reach the scene.
        EXPECT_EQ(Children(areaNode).back(), labels.at(4));
    }
    // The loaded area's own node must stay untouched: labels added to it would pile up with each
    // build. It may have no attachment at all, which also counts as not holding the label.
    IntrusivePtr<HierarchyNode::Attachment> original = LocationManager::Instance()->GetArea(4)->node->GetChildren();
    EXPECT_FALSE(original && original->Contains(labels.at(4).Get()));

    // A later build replaces the labels.
    const IntrusivePtr<SceneNode> first = labels.at(1);
    storage.BuildMapNode(1, labels);
    EXPECT_NE(labels.at(1), first);
}

TEST_F(GlobalMapScene, AnAreaWithoutANodeIsLeftOffTheMap)
{
    GlobalMapStorage& storage = SceneLoadMap("<map>ggg\nggg\nggg</map>");
    // This area is like the others but has no node element, so there is nothing to copy into the
    // cell. The ground is still built, no label entry appears, and a warning names the area.
    GlobalMapSceneLoadAreas("<area><id>7</id><setting><settingid>1</settingid></setting><position x=\"1\" y=\"1\"/></area>");
    IntrusivePtr<SceneNode> cell = storage.BuildCellNode(CellPoint(1, 1), labels);
    EXPECT_EQ(TileKinds(*cell), (std::vector<int32_t> { 1, 3 }));
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(capture->ContainsAtLevel("GlobalMapStorage: area 7 has no node", LogLevelWarning.value));
}

}
