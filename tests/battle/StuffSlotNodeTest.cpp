/*
 * Checks the scene node that shows an item in a slot, above all the ammunition icons and counts
 * that follow its first child. The tests pair an item with a container of stacks, build the node
 * with CreateStuffSlotNode and compare its children, in order, with the pieces expected. The
 * fixture loads the prototypes and starts the scene graph beforehand, and lends the shared
 * GameClient an own player for the length of a test.
 */
#include "battle/view/StuffSlotNode.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "media/SceneGraph.h"
#include "model/world/GameContainer.h"
#include "support/DataItems.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kSlotMeleeProto = 58901;
constexpr uint16_t kSlotLauncherProto = 59010;
constexpr uint16_t kSlotGrenadeProto = 49003;
constexpr uint16_t kSlotHeavyAmmoProto = 49001;
constexpr int32_t kSlotUnderBarrel = 2;

// What one child of a slot node is: an ammunition icon (scale and place) or a count text (its glyphs).
struct SlotPiece {
    bool icon;
    float scale { 0 };
    float x { 0 };
    float y { 0 };
    bool dark { false };
    size_t digits { 0 };
};

SlotPiece SlotIcon(float scale, float x, float y, bool dark = false)
{
    return { true, scale, x, y, dark, 0 };
}

// A count is compared by its number of glyphs alone, so 12 and 42 would look the same here; where
// the text ends is left to the second test.
SlotPiece SlotCount(size_t digits)
{
    return { false, 0, 0, 0, false, digits };
}

class StuffSlotNodes : public testing::Test {
protected:
    StuffSlotNodes()
    {
        Application::Instance();
        UseDataPrototypes(folder);
        StartSceneGraph(folder);
        GameClient::Instance()->ownPlayer = MakeCounted<Player>();
        GameClient::Instance()->ownPlayer->level = 10;
    }

    // GameClient is a shared instance that outlives the fixture, so the player is taken out again
    // and does not reach the next test.
    ~StuffSlotNodes() override { GameClient::Instance()->ownPlayer = nullptr; }

    static IntrusivePtr<GameContainer> Holding(const std::vector<std::pair<uint16_t, int16_t>>& stacks)
    {
        auto container = MakeCounted<GameContainer>(1, 1000);
        int64_t id = 100;
        for (const auto& [proto, count] : stacks) {
            // Ids run from 101, clear of the id 1 that the tests give to the weapon itself.
            IntrusivePtr<Stuff> item = MakeItem(++id, proto);
            item->count = count;
            container->AddStuff(item);
        }
        return container;
    }

    TempFolder folder;
};

