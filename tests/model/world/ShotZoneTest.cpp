/*
 * Checks which candidates a shot hits, depending on the kind of weapon and a wall in its way. The
 * fixture writes four weapon definitions into a temporary folder, makes it the current directory
 * and puts up the wall. The tests then pass candidates through FilterShotZone, which shortens the
 * list in place and moves the aimed cell to where the shot ends. HasLineOfFire is checked on its
 * own with the same map and weapons.
 */
#include "support/MapObjectText.h"
#include "core/app/Application.h"
#include "model/world/Map.h"
#include "model/world/ShotTarget.h"
#include "model/world/ShotZone.h"
#include "support/DataItems.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// These ids have to match the ones in kWeapons, from which the items are built.
constexpr uint16_t kGrenade = 50001;
constexpr uint16_t kRifle = 50002;
constexpr uint16_t kSniper = 50003;
constexpr uint16_t kBeam = 50004;

constexpr const char* kWeapons = R"(<group>
<stuff><id>50001</id><weapontype>grenade</weapontype><splashradius>1.5</splashradius>
  <accuracy1>0.8</accuracy1><accuracy2>0.4</accuracy2><distance_min>4</distance_min></stuff>
<stuff><id>50002</id><weapontype>assaultrifle</weapontype><angle>1</angle></stuff>
<stuff><id>50003</id><weapontype>sniperrifle</weapontype><distance_min>1</distance_min></stuff>
<stuff><id>50004</id><weapontype>energy</weapontype></stuff>
</group>)";

using Kind = ShotTarget::EKind;

// A 10 x 10 map with a wall at (5, 5); the shooter stands at (1, 5) and aims at (8, 5) behind the wall.
class ShotZoneTest : public testing::Test {
protected:
    ShotZoneTest()
    {
        Application::Instance();
        m_folder.WriteFile("data/prototype/-stuff/50000-50999-assault.xml", kWeapons);
        // The definitions lie under the relative path data/, so the folder has to be the current
        // directory before a weapon is made.
        std::filesystem::current_path(m_folder.Path());
        SceneGraphStoringIn(m_folder);
        auto wall = MakeCounted<MapItem>(CellPoint(5, 5), MakeMapObject("wall", 0, { { 0, 0, { { 4 }, { 4 } } } }));
        wall->SetState(0, 0);
        map.AddItem(wall, 0);
    }

    std::vector<ShotTarget> Filter(uint16_t weapon, std::vector<ShotTarget> candidates)
    {
        // Set again on each call, because the filter overwrites it with the cell where the shot
        // ends. The candidates are a copy, so the shortened list is returned.
        target = CellPoint(8, 5);
        FilterShotZone(*MakeItem(1, weapon), shooter, &target, candidates, map, nullptr, nullptr);
        return candidates;
    }

    static std::vector<CellPoint> Cells(const std::vector<ShotTarget>& targets)
    {
        std::vector<CellPoint> cells;
        for (const ShotTarget& target : targets)
            cells.push_back(target.cell);
        return cells;
    }

    Map map { 10, 10 };
    CellPoint shooter { 1, 5 };
    CellPoint target;

private:
    TempFolder m_folder;
};

TEST_F(ShotZoneTest, AreaWeaponHitsRoundTheImpactBeforeTheWall)
{
    // The wall at (5, 5) stops the shot at (4, 5), and the splash radius of 1.5 is measured from
    // there. (4, 6) at distance 1 and (3, 4) at about 1.41 are hit; (6, 5) and (2, 5) are both 2
    // away and are not. Traps are hit like units.
    std::vector<ShotTarget> kept = Filter(kGrenade,
        { { Kind::kKindUnit, { 4, 6 } }, { Kind::kKindUnit, { 6, 5 } }, { Kind::kKindTrap, { 3, 4 } },
            { Kind::kKindUnit, { -1, 0 } }, { Kind::kKindMapObject, { 2, 5 } } });
    EXPECT_EQ(target, CellPoint(4, 5));
    EXPECT_EQ(Cells(kept), (std::vector<CellPoint> { { 4, 6 }, { 3, 4 } }));
    for (const ShotTarget& hit : kept) {
        // Nearer than the minimum distance: counted at the minimum.
        EXPECT_EQ(hit.distance, 4.0f);
        // At the minimum distance the first accuracy value applies in full.
        EXPECT_FLOAT_EQ(hit.hitChance, 0.8f);
    }
}

TEST_F(ShotZoneTest, SectorWeaponHitsUnitsAndObjectsInItsAngle)
{
    // (4, 6) is about 18 degrees off the line of fire and is hit, (3, 7) is 45 degrees off and is
    // not. The unit behind the wall and the one on the shooter's own cell drop out. A trap is hit
    // only on the cell where the shot ends, so the one at (3, 5) is left out although a unit there
    // is kept.
    std::vector<ShotTarget> kept = Filter(kRifle,
        { { Kind::kKindUnit, { 3, 5 } }, { Kind::kKindUnit, { 3, 7 } }, { Kind::kKindUnit, { 4, 6 } },
            { Kind::kKindMapObject, { 2, 5 } }, { Kind::kKindTrap, { 3, 5 } }, { Kind::kKindTrap, { 4, 5 } },
            { Kind::kKindUnit, { 6, 5 } }, { Kind::kKindUnit, { 1, 5 } } });
    EXPECT_EQ(target, CellPoint(4, 5));
    EXPECT_EQ(Cells(kept), (std::vector<CellPoint> { { 3, 5 }, { 4, 6 }, { 2, 5 }, { 4, 5 } }));
    // Distances run from the shooter: 3 columns and 1 row give the root of 10.
    EXPECT_FLOAT_EQ(kept[1].distance, std::sqrt(10.0f));
}

TEST_F(ShotZoneTest, DirectWeaponHitsTheTargetCellOnly)
{
    // The unit at (3, 5) stands in the line but is passed over, and the one at (8, 5) is behind
    // the wall. Only the cell where the shot ends counts.
    std::vector<ShotTarget> kept = Filter(kSniper,
        { { Kind::kKindUnit, { 3, 5 } }, { Kind::kKindUnit, { 4, 5 } }, { Kind::kKindUnit, { 8, 5 } } });
    EXPECT_EQ(Cells(kept), (std::vector<CellPoint> { { 4, 5 } }));
    EXPECT_EQ(kept[0].distance, 3.0f);

    // An energy beam passes a wall of level 4.
    kept = Filter(kBeam, { { Kind::kKindUnit, { 4, 5 } }, { Kind::kKindUnit, { 8, 5 } } });
    EXPECT_EQ(target, CellPoint(8, 5));
    EXPECT_EQ(Cells(kept), (std::vector<CellPoint> { { 8, 5 } }));
}

TEST_F(ShotZoneTest, LineOfFire)
{
    CellPoint blocking;
    EXPECT_FALSE(HasLineOfFire(*MakeItem(1, kSniper), shooter, CellPoint(8, 5), map, &blocking));
    // The wall cell itself is reported here, whereas the filter moves its target to the cell
    // before it.
    EXPECT_EQ(blocking, CellPoint(5, 5));
    EXPECT_TRUE(HasLineOfFire(*MakeItem(1, kSniper), shooter, CellPoint(4, 5), map, nullptr));
    // A grenade has a line of fire across the wall, even though the filter above ends its flight
    // at (4, 5).
    EXPECT_TRUE(HasLineOfFire(*MakeItem(1, kGrenade), shooter, CellPoint(8, 5), map, nullptr));
    EXPECT_TRUE(HasLineOfFire(*MakeItem(1, kBeam), shooter, CellPoint(8, 5), map, nullptr));
}

}
