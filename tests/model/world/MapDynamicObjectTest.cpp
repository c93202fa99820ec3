/*
 * Checks how a MapDynamicObject is read from report bytes and compared, and how a
 * MapDynamicObjectManager keeps one team's knowledge of such objects. Update takes a report,
 * applies own entries, lets foreign ones in by sight, and rebuilds the visibility matrix and the
 * map's markers when something relevant changed. Sight decides which entries count and entries
 * decide the sight, so the later tests feed reports that contradict themselves and expect a
 * settled result. The helpers build report entries and altered copies of them.
 */
#include "support/MapObjectText.h"
#include "core/app/Application.h"
#include "model/world/Map.h"
#include "model/world/MapDynamicObject.h"
#include "model/world/MapDynamicObjectManager.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Compares field by field because Equals ignores team, id, kind and both levels, so a misread
// value there would go unnoticed.
void ExpectSameFields(const MapDynamicObject& read, const MapDynamicObject& expected)
{
    EXPECT_EQ(read.kind, expected.kind);
    EXPECT_EQ(read.state, expected.state);
    EXPECT_EQ(read.cell, expected.cell);
    EXPECT_EQ(read.extra, expected.extra);
    EXPECT_EQ(read.id, expected.id);
    EXPECT_EQ(read.radius, expected.radius);
    EXPECT_EQ(read.team, expected.team);
    EXPECT_EQ(read.viewLevel, expected.viewLevel);
    EXPECT_EQ(read.stealthLevel, expected.stealthLevel);
    EXPECT_EQ(read.hp, expected.hp);
}

// Trap or unit fields: team, radius, view and stealth levels, extra.
MapDynamicObject Sighted(int32_t kind, int8_t state, const CellPoint& cell, int64_t id)
{
    MapDynamicObject object(kind, state, cell, id);
    object.team = 2;
    object.radius = 2.5f;
    object.viewLevel = 3;
    object.stealthLevel = 4;
    object.extra = -2;
    return object;
}

MapDynamicObject Destructible()
{
    // The 300 hit points need two bytes: 300 is 0x012C, stored as 0x2C, 0x01 in the matching
    // record.
    MapDynamicObject object(5, 0, CellPoint(10, 11), 0x0000000112345678);
    object.hp = 300;
    return object;
}

struct RecordCase {
    Bytes bytes;
    MapDynamicObject expected;
};

// id 0x0000000112345678, low word first; radius 2.5 is 0x40200000.
const Bytes kId = { 0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x00 };
// In order: team 2, four bytes of radius, view level 3, stealth level 4, and extra as a signed
// byte, where 0xFE is -2.
const Bytes kSightedTail = { 0x02, 0x00, 0x00, 0x20, 0x40, 0x03, 0x04, 0xFE };

std::vector<RecordCase> RecordCases()
{
    // Each record starts with kind, state and two signed 16 bit coordinates, low byte first, so
    // 0xFF, 0xFF is -1. What follows depends on the kind: nothing for 0, the id for 1 and 2, id
    // and hit points for 5, id and the sighted tail for 3 and 4.
    return {
        { { 0x00, 0x02, 0x05, 0x00, 0xFF, 0xFF }, MapDynamicObject(0, 2, CellPoint(5, -1), 0) },
        { Concat({ { 0x01, 0x01, 0x03, 0x00, 0x04, 0x00 }, kId }),
            MapDynamicObject(1, 1, CellPoint(3, 4), 0x0000000112345678) },
        { Concat({ { 0x02, 0xFF, 0x03, 0x00, 0x04, 0x00 }, kId }),
            MapDynamicObject(2, -1, CellPoint(3, 4), 0x0000000112345678) },
        { Concat({ { 0x05, 0x00, 0x0A, 0x00, 0x0B, 0x00 }, kId, { 0x2C, 0x01 } }), Destructible() },
        { Concat({ { 0x03, 0x01, 0x02, 0x00, 0x03, 0x00 }, kId, kSightedTail }),
            Sighted(3, 1, CellPoint(2, 3), 0x0000000112345678) },
        { Concat({ { 0x04, 0x00, 0xFE, 0xFF, 0x03, 0x00 }, kId, kSightedTail }),
            Sighted(4, 0, CellPoint(-2, 3), 0x0000000112345678) },
    };
}

