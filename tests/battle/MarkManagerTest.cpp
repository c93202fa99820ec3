/*
 * Checks how player marks appear in a battle: a flag on the map, a dot on the minimap, a marker
 * that makes terrain see-through and a hint text. The fixture fills the shared BattleController
 * with a map, participants read from bytes and a minimap node. Each test sets a cell on a
 * participant and passes it to a MarkManager, which keeps one mark per player id. A mark shows if
 * its cell is on the map and it is the own player's or all marks are shown.
 */
#include "support/MapObjectText.h"
#include "battle/control/BattleController.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/MarkManager.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/TextMarkup.h"
#include "model/lobby/Player.h"
#include "model/world/TeamColorTable.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int16_t kSize = 10;
constexpr int32_t kMinimapLayer = 7;
constexpr int64_t kMarkManagerOwnId = 501;
// The order of the ids matters: on a shared cell the lower id is found, and the rival's is below
// the stray's.
constexpr int64_t kMarkManagerRivalId = 502;
constexpr int64_t kStrayId = 503;
constexpr int64_t kFarId = 504;
// The nick contains a colour tag, so a hint that failed to escape it would differ.
const std::string kRivalNick = "Ri#{!0xFFFF0000}val";

// Each test makes its own MarkManager, because the constructor argument chooses between the own
// mark only and all marks.
class MarkManagerMapMarks : public testing::Test {
protected:
    MarkManagerMapMarks()
    {
        Application::Instance();
        clock.AdvanceMilliseconds(1000);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
        UseDataPrototypes(folder);
        // The expected hints are in English, so the language is fixed before a hint is built.
        Config::Instance()->data->language = "English";
        Config::Instance()->data->languageDetected = true;
        InstallBattleView();
        MapView::Instance()->Setup(kSize, kSize, nullptr);
        GameClient::Instance()->ownPlayer = MakeCounted<Player>();
        GameClient::Instance()->ownPlayer->id = kMarkManagerOwnId;

        battle = BattleController::Instance();
        map = MakeCounted<Map>(kSize, kSize);
        battle->visualMap = MakeCounted<VisualMap>(map);
        battle->turnManager = Participants();
        battle->gameScreen = MakeCounted<GameScreen>();
        minimap = MakeCounted<SceneNode>();
        minimap->SetLayer(kMinimapLayer, true);
        battle->gameScreen->SetMinimapBase(minimap);
    }

    // The own player at index 0, then indexes 1, 3 and one outside the colour table.
    static IntrusivePtr<GameTurnManager> Participants()
    {
        BaseFile::ShortStringLengths = true;
        Wire wire;
        // The count must match the entries in players. The type of each value written fixes its
        // width, so a changed cast or order would shift everything read after it.
        wire << int16_t { 4 };
        const std::tuple<int64_t, int8_t, std::string> players[] = { { kMarkManagerOwnId, 0, "Kestrel" },
            { kMarkManagerRivalId, 1, kRivalNick }, { kStrayId, 3, "Stray" }, { kFarId, 14, "Far" } };
        for (const auto& [id, index, nick] : players) {
            Player player(0, nick);
            player.id = id;
            wire << int8_t { 0 } << uint8_t { 1 } << index << uint32_t { 0 } << int8_t { 0 } << PlayerWire(player)
                 << uint8_t { 0 };
        }
        IntrusivePtr<MemoryFile> stream = Stream(wire.Get());
        stream->Seek(0, BaseFile::kSeekBegin);
        auto turns = MakeCounted<GameTurnManager>();
        // A fatal ASSERT_TRUE cannot be used in a function that returns a value, so a failed read
        // is reported and the manager is still returned.
        EXPECT_TRUE(turns->Read(*stream));
        return turns;
    }

    // The participant with its mark cell set, as the mark message leaves it.
    IntrusivePtr<PlayerItem> Placing(int64_t id, const CellPoint& cell) const
    {
        // The id must belong to one of the four participants, since the result is used right away.
        IntrusivePtr<PlayerItem> participant = battle->turnManager->FindPlayer(id);
        participant->markCell = cell;
        return participant;
    }

    // The radius doubles as the marker's key: -1000 less the player's index, so -1000 for the own
    // player and -1001 for the rival. Null means that the mark has no marker on the map, as when
    // it is hidden.
    const MapMarker* MarkerOf(const VisualMark& mark) const
    {
        for (const MapMarker& marker : map->GetMarkers()) {
            if (marker.radius == mark.GetMarkerKey())
                return &marker;
        }
        return nullptr;
    }

    static uint32_t FlagColor(const VisualMark& mark)
    {
        std::vector<IntrusivePtr<SceneNode>> children = Children(*mark.GetMapNode());
        return children.empty() ? 0 : children[0]->GetGeometry().colors[0];
    }