TEST_F(StuffSlotNodes, WeaponsShowTheirAmmunitionAndItsCount)
{
    IntrusivePtr<Stuff> launcherRifle = MakeItem(1, kRifleProto);
    // Both under-barrel cases share this rifle. The upgrade entry holds a prototype id, not an
    // item id.
    launcherRifle->upgrades[kSlotUnderBarrel] = kSlotLauncherProto;
    const struct {
        const char* what;
        uint16_t proto;
        IntrusivePtr<Stuff> item;
        IntrusivePtr<GameContainer> container;
        bool made;
        std::vector<SlotPiece> extras;
    } cases[] = {
        { "armour", kVestProto, nullptr, Holding({ { kAmmoProto, 30 } }), false, {} },
        { "ammunition", kAmmoProto, nullptr, Holding({ { kAmmoProto, 30 } }), false, {} },
        { "medkit", kMedkitProto, nullptr, nullptr, false, {} },
        { "no supply list", kSlotMeleeProto, nullptr, Holding({ { kAmmoProto, 30 } }), true, {} },
        { "ammunition in two stacks", kRifleProto, nullptr,
            Holding({ { kSlotHeavyAmmoProto, 7 }, { kAmmoProto, 5 }, { kVestProto, 1 }, { kAmmoProto, 7 } }), true,
            { SlotCount(2), SlotIcon(0.5f, 50, 17) } },
        { "no ammunition", kRifleProto, nullptr, Holding({ { kSlotHeavyAmmoProto, 20 } }), true,
            { SlotIcon(0.5f, 50, 17, true) } },
        { "no container", kRifleProto, nullptr, nullptr, true, { SlotIcon(0.5f, 50, 17, true) } },
        { "under-barrel with grenades", 0, launcherRifle, Holding({ { kSlotGrenadeProto, 4 }, { kAmmoProto, 9 } }),
            true, { SlotCount(1), SlotIcon(0.5f, 50, 17), SlotCount(1), SlotIcon(0.4f, 20, 19) } },
        { "under-barrel without grenades", 0, launcherRifle, Holding({ { kAmmoProto, 9 } }), true,
            { SlotCount(1), SlotIcon(0.5f, 50, 17) } },
    };
    // In the two-stack case 5 and 7 rounds add up to 12, hence two glyphs, while the 7 heavy
    // rounds and the vest are passed over. A count comes before its icon among the children.
    // Without matching rounds the rifle keeps a dark icon and no count, but a launcher without
    // grenades adds nothing at all.
    for (const auto& c : cases) {
        IntrusivePtr<Stuff> item = c.item ? c.item : MakeItem(1, c.proto);
        IntrusivePtr<SceneNode> slot = CreateStuffSlotNode(item, c.container, nullptr);
        ASSERT_EQ(slot != nullptr, c.made) << c.what;
        if (!slot)
            continue;
        EXPECT_TRUE(slot->IsPixelSnap()) << c.what;
        const std::vector<IntrusivePtr<SceneNode>> children = Children(*slot);
        ASSERT_EQ(children.size(), 1 + c.extras.size()) << c.what;
        for (size_t i = 0; i < c.extras.size(); ++i) {
            const SlotPiece& expected = c.extras[i];
            // Child 0 belongs to no expected piece, so the comparison starts at child 1.
            const SceneNode& got = *children[i + 1];
            if (!expected.icon) {
                EXPECT_EQ(Children(got).size(), expected.digits) << c.what << " " << i;
                continue;
            }
            EXPECT_FLOAT_EQ(got.GetScale().x, expected.scale) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got.GetPosition().x, expected.x) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got.GetPosition().y, expected.y) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got.GetPosition().z, -1.0f) << c.what << " " << i;
            const std::vector<IntrusivePtr<SceneNode>> picture = Children(got);
            ASSERT_FALSE(picture.empty()) << c.what;
            // The icon's root and picture together are drawn in the dark colour, its alpha taken once.
            EXPECT_EQ(picture.front()->ColorAt(0.5f, 0.5f) == 0x60000000u, expected.dark) << c.what << " " << i;
        }
    }
}

TEST_F(StuffSlotNodes, CountsAreRightAndBottomAligned)
{
    IntrusivePtr<Stuff> rifle = MakeItem(1, kRifleProto);
    rifle->upgrades[kSlotUnderBarrel] = kSlotLauncherProto;
    IntrusivePtr<SceneNode> slot
        = CreateStuffSlotNode(rifle, Holding({ { kAmmoProto, 30 }, { kAmmoProto, 12 }, { kSlotGrenadeProto, 5 } }), nullptr);
    ASSERT_TRUE(slot);
    const std::vector<IntrusivePtr<SceneNode>> children = Children(*slot);
    ASSERT_EQ(children.size(), 5u);
    // Child 1 counts the rifle rounds, 30 + 12 = 42 with two glyphs, and child 3 the 5 grenades
    // with one. Children 2 and 4 are the icons.
    const struct {
        size_t child;
        size_t digits;
        float right;
    } counts[] = { { 1, 2, 64.0f }, { 3, 1, 34.0f } };
    for (const auto& count : counts) {
        const SceneNode& text = *children[count.child];
        EXPECT_EQ(Children(text).size(), count.digits);
        Vector2 low;
        Vector2 high;
        text.GetBounds(low, high, true, false);
        // The bounds are relative to the text node, so its position is added to find the edge. The
        // position alone would not do, because it shifts with the width of the number while the
        // right edge has to stay put.
        const Vector3 at = text.GetPosition();
        EXPECT_NEAR(at.x + high.x, count.right, 0.5f) << count.child;
        EXPECT_NEAR(at.y + high.y, 33.0f, 0.5f) << count.child;
        EXPECT_FLOAT_EQ(at.z, -2.0f);
    }
}

}