TEST(MapDynamicObject, ReportRecordsReadByKind)
{
    // The six byte head grows by 8 for the id, then by 2 for hit points or 8 for the sighted tail:
    // 6 + 8 + 2 = 16 and 6 + 8 + 8 = 22.
    const size_t sizes[] = { 6, 14, 14, 16, 22, 22 };
    std::vector<RecordCase> cases = RecordCases();
    for (size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].expected.kind);
        ASSERT_EQ(cases[index].bytes.size(), sizes[index]);
        // The extra byte behind the record reveals a read that goes too far: the position has to
        // stop right before it.
        IntrusivePtr<MemoryFile> stream = Stream(Concat({ cases[index].bytes, { 0x7F } }));
        stream->Seek(0, BaseFile::kSeekBegin);
        // The object starts with nines, so fields that a record lacks must be reset by Read. A
        // kind 0 record has no id, for example, and has to leave 0 there instead of 9.
        MapDynamicObject read(9, 9, CellPoint(9, 9), 9);
        read.hp = 9;
        EXPECT_TRUE(read.Read(*stream));
        EXPECT_EQ(stream->GetPosition(), static_cast<int32_t>(sizes[index]));
        ExpectSameFields(read, cases[index].expected);
    }
}

TEST(MapDynamicObject, ACutRecordIsNotRead)
{
    for (const RecordCase& test : RecordCases()) {
        SCOPED_TRACE(test.expected.kind);
        // Dropping the last byte cuts a different field for different kinds, such as the second
        // coordinate for 0, the id for 1 and 2 and the hit points for 5.
        IntrusivePtr<MemoryFile> stream = Stream(Bytes(test.bytes.begin(), test.bytes.end() - 1));
        stream->Seek(0, BaseFile::kSeekBegin);
        MapDynamicObject read;
        EXPECT_FALSE(read.Read(*stream));
    }
}

TEST(MapDynamicObject, EqualsComparesPlaceStateHitPointsRadiusAndExtraOnly)
{
    struct Case {
        const char* change;
        std::function<void(MapDynamicObject&)> apply;
        bool equal;
    };
    const Case cases[] = {
        { "team", [](MapDynamicObject& o) { o.team = 5; }, true },
        { "view level", [](MapDynamicObject& o) { o.viewLevel = 9; }, true },
        { "stealth level", [](MapDynamicObject& o) { o.stealthLevel = 9; }, true },
        { "kind", [](MapDynamicObject& o) { o.kind = 1; }, true },
        { "id", [](MapDynamicObject& o) { o.id = 8; }, true },
        { "cell", [](MapDynamicObject& o) { o.cell.y = 4; }, false },
        { "state", [](MapDynamicObject& o) { o.state = 0; }, false },
        { "hp", [](MapDynamicObject& o) { o.hp = 1; }, false },
        { "radius", [](MapDynamicObject& o) { o.radius = 2.0f; }, false },
        { "extra", [](MapDynamicObject& o) { o.extra = 0; }, false },
    };
    // Each change must differ from this base, or a row that expects inequality would compare equal
    // objects.
    const MapDynamicObject base = Sighted(4, 1, CellPoint(2, 3), 7);
    for (const Case& test : cases) {
        MapDynamicObject changed(base);
        test.apply(changed);
        EXPECT_EQ(changed.Equals(base), test.equal) << test.change;
    }
}

IntrusivePtr<MapDynamicObject> Reported(int32_t kind, int64_t id, uint8_t team, const CellPoint& cell, int8_t state = 1)
{
    auto object = MakeCounted<MapDynamicObject>(kind, state, cell, id);
    object->team = team;
    return object;
}

// A unit of the team that sees round its cell.
IntrusivePtr<MapDynamicObject> Eyes(int64_t id, uint8_t team, const CellPoint& cell, float radius, uint8_t viewLevel)
{
    IntrusivePtr<MapDynamicObject> object = Reported(4, id, team, cell);
    object->radius = radius;
    object->viewLevel = viewLevel;
    return object;
}