    ManualClock clock;
    TempFolder folder;
    BattleController* battle { nullptr };
    IntrusivePtr<Map> map;
    IntrusivePtr<SceneNode> minimap;
};

TEST_F(MarkManagerMapMarks, OnlyTheOwnMarkShowsUnlessAllAreShown)
{
    MarkManager marks(false);
    IntrusivePtr<VisualMark> own = marks.AddMark(Placing(kMarkManagerOwnId, CellPoint(2, 2)));
    // A hidden mark is still created and kept with its nodes; it lacks visibility, a hint, a
    // marker and being found by FindAt. SetShowAll(true) later shows this same object without
    // another AddMark.
    IntrusivePtr<VisualMark> rival = marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(3, 3)));
    ASSERT_TRUE(own && rival);
    EXPECT_EQ(FlagColor(*own), MarkManager::kOwnColor);
    EXPECT_EQ(FlagColor(*rival), TeamColorTable[1]);
    EXPECT_EQ(marks.FindAt(CellPoint(2, 2)), own);
    EXPECT_EQ(marks.FindAt(CellPoint(3, 3)), nullptr);
    EXPECT_FALSE(rival->GetMapNode()->IsVisible());
    EXPECT_FALSE(rival->GetMinimapDot()->IsVisible());
    EXPECT_EQ(rival->GetHint(), "");
    EXPECT_EQ(MarkerOf(*rival), nullptr);
    ASSERT_TRUE(MarkerOf(*own));
    EXPECT_EQ(MarkerOf(*own)->cell, CellPoint(2, 2));
    EXPECT_EQ(MarkerOf(*own)->radius, -1000.0f);

    marks.SetShowAll(true);
    EXPECT_EQ(marks.FindAt(CellPoint(3, 3)), rival);
    EXPECT_TRUE(rival->GetMapNode()->IsVisible());
    EXPECT_TRUE(rival->GetMinimapDot()->IsVisible());
    ASSERT_TRUE(MarkerOf(*rival));
    EXPECT_EQ(MarkerOf(*rival)->cell, CellPoint(3, 3));
    EXPECT_EQ(MarkerOf(*rival)->radius, -1001.0f);
}

TEST_F(MarkManagerMapMarks, HidingAMarkWithdrawsItsMarkerAndTheTerrainComesBack)
{
    auto tree = MakeCounted<MapItem>(CellPoint(5, 5), MakeMapObject("tree", 0, { { 0, 0, { { 3, true, 0, 0, 2 } } } }));
    map->AddItem(tree, 0);
    ASSERT_EQ(tree->GetPictures().size(), 1u);
    const MapItem::ItemData& picture = *tree->GetPictures()[0];

    MarkManager marks(true);
    // The tree's cell lies at (30, 0) and this one at (30, -30), straight above it on the screen,
    // where the tree can cover the flag. The marker raises seeThrough on the tree's picture to 1.
    IntrusivePtr<VisualMark> rival = marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(6, 4)));
    EXPECT_TRUE(MarkerOf(*rival));
    EXPECT_EQ(picture.seeThrough, 1);

    // Withdrawing the marker must make the map work out the picture again: seeThrough falls to 0
    // and the former 1 moves to previousSeeThrough.
    marks.SetShowAll(false);
    EXPECT_EQ(MarkerOf(*rival), nullptr);
    EXPECT_EQ(marks.FindAt(CellPoint(6, 4)), nullptr);
    EXPECT_EQ(picture.seeThrough, 0);
    EXPECT_EQ(picture.previousSeeThrough, 1);
    EXPECT_EQ(map->GetMarkers().size(), 0u);
}

