/*
 * Builds the team picture of a PlayerOutfit and checks its node tree: a team node, a child per
 * unit, one figure in each, and the coloured layers under that figure. The faces are filled from
 * the defaults first. The same call is made before and after InstallBattleView, as the children
 * appear only once that has run.
 */
#include "battle/view/InstallBattleView.h"
#include "core/app/Application.h"
#include "model/lobby/PlayerTag.h"
#include "support/DataItems.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlayerOutfitTeamNode, ThreeUnitsSideBySideWithTheMiddleInFront)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    auto outfit = MakeCounted<PlayerOutfit>();
    for (PlayerOutfit::UnitLook& unit : outfit->units) {
        UnitFaceSet face;
        face.FixDefaults(true);
        for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot)
            unit.faceIds[slot] = static_cast<int16_t>(face.baseIds[slot]);
    }
    // Has to stay ahead of InstallBattleView, and relies on nothing earlier in the process having
    // installed the view.
    EXPECT_FALSE(outfit->CreateTeamNode(true, 0xFFFFFFFF)->HasChildren()) << "nothing draws a look yet";

    InstallBattleView();
    constexpr uint32_t kOffline = 0xFF606060;
    IntrusivePtr<SceneNode> team = outfit->CreateTeamNode(true, kOffline);
    const std::vector<IntrusivePtr<SceneNode>> units = Children(*team);
    ASSERT_EQ(units.size(), PlayerOutfit::kUnits);
    const Vector3 places[] = { Vector3(-35, 0, -1), Vector3(0, -12, -0.1f), Vector3(35, 0, -1) };
    for (size_t i = 0; i < units.size(); ++i) {
        ASSERT_TRUE(units[i]);
        EXPECT_EQ(units[i]->GetPosition(), places[i]) << i;
        const std::vector<IntrusivePtr<SceneNode>> figure = Children(*units[i]);
        ASSERT_EQ(figure.size(), 1u) << i;
        for (const IntrusivePtr<SceneNode>& layer : Children(*figure.front()))
            EXPECT_EQ(layer->GetGeometry().colors[0], kOffline) << i;
        // The colour loop passes without a single layer, so this makes sure it compared something.
        EXPECT_FALSE(Children(*figure.front()).empty()) << i;
    }
}

}