// Works on a copy because the report entry is used again by the callers; altering it in place
// would change earlier reports too.
IntrusivePtr<MapDynamicObject> Changed(const IntrusivePtr<MapDynamicObject>& object, int8_t state)
{
    auto copy = MakeCounted<MapDynamicObject>(*object);
    copy->state = state;
    return copy;
}

IntrusivePtr<MapDynamicObject> Moved(const IntrusivePtr<MapDynamicObject>& object, const CellPoint& cell)
{
    auto copy = MakeCounted<MapDynamicObject>(*object);
    copy->cell = cell;
    return copy;
}

class MapDynamicObjectManagerTest : public testing::Test {
protected:
    static constexpr uint8_t kTeam = 1;
    static constexpr uint8_t kOtherTeam = 2;

    MapDynamicObjectManagerTest() { Application::Instance(); }

    // Counts entries instead of looking one up, since FindById cannot show that an id is held
    // twice.
    size_t CountWithId(int64_t id) const
    {
        const MapDynamicObjectList& known = manager->GetObjects();
        auto hasId = [id](const IntrusivePtr<MapDynamicObject>& object) { return object->id == id; };
        return static_cast<size_t>(std::count_if(known.begin(), known.end(), hasId));
    }

    IntrusivePtr<Map> map = MakeCounted<Map>(12, 12);
    IntrusivePtr<MapDynamicObjectManager> manager = MakeCounted<MapDynamicObjectManager>(kTeam, map);
};

TEST_F(MapDynamicObjectManagerTest, StartsWithCopiesOfTheGeneratedObjectsAndRebuildsOnTheFirstUpdate)
{
    MapDynamicObjectList generated = { Reported(1, 0, 0, CellPoint(3, 3)), Reported(5, 0, 0, CellPoint(6, 6)) };
    auto fresh = MakeCounted<MapDynamicObjectManager>(kTeam, map, generated);
    ASSERT_EQ(fresh->GetObjects().size(), 2u);
    // The manager must hold its own objects, so that later updates do not alter the generated
    // list.
    EXPECT_NE(fresh->GetObjects()[0], generated[0]);
    EXPECT_EQ(fresh->GetObjects()[1]->cell, CellPoint(6, 6));
    EXPECT_TRUE(fresh->IsDirty());
    EXPECT_EQ(fresh->GetVisibility(), nullptr);

    // An empty report still rebuilds because the manager starts dirty. Until then there is no
    // visibility matrix at all.
    fresh->Update({});
    EXPECT_FALSE(fresh->IsDirty());
    ASSERT_NE(fresh->GetVisibility(), nullptr);
    EXPECT_EQ(fresh->GetVisibility()->GetWidth(), 12);

    EXPECT_FALSE(fresh->RemoveById(4));
    // Both generated objects have id 0. One is left afterwards, so the empty report dropped
    // neither of them and RemoveById takes out a single entry per call.
    EXPECT_TRUE(fresh->RemoveById(0));
    EXPECT_EQ(fresh->GetObjects().size(), 1u);
}

TEST_F(MapDynamicObjectManagerTest, RebuildMarksOnlyTheTeamsSeeingObjects)
{
    // A marker left from before must vanish, which shows that Rebuild replaces the markers instead
    // of adding to them.
    map->SetMarker(CellPoint(0, 0), -1.0f, 0);
    // Only this object gives sight. The next has too small a radius, the third has state -1 and
    // the fourth belongs to the other team.
    manager->AddCopy(*Eyes(1, kTeam, CellPoint(2, 2), 2.0f, 2));
    manager->AddCopy(*Eyes(2, kTeam, CellPoint(3, 3), 0.1f, 2));
    manager->AddCopy(*Changed(Eyes(3, kTeam, CellPoint(4, 4), 2.0f, 2), -1));
    manager->AddCopy(*Eyes(4, kOtherTeam, CellPoint(9, 9), 2.0f, 2));
    manager->Rebuild();
    ASSERT_EQ(map->GetMarkers().size(), 1u);
    EXPECT_EQ(map->GetMarkers()[0].cell, CellPoint(2, 2));
    EXPECT_EQ(map->GetMarkers()[0].level, 2);
    EXPECT_EQ(manager->GetVisibility()->At(3, 2), 2);
    EXPECT_EQ(manager->GetVisibility()->At(9, 9), 0);
}