TEST_F(MarkManagerMapMarks, ASecondPlacementMovesTheOneFlagAndPulsesAgain)
{
    MarkManager marks(false);
    IntrusivePtr<VisualMark> own = marks.AddMark(Placing(kMarkManagerOwnId, CellPoint(2, 2)));
    // Counted with the first flag in place, so an equal count later shows that no second one was
    // attached.
    const size_t onMap = Children(*MapView::Instance()->GetRoot()).size();
    EXPECT_EQ(own->GetMinimapDot()->GetParent(), minimap.Get());
    EXPECT_EQ(own->GetMinimapDot()->GetLayer(), kMinimapLayer);
    EXPECT_EQ(own->GetMinimapDot()->GetGeometry().width, VisualMark::kDotSize);
    EXPECT_TRUE(own->GetMinimapDot()->IsPixelSnap());
    EXPECT_EQ(own->GetMapNode()->GetLayer(), VisualMark::kMapLayer);
    ASSERT_EQ(Children(*own->GetMinimapDot()).size(), 1u);

    EXPECT_EQ(marks.AddMark(Placing(kMarkManagerOwnId, CellPoint(4, 7))), own);
    EXPECT_EQ(marks.GetMarks().size(), 1u);
    EXPECT_EQ(Children(*MapView::Instance()->GetRoot()).size(), onMap);
    const Vector3 point = MapView::Instance()->CellToScreen(CellPoint(4, 7), false);
    // Cell (4, 7) lies at (60, 45), so z = -45 - 20 = -65; a flag lower on the screen gets a
    // smaller z and is in front. The dot counts cells from the middle of the map: (4 - 5, 7 - 5) =
    // (-1, 2).
    EXPECT_EQ(own->GetMapNode()->GetPosition(), Vector3(point.x, point.y, -point.y - 20));
    EXPECT_EQ(own->GetMinimapDot()->GetPosition(), Vector3(4 - 5, 7 - 5, -2));
    EXPECT_EQ(MarkerOf(*own)->cell, CellPoint(4, 7));
    // The clock does not move between the placements, so the first pulse is still there and the
    // new one comes last.
    std::vector<IntrusivePtr<SceneNode>> pulses = Children(*own->GetMinimapDot());
    ASSERT_EQ(pulses.size(), 2u);
    const IntrusivePtr<SceneNode>& pulse = pulses.back();
    EXPECT_EQ(pulse->GetExpiry(), pulse->Now() + VisualMark::kPulseLifetime);
    EXPECT_EQ(pulse->GetScale(), Vector2(VisualMark::kPulseScale, VisualMark::kPulseScale));
    EXPECT_EQ(pulse->GetLayer(), VisualMark::kPulseLayer);

    // A hidden mark moves without a pulse; one off the map stays hidden.
    IntrusivePtr<VisualMark> rival = marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(1, 1)));
    EXPECT_TRUE(Children(*rival->GetMinimapDot()).empty());
    marks.SetShowAll(true);
    marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(-1, -1)));
    EXPECT_FALSE(rival->IsShown());
    EXPECT_FALSE(rival->GetMapNode()->IsVisible());
    EXPECT_EQ(MarkerOf(*rival), nullptr);
    EXPECT_TRUE(Children(*rival->GetMinimapDot()).empty());
}

// Depth goes by index and lookup by id: the stray with index 3 is in front, yet FindAt gives the
// rival. The stray is added first, so FindAt does not simply return the earliest mark.
TEST_F(MarkManagerMapMarks, OnOneCellTheHigherIndexIsInFrontAndTheLowerIdIsFound)
{
    MarkManager marks(true);
    IntrusivePtr<VisualMark> stray = marks.AddMark(Placing(kStrayId, CellPoint(3, 3)));
    IntrusivePtr<VisualMark> rival = marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(3, 3)));
    EXPECT_LT(stray->GetMapNode()->GetPosition().z, rival->GetMapNode()->GetPosition().z);
    EXPECT_EQ(marks.FindAt(CellPoint(3, 3)), rival);
    EXPECT_EQ(marks.FindAt(CellPoint(3, 4)), nullptr);
}

TEST_F(MarkManagerMapMarks, TheHintNamesThePlayerInHisColourWithoutHisMarkup)
{
    MarkManager marks(true);
    IntrusivePtr<VisualMark> rival = marks.AddMark(Placing(kMarkManagerRivalId, CellPoint(3, 3)));
    // The tag holds the colour as a decimal number, so white further down reads 4294967295.
    EXPECT_EQ(rival->GetHint(), "#{!" + std::to_string(TeamColorTable[1]) + "}Flag#{!} of " + EscapeMarkup(kRivalNick));
    // Without this the check above could pass with a nick that has nothing to escape.
    EXPECT_NE(EscapeMarkup(kRivalNick), kRivalNick);

    // An index outside the colour table reads white.
    IntrusivePtr<VisualMark> far = marks.AddMark(Placing(kFarId, CellPoint(4, 4)));
    EXPECT_EQ(FlagColor(*far), MarkManager::kFallbackColor);
    EXPECT_EQ(far->GetHint(), "#{!" + std::to_string(0xFFFFFFFFu) + "}Flag#{!} of Far");

    // The hint is built on request with the battle's participants, so it turns empty once they are
    // gone, even for a mark that is shown.
    battle->turnManager = nullptr;
    EXPECT_EQ(rival->GetHint(), "");
    EXPECT_EQ(marks.AddMark(nullptr), nullptr);
}

TEST_F(MarkManagerMapMarks, TheMarkMessageReachesTheBattlesMarks)
{
    // AddMarkObject hands the participant to this manager, so it must be set first. The null
    // participant adds nothing, which leaves one mark under the own player's id.
    battle->markManager = MakeCounted<MarkManager>(false);
    battle->AddMarkObject(Placing(kMarkManagerOwnId, CellPoint(6, 6)));
    battle->AddMarkObject(nullptr);
    ASSERT_EQ(battle->markManager->GetMarks().size(), 1u);
    EXPECT_EQ(battle->markManager->FindAt(CellPoint(6, 6)), battle->markManager->GetMarks().at(kMarkManagerOwnId));
}

}