TEST_F(MapDynamicObjectManagerTest, AStealthyForeignUnitNeedsAFriendSeeingDeepEnough)
{
    IntrusivePtr<MapDynamicObject> near = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 2);
    // Two cells from the near unit and so inside its radius of 3, but stealth level 3 is above the
    // view level of 2 there. The cell is seen while the unit on it is not.
    IntrusivePtr<MapDynamicObject> foreign = Reported(4, 9, kOtherTeam, CellPoint(4, 2));
    foreign->stealthLevel = 3;
    manager->Update({ near, foreign });
    EXPECT_EQ(manager->GetVisibility()->At(4, 2), 2);
    EXPECT_EQ(manager->FindById(9), nullptr);

    // This friend stands two cells from the foreign unit and sees at level 3, which equals the
    // stealth level and is enough.
    IntrusivePtr<MapDynamicObject> deep = Eyes(2, kTeam, CellPoint(4, 4), 3.0f, 3);
    manager->Update({ near, deep, foreign });
    ASSERT_NE(manager->FindById(9), nullptr);
    EXPECT_EQ(manager->FindById(9)->cell, CellPoint(4, 2));

    // At (10, 10) the foreign unit is outside both radii. The manager drops it instead of keeping
    // it at the last known cell.
    manager->Update({ near, deep, Moved(foreign, CellPoint(10, 10)) });
    EXPECT_EQ(manager->FindById(9), nullptr);
    EXPECT_EQ(manager->GetObjects().size(), 2u);
}

TEST_F(MapDynamicObjectManagerTest, ForeignChangesOutOfSightApplyToDestructiblesOnly)
{
    struct Case {
        const char* name;
        int32_t kind;
        bool watched;
        int8_t state;
        bool rebuilt;
    };
    // The state column is the state known after a report of state 2, and rebuilt tells whether
    // that report led to a new visibility matrix.
    const Case cases[] = {
        { "door out of sight", 1, false, 1, false },
        { "door in sight", 1, true, 2, true },
        { "destructible out of sight", 5, false, 2, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto watcher = MakeCounted<MapDynamicObjectManager>(kTeam, map);
        IntrusivePtr<MapDynamicObject> eyes = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 1);
        IntrusivePtr<MapDynamicObject> object = Reported(test.kind, 20, 0, CellPoint(3, 2));
        watcher->Update({ eyes, object });
        ASSERT_NE(watcher->FindById(20), nullptr);
        // The object has to be seen once to become known at all; only then do the eyes move away
        // to put it out of sight.
        if (!test.watched) {
            eyes = Moved(eyes, CellPoint(10, 10));
            watcher->Update({ eyes, object });
        }
        // Taken after the eyes have moved, so that a rebuild caused by the move is not counted. A
        // rebuild makes a new matrix, so comparing the pointers is enough to detect it.
        IntrusivePtr<Matrix<int32_t>> before = watcher->GetVisibility();

        watcher->Update({ eyes, Changed(object, 2) });
        ASSERT_NE(watcher->FindById(20), nullptr);
        EXPECT_EQ(watcher->FindById(20)->state, test.state);
        EXPECT_EQ(watcher->GetVisibility() != before, test.rebuilt);
    }
}

TEST_F(MapDynamicObjectManagerTest, OnlyVolatileForeignObjectsLeaveWhenOutOfSight)
{
    // Bag and box differ in name and id only. The rows for kind 2 below therefore show that the
    // manager looks up the map item behind the id and treats a bag as volatile.
    auto bag = MakeCounted<MapItem>(CellPoint(3, 2), MakeMapObject(MapItem::kBagName, 2, { { 0, 0, { { 0 } } } }));
    bag->id = 31;
    bag->SetState(0, 0);
    map->AddItem(bag, 0);
    auto box = MakeCounted<MapItem>(CellPoint(3, 2), MakeMapObject("box", 2, { { 0, 0, { { 0 } } } }));
    box->id = 32;
    box->SetState(0, 0);
    map->AddItem(box, 0);
    struct Case {
        int32_t kind;
        int64_t id;
        bool stays;
    };
    // Kinds 3 and 4 and the bag are forgotten once their cell is out of sight, even though the
    // report still lists them. The other kinds stay as last seen.
    const Case cases[] = { { 3, 30, false }, { 4, 30, false }, { 2, 31, false }, { 2, 32, true }, { 1, 30, true },
        { 5, 30, true }, { 0, 30, true } };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.kind << " " << test.id);
        auto watcher = MakeCounted<MapDynamicObjectManager>(kTeam, map);
        IntrusivePtr<MapDynamicObject> eyes = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 1);
        IntrusivePtr<MapDynamicObject> object = Reported(test.kind, test.id, kOtherTeam, CellPoint(3, 2));
        watcher->Update({ eyes, object });
        ASSERT_NE(watcher->FindById(test.id), nullptr);
        watcher->Update({ Moved(eyes, CellPoint(10, 10)), object });
        EXPECT_EQ(watcher->FindById(test.id) != nullptr, test.stays);
    }
}

TEST_F(MapDynamicObjectManagerTest, WithoutATeamEveryObjectIsOwnAndRevealsAtLevelThousand)
{
    // Team 0 belongs to no side. Stealth and distance then hide nothing, although the three
    // objects have three different teams.
    auto teamless = MakeCounted<MapDynamicObjectManager>(0, map);
    IntrusivePtr<MapDynamicObject> eyes = Eyes(1, 1, CellPoint(2, 2), 2.0f, 3);
    IntrusivePtr<MapDynamicObject> hidden = Reported(4, 2, 2, CellPoint(9, 9));
    hidden->stealthLevel = 5;
    IntrusivePtr<MapDynamicObject> trap = Reported(3, 3, 3, CellPoint(11, 11));
    teamless->Update({ eyes, hidden, trap });
    // The second, equal report checks that nothing is dropped once the objects are known and the
    // visibility has been built.
    teamless->Update({ eyes, hidden, trap });
    EXPECT_EQ(teamless->GetObjects().size(), 3u);
    // The eyes have view level 3, but without a team the fixed level 1000 is written instead. The
    // cell at (9, 9) stays 0, and the stealthy unit there is kept all the same.
    EXPECT_EQ(teamless->GetVisibility()->At(3, 3), 1000);
    EXPECT_EQ(teamless->GetVisibility()->At(9, 9), 0);

    IntrusivePtr<Matrix<int32_t>> before = teamless->GetVisibility();
    // Only the team differs, which Equals ignores. The entry counts as unchanged, so there is no
    // rebuild and the known object keeps team 2.
    IntrusivePtr<MapDynamicObject> otherTeam = MakeCounted<MapDynamicObject>(*hidden);
    otherTeam->team = 4;
    teamless->Update({ eyes, otherTeam, trap });
    EXPECT_EQ(teamless->GetVisibility(), before);
    EXPECT_EQ(teamless->FindById(2)->team, 2);
}

TEST_F(MapDynamicObjectManagerTest, AReportNamingOneIdTwiceEnds)
{
    IntrusivePtr<MapDynamicObject> eyes = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 1);
    IntrusivePtr<MapDynamicObject> closed = Reported(1, 30, 0, CellPoint(3, 2), 1);
    // The two entries for id 30 replace each other's state in turn. An update that repeated itself
    // until no entry changed anything would never finish on this report.
    MapDynamicObjectList report = { eyes, closed, Changed(closed, 2) };
    manager->Update(report);
    manager->Update(report);
    manager->Update(report);
    EXPECT_EQ(CountWithId(30), 1u);
    EXPECT_FALSE(manager->IsDirty());
}

// Copies the values out so that two matrices compare by content; the pointers would differ even
// for equal sight.
std::vector<int32_t> Cells(const Matrix<int32_t>& matrix)
{
    const int32_t* values = matrix.Data();
    return std::vector<int32_t>(values, values + matrix.GetWidth() * matrix.GetHeight());
}

TEST_F(MapDynamicObjectManagerTest, ALongReportNamingEveryIdTwiceSettlesLikeAShortOne)
{
    IntrusivePtr<MapDynamicObject> eyes = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 1);
    // The reference uses a map of its own, so its marker does not mix with those of the watched
    // maps.
    auto alone = MakeCounted<MapDynamicObjectManager>(kTeam, MakeCounted<Map>(12, 12));
    alone->Update({ eyes });
    const std::vector<int32_t> sight = Cells(*alone->GetVisibility());

    const size_t pairCounts[] = { 1, 500 };
    for (size_t pairs : pairCounts) {
        SCOPED_TRACE(pairs);
        auto watchedMap = MakeCounted<Map>(12, 12);
        auto watcher = MakeCounted<MapDynamicObjectManager>(kTeam, watchedMap);
        MapDynamicObjectList report = { eyes };
        for (size_t index = 0; index < pairs; ++index) {
            int32_t kind = index % 2 == 0 ? MapDynamicObject::kKindDoor : MapDynamicObject::kKindDestructible;
            int64_t id = 100 + static_cast<int64_t>(index);
            // The cells run from (3, 2) to (5, 2), at most 3 from the eyes, so the doors lie in
            // sight too and each pair really does conflict.
            CellPoint cell(3 + static_cast<int32_t>(index % 3), 2);
            IntrusivePtr<MapDynamicObject> first = Reported(kind, id, kOtherTeam, cell, 1);
            report.push_back(first);
            report.push_back(Changed(first, 2));
        }
        watcher->Update(report);
        watcher->Update(report);
        watcher->Update(report);

        // The eyes come first and the ids follow in report order, one entry for each pair: 2
        // objects for one pair, 501 for 500. The state is 2 because the later entry of a pair
        // wins.
        const MapDynamicObjectList& known = watcher->GetObjects();
        ASSERT_EQ(known.size(), pairs + 1);
        EXPECT_EQ(known[0]->id, 1);
        for (size_t index = 0; index < pairs; ++index) {
            EXPECT_EQ(known[index + 1]->id, 100 + static_cast<int64_t>(index));
            EXPECT_EQ(known[index + 1]->state, 2);
        }
        // Doors and destructibles give no sight, so the matrix has to equal that of the eyes
        // alone, however long the report is.
        EXPECT_EQ(Cells(*watcher->GetVisibility()), sight);
        ASSERT_EQ(watchedMap->GetMarkers().size(), 1u);
        EXPECT_EQ(watchedMap->GetMarkers()[0].cell, CellPoint(2, 2));
        EXPECT_FALSE(watcher->IsDirty());
    }
}

TEST_F(MapDynamicObjectManagerTest, AForeignEntryTakingAnOwnIdTakesItsSightAwayWhileAnotherIdFlips)
{
    IntrusivePtr<MapDynamicObject> near = Eyes(1, kTeam, CellPoint(2, 2), 3.0f, 1);
    IntrusivePtr<MapDynamicObject> far = Eyes(2, kTeam, CellPoint(9, 9), 3.0f, 1);
    // Carries the id of the far unit but stands one cell from the near one, so it is seen without
    // any help from the unit it replaces.
    IntrusivePtr<MapDynamicObject> usurper = Reported(1, 2, kOtherTeam, CellPoint(3, 2));
    IntrusivePtr<MapDynamicObject> flipping = Reported(1, 50, kOtherTeam, CellPoint(4, 2));
    // The far unit comes before the entry that takes its id, so the foreign door is what remains.
    // The flipping pair keeps the report from settling by itself while that happens.
    MapDynamicObjectList report = { near, far, usurper, flipping, Changed(flipping, 2) };
    manager->Update(report);
    manager->Update(report);

    // The sight must match the final entries. If the far unit's marker stayed, the team would
    // still see round (9, 9) through an object it no longer has.
    ASSERT_EQ(map->GetMarkers().size(), 1u);
    EXPECT_EQ(map->GetMarkers()[0].cell, CellPoint(2, 2));
    EXPECT_EQ(manager->GetVisibility()->At(9, 9), 0);
    EXPECT_EQ(manager->FindById(2)->kind, MapDynamicObject::kKindDoor);
    EXPECT_EQ(manager->FindById(50)->state, 2);
}

} // namespace
