/*
 * Tests the preset buttons of the storage screen, which save a unit's outfit and load it again,
 * offering to buy what is missing. The fixture delivers the shop's goods and a bonus over the
 * scripted peer, and ResetTeam rebuilds the team, money and storage for each case. A test writes a
 * preset straight into UserConfig or has the screen save one, then clicks a button and checks
 * hints, popups, sounds, containers and sent messages. Presets live in UserConfig and are not
 * touched by ResetTeam, so a test has to set those it depends on.
 */
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/ItemLists.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/OwnTeam.h"
#include "support/SoundCheck.h"
#include "support/StorageWire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace unit_storage_presets_test {

constexpr int64_t kOwnId = 700;
constexpr std::array<int64_t, 3> kUnitIds = { 7001, 7002, 7003 };
constexpr int64_t kRifle = 101;
constexpr int64_t kVest = 102;
constexpr int64_t kMedkit = 103;
constexpr int64_t kStoredLetter = 201;
constexpr int64_t kStoredAmmo = 202;

constexpr uint16_t kBinocularProto = 30001;
constexpr uint16_t kTrapProto = 60201;
constexpr uint16_t kSilencerKit = 50010;
constexpr uint16_t kOpticKit = 50011;
constexpr uint16_t kKnifeProto = 58901;
// The largest 32-bit price. Two of them come to 4294967294, which would wrap to -2 in 32 bits and
// then pass as affordable; the test with two knives expects no offer.
constexpr int32_t kHugePrice = INT32_MAX;
constexpr const char* kDone = UnitStorageScreen::kPresetDoneSound;
constexpr const char* kFailed = UnitStorageScreen::kPresetFailedSound;

// The member types matter: AssortmentWire streams them as they are, so they set the width of each
// field in the message.
struct Goods {
    uint16_t id;
    int32_t price;
    int8_t mark;
};

// What the shop sells: the silencer kit only to some (mark 1), the optic kit at no price.
const std::vector<Goods> kShop = { { kSecondRifleProto, 300, 0 }, { kBinocularProto, 200, 0 }, { kTrapProto, 50, 0 },
    { kSilencerKit, 100, 1 }, { kOpticKit, 0, 0 }, { kKnifeProto, kHugePrice, 2 } };

// Message 111 with the goods in its first section and an empty category tree.
Bytes AssortmentWire(const std::vector<Goods>& goods)
{
    Wire wire;
    wire << int32_t { 0 } << WireText("shop") << uint16_t { 1 } << static_cast<uint16_t>(goods.size());
    for (const Goods& entry : goods)
        wire << entry.id << entry.price << entry.mark;
    wire << uint16_t { 0 } << uint16_t { 0 } << WireText("root") << int32_t { 0 } << uint16_t { 0 } << uint16_t { 0 };
    return wire.Get();
}

// Message 125 with one bonus of the kind and percent that runs until the end time.
Bytes BonusWire(int8_t kind, uint16_t percent, int64_t endTime)
{
    Wire wire;
    // The first number is the count of bonuses. In the tests, kind 1 is the outfit discount, which
    // leaves the shop's prices alone, and kind 0 is the one that lowers them.
    wire << uint16_t { 1 } << kind << int8_t { -1 } << percent << endTime;
    return wire.Get();
}

using Glyphs = std::vector<std::array<float, 4>>;

// Fills just the first modification; 0 leaves the item unmodified, and any other value makes it a
// modified item, which the shop does not offer.
EquipPresetItem Remembered(uint16_t protoId, uint8_t modification = 0)
{
    EquipPresetItem item;
    item.protoId = protoId;
    item.modifications.ids[0] = modification;
    return item;
}

// The texture pieces of a text's glyphs, in building order: equal for equal texts wherever they stand.
void CollectGlyphs(const SceneNode& node, Glyphs& glyphs)
{
    const SpriteGeometry& g = node.GetGeometry();
    if (!node.GetTextureName().empty())
        glyphs.push_back({ g.textureX, g.textureY, g.width, g.height });
    // A node without attached children gives null here and ends the descent. Children that are not
    // scene nodes are passed over together with what hangs under them.
    if (IntrusivePtr<HierarchyNode::Attachment> attached = node.GetChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : attached->Nodes()) {
            if (auto* scene = dynamic_cast<SceneNode*>(child.Get()))
                CollectGlyphs(*scene, glyphs);
        }
    }
}

Glyphs GlyphsOf(const std::string& text)
{
    // Builds the expected text with the same text builder so that it can be compared with a
    // floating text on the screen. The colours given here do not matter, because CollectGlyphs
    // keeps only texture origin and size.
    auto node = MakeCounted<SceneNode>();
    EXPECT_TRUE(BuildTextBlock(text, node, 1, 0xFFFFFFFF, 0, 0xFF000000));
    Glyphs glyphs;
    CollectGlyphs(*node, glyphs);
    return glyphs;
}

// The storage screen of a level 5 player with three preset slots and 1000 coins, on a session whose peer sent the
// shop's assortment and bonuses first; the first unit carries a worn rifle and vest and a medkit, the storage a
// letter and ammunition.
class UnitStoragePresets : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        // The saving test reads this same file back, so the name has to match the one used there.
        UserConfig::Instance()->Load("Hero.cfg");
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        client->account.flags = AccountInfo::kFlagShopEnabled;
        ResetTeam(10);
        // An outfit discount does not price goods.
        ASSERT_TRUE(Deliver(111, AssortmentWire(kShop)));
        // Stays in force as a control: if it applied to goods, the rifle at 300 would be offered
        // for 150, and the expected totals would not match.
        ASSERT_TRUE(Deliver(125, BonusWire(1, 50, kBonusEnd)));
        for (const char* sound : { kDone, kFailed })
            KeepPlayingOnceStarted(sound);
    }

    void TearDown() override
    {
        LobbyScreenStage::TearDown();
        client->units = {};
        client->unitContainers = {};
        client->storage = nullptr;
    }

    // Gives each case the same start, apart from the arguments. The storage is filled with two
    // items, so a capacity of 10 leaves eight free places, 4 leaves two and 2 leaves none.
    void ResetTeam(int16_t storageCapacity, int32_t money = 1000, int16_t presetSlots = 3)
    {
        ScreenManager::Instance()->RemoveAll();
        // Runs the task manager between dropping the screens and replacing the team, so whatever
        // it runs in this update still finds the old team.
        Application::Instance()->GetTaskManager()->Update();
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        // Ability 0 holds the number of preset slots the player owns.
        client->ownPlayer->abilities->values = { { 0, presetSlots } };
        client->ownPlayer->counters[Player::kCounterCoins1] = money;
        client->storage = MakeCounted<GameContainer>(kOwnId, storageCapacity);
        // The letter goes in before the ammunition, so the ammunition is in cell 1 of the storage
        // grid, where the saving test clicks.
        client->storage->AddStuff(MakeItem(kStoredLetter, kLetterProto));
        client->storage->AddStuff(MakeItem(kStoredAmmo, kAmmoProto));
        UnitStorageScreen::Shared.kind = 0;
        UnitStorageScreen::Shared.page = 0;
        for (const char* sound : { kDone, kFailed })
            StopSound(sound);
    }

    IntrusivePtr<UnitStorageScreen> Open()
    {
        auto screen = MakeCounted<UnitStorageScreen>(0);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    // Buttons are numbered from 1 while Preset counts slots from 0: button 2 belongs to
    // Preset(unit, 1).
    static IntrusivePtr<GUIComponent> Button(const IntrusivePtr<UnitStorageScreen>& screen, int32_t number)
    {
        return screen->GetComponent("presetloadbtn" + std::to_string(number));
    }

    // Returns a reference into the configuration, so assigning to it changes the preset that the
    // screen reads.
    static EquipPreset& Preset(int32_t unit, int32_t slot)
    {
        return UserConfig::Instance()->presets.Get(static_cast<size_t>(unit), static_cast<size_t>(slot));
    }

    // The rifle, vest and medkit the first unit carries, worn as now, and the extra items.
    static void RememberOutfit(int32_t slot, const std::vector<EquipPresetItem>& extra)
    {
        EquipPreset& preset = Preset(0, slot);
        preset.items = { Remembered(kRifleProto), Remembered(kVestProto), Remembered(kMedkitProto) };
        preset.items.insert(preset.items.end(), extra.begin(), extra.end());
        // The slots are in the order of Unit::EquipSlots as the tests use it: vest, rifle, then an
        // empty one.
        preset.slotProtoIds = { kVestProto, kRifleProto, 0 };
    }

    void CtrlClick(const IntrusivePtr<GUIComponent>& button)
    {
        // A frame runs after the press so that the key counts as held when the click comes, and
        // another after the release so that later clicks are plain ones again.
        engine_events::PressKey(engine_events::Key::LeftCtrl);
        Frame();
        Click(button);
        engine_events::ReleaseKey(engine_events::Key::LeftCtrl);
        Frame();
    }

    // The floating texts shown since the roots were taken: their glyphs, and whether each stands at the point.
    std::vector<Glyphs> FloatingTextsSince(
        const std::set<const HierarchyNode*>& before, const Vector3& at) const
    {
        std::vector<Glyphs> texts;
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder()) {
            auto* scene = dynamic_cast<SceneNode*>(node.Get());
            // Keeps root nodes on layer 50 that were not there before. Everything that was in the
            // graph when the set was taken is left out, so the set must be taken after the screen
            // opens and before the click.
            if (!scene || scene->GetParent() || before.contains(scene) || scene->GetLayer() != 50)
                continue;
            // Compares x alone, within one unit; the height is left unchecked.
            EXPECT_NEAR(scene->GetWorldPosition().x, at.x, 1.0f);
            Glyphs glyphs;
            CollectGlyphs(*scene, glyphs);
            texts.push_back(glyphs);
        }
        return texts;
    }

    std::set<const HierarchyNode*> Roots() const
    {
        std::set<const HierarchyNode*> roots;
        // Takes in each node of the render order, not just the roots. The pointers serve as
        // identities for the comparison and are not followed.
        for (const IntrusivePtr<HierarchyNode>& node : graph->GetRenderOrder())
            roots.insert(node.Get());
        return roots;
    }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }

    // Twice the stage's wall clock time, so the bonuses are still running in all tests.
    static constexpr int64_t kBonusEnd = kWallClock * 2;
};

TEST_F(UnitStoragePresets, ButtonHintsFollowTheOwnedSlotsAndTheSelectedUnit)
{
    // The medkit is remembered twice so that the preset's text has to group equal items as " x 2",
    // which is checked below.
    Preset(0, 0).items = { Remembered(kRifleProto), Remembered(kMedkitProto), Remembered(kMedkitProto) };
    Preset(1, 0).items = { Remembered(kSecondRifleProto) };
    const std::string slot = Text("Screen.Inventory.memorizer_slot") + "\n";
    const std::string buy = slot + Text("Screen.Inventory.buyability");
    const struct {
        int16_t owned;
        std::array<bool, 3> visible;
    } cases[] = {
        { 1, { true, false, false } },
        { 3, { true, true, true } },
    };
    for (const auto& c : cases) {
        ResetTeam(10, 1000, c.owned);
        IntrusivePtr<UnitStorageScreen> screen = Open();
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_EQ(Button(screen, j)->IsOwnVisible(), c.visible[static_cast<size_t>(j - 1)]) << c.owned << j;
        const std::string firstUnit = UserConfig::Instance()->presets.GetText(0, 0);
        EXPECT_NE(firstUnit.find(" x 2"), std::string::npos);
        EXPECT_EQ(Button(screen, 1)->GetHint(), slot + firstUnit) << c.owned;
        // A hidden button still tells what it would take.
        EXPECT_EQ(Button(screen, 2)->GetHint(), c.owned >= 2 ? slot : buy) << c.owned;
        EXPECT_EQ(Button(screen, 3)->GetHint(), c.owned >= 3 ? slot : buy) << c.owned;
        // The hints belong to the selected unit: after the switch, button 1 must describe the
        // second unit's preset, with its different rifle.
        Click(screen->GetComponent("nextunitbutton"));
        EXPECT_EQ(Button(screen, 1)->GetHint(), slot + UserConfig::Instance()->presets.GetText(1, 0)) << c.owned;
    }
}

TEST_F(UnitStoragePresets, RightClickAndCtrlClickAskThenSaveTheOutfitWithItsUnsentMoves)
{
    enum class Gesture { RightClick, CtrlClick };
    for (Gesture gesture : { Gesture::RightClick, Gesture::CtrlClick }) {
        ResetTeam(10);
        // The first gesture saves into this slot. It is emptied again so that the check that
        // nothing is saved before the answer means something for the second gesture too.
        Preset(0, 1) = EquipPreset();
        IntrusivePtr<UnitStorageScreen> screen = Open();
        // The ammunition goes to the unit by a right click in the storage, not yet sent.
        RightClick(PointOf(screen->GetGrid(UnitStorageScreen::kTagStorage)->GetCells()[1]));
        // Confirms that the move has already happened on the client, since the saved outfit is
        // expected to include it.
        ASSERT_EQ(ContainerIds(client->unitContainers[0]), (std::vector<int64_t> { kRifle, kVest, kMedkit, kStoredAmmo }));

        if (gesture == Gesture::RightClick)
            RightClick(PointOf(Button(screen, 2)));
        else
            CtrlClick(Button(screen, 2));
        const int g = static_cast<int>(gesture);
        EXPECT_EQ(TopPopupText(), Text("Screen.Inventory.memorizer_popup")) << g;
        EXPECT_TRUE(Preset(0, 1).items.empty()) << "nothing is saved before the answer";
        AnswerYes();

        std::vector<uint16_t> saved;
        for (const EquipPresetItem& item : Preset(0, 1).items)
            saved.push_back(item.protoId);
        EXPECT_EQ(saved, (std::vector<uint16_t> { kRifleProto, kVestProto, kMedkitProto, kAmmoProto })) << g;
        EXPECT_EQ(Preset(0, 1).slotProtoIds, (std::array<int32_t, 3> { kVestProto, kRifleProto, 0 })) << g;
        EXPECT_TRUE(IsSoundPlaying(kDone)) << g;
        EXPECT_NE(folder.ReadFile("Hero.cfg").find(std::to_string(kAmmoProto)), std::string::npos) << g;
        EXPECT_EQ(Button(screen, 2)->GetHint(),
            Text("Screen.Inventory.memorizer_slot") + "\n" + UserConfig::Instance()->presets.GetText(0, 1));
        EXPECT_TRUE(screen->IsChanged()) << "the move is still to be sent";
        // The move is still unsent when the next ResetTeam removes this screen, and the check
        // after the loop requires that nothing goes out.
        screen->SetBattlePending(true);
    }
    ExpectNothingMoreSent();
}

TEST_F(UnitStoragePresets, LoadingTellsItsResultAndOffersWhatTheShopSells)
{
    // Together with the rifle, vest and medkit of RememberOutfit this makes ten items, more than
    // the unit holds.
    const std::vector<EquipPresetItem> seven(7, Remembered(kMedkitProto));
    // The results are 0 for all loaded, 1 for items missing, 2 for too many items and 3 for no
    // room in the storage. With 0 and 1 the outfit is changed; with 2 and 3 both containers stay
    // as they were. An offer needs result 1 and also depends on free places, shop terms and money:
    // with two free places, the goods at 300 and 200 make 500 and the third is left out.
    const struct {
        const char* what;
        std::vector<EquipPresetItem> extra;
        int16_t storageCapacity;
        int32_t money;
        int32_t result;
        std::vector<int64_t> inventory;
        // Goods entries and total of the offer; no offer without entries.
        int32_t entries;
        int64_t total;
    } cases[] = {
        { "everything owned", { Remembered(kAmmoProto) }, 10, 1000, 0, { kRifle, kVest, kMedkit, kStoredAmmo }, 0,
            0 },
        { "three sellable items missing, two free places", { Remembered(kSecondRifleProto),
            Remembered(kBinocularProto), Remembered(kTrapProto) }, 4, 1000, 1, { kRifle, kVest, kMedkit }, 2, 500 },
        { "only a modified item missing", { Remembered(kSecondRifleProto, 1) }, 10, 1000, 1,
            { kRifle, kVest, kMedkit }, 0, 0 },
        { "goods restricted or without a price", { Remembered(kSilencerKit), Remembered(kOpticKit) }, 10, 1000, 1,
            { kRifle, kVest, kMedkit }, 0, 0 },
        { "exactly the money", { Remembered(kSecondRifleProto) }, 10, 300, 1, { kRifle, kVest, kMedkit }, 1, 300 },
        { "a total above the money", { Remembered(kSecondRifleProto) }, 10, 299, 1, { kRifle, kVest, kMedkit }, 0,
            0 },
        { "a total past the 32-bit range", { Remembered(kKnifeProto), Remembered(kKnifeProto) }, 10, 1000, 1,
            { kRifle, kVest, kMedkit }, 0, 0 },
        { "more items than the unit holds", seven, 10, 1000, 2, { kRifle, kVest, kMedkit }, 0, 0 },
        { "no room in the storage for the unit's other items", {}, 2, 1000, 3, { kRifle, kVest, kMedkit }, 0, 0 },
    };
    for (const auto& c : cases) {
        ResetTeam(c.storageCapacity, c.money);
        RememberOutfit(0, c.extra);
        // A preset with none of the unit's three items would send all of them to the storage,
        // which has 2 of its 2 places taken.
        if (c.result == 3)
            Preset(0, 0).items = { Remembered(kSecondRifleProto) };
        IntrusivePtr<UnitStorageScreen> screen = Open();
        const std::set<const HierarchyNode*> before = Roots();
        const std::vector<int64_t> storage = ContainerIds(client->storage);
        Click(Button(screen, 1));

        const std::string key = "Screen.Inventory.memorizer_load" + std::to_string(c.result);
        const auto texts = FloatingTextsSince(before, Button(screen, 1)->GetWorldPosition());
        // Expects exactly one new text, so a second message or a different wording fails here.
        EXPECT_EQ(texts, std::vector<Glyphs>({ GlyphsOf(Text(key)) })) << c.what;
        EXPECT_EQ(IsSoundPlaying(kDone), c.result == 0) << c.what;
        EXPECT_EQ(IsSoundPlaying(kFailed), c.result != 0) << c.what;
        EXPECT_EQ(screen->IsChanged(), c.result <= 1) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), c.inventory) << c.what;
        if (c.result >= 2) {
            EXPECT_EQ(ContainerIds(client->storage), storage) << c.what;
        } else {
            EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, 0 })) << c.what;
        }
        // TopPopupText gives an empty string when no popup is open, so one comparison covers the
        // cases with and without an offer.
        const std::string offer = c.entries == 0
            ? std::string()
            : FormatText(Text("Screen.Shop.purchase"), { c.entries, c.total });
        EXPECT_EQ(TopPopupText(), offer) << c.what;
        if (c.entries != 0) {
            ASSERT_TRUE(screen->GetCart()) << c.what;
            EXPECT_EQ(static_cast<int32_t>(screen->GetCart()->stuff.size()), c.entries) << c.what;
        }
        screen->SetBattlePending(true);
    }
}

TEST_F(UnitStoragePresets, TheOfferTakesTheFirstMissingGoodsInListOrderAtTheStuffDiscount)
{
    // With 20 percent off, the trap falls from 50 to 40 and the rifle from 300 to 240, 280 in all.
    // Two places are free, so the binocular, last in the list, is left out even though the money
    // would cover it.
    ASSERT_TRUE(Deliver(125, BonusWire(0, 20, kBonusEnd)));
    ResetTeam(4);
    RememberOutfit(0, { Remembered(kTrapProto), Remembered(kSecondRifleProto), Remembered(kBinocularProto) });
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(Button(screen, 1));
    ASSERT_TRUE(screen->GetCart());
    EXPECT_EQ(screen->GetCart()->stuff, (ShopCart::Counts { { kSecondRifleProto, 1 }, { kTrapProto, 1 } }));
    EXPECT_EQ(TopPopupText(), FormatText(Text("Screen.Shop.purchase"), { 2, int64_t { 40 + 240 } }));
}

TEST_F(UnitStoragePresets, APurchaseSendsTheOutfitThenTheCartAndHoldsClicksUntilTheAnswer)
{
    const struct {
        const char* what;
        bool answered;
        int64_t waitMs;
    } cases[] = {
        { "the server's player record arrives", true, 0 },
        { "no answer: the hold ends after four seconds", false, UnitStorageScreen::kPurchaseClickLockMs },
    };
    for (const auto& c : cases) {
        ResetTeam(10);
        // Two of the same rifle make one entry with a count of 2, so the offer names 1 kind of
        // goods at a total of 600.
        RememberOutfit(0, { Remembered(kSecondRifleProto), Remembered(kSecondRifleProto) });
        IntrusivePtr<UnitStorageScreen> screen = Open();
        Click(Button(screen, 1));
        ASSERT_EQ(TopPopupText(), FormatText(Text("Screen.Shop.purchase"), { 1, int64_t { 600 } })) << c.what;
        AnswerYes();

        // The changed outfit must go out before the cart. Its expected content is built from the
        // client as it stands after the load.
        ExpectReceived(209, StorageChangeWire(*client));
        Wire cart;
        // One kind of goods, its id and the count 2. The unit ids and 39 zero entries, 13 for each
        // of the three units, follow; this purchase leaves them all at zero.
        cart << uint16_t { 1 } << kSecondRifleProto << uint16_t { 2 } << uint16_t { 0 };
        for (int64_t id : kUnitIds)
            cart << id;
        for (int slot = 0; slot < 3 * 13; ++slot)
            cart << uint16_t { 0 };
        ExpectReceived(113, cart.Get());
        ExpectNothingMoreSent();
        EXPECT_FALSE(screen->IsChanged()) << c.what;

        // A load would mark the outfit changed: the held clicks do nothing.
        ASSERT_GT(ClickBlockedUntil, CoreNow()) << c.what;
        Click(Button(screen, 1));
        EXPECT_FALSE(screen->IsChanged()) << c.what;
        EXPECT_EQ(TopPopupText(), "") << c.what;

        // In the answered case the wait is 0, so the message itself must release the clicks. In
        // the other case nothing arrives, and the hold has to run out after kPurchaseClickLockMs.
        if (c.answered) {
            ASSERT_TRUE(Deliver(105, Concat({ { 8 }, ContainerBytes(*client->unitContainers[0]) }))) << c.what;
        }
        Advance(c.waitMs);
        Frame();
        Click(Button(screen, 1));
        // The same load now works again. No rifles were delivered and the client's money is
        // unchanged, so it makes the same offer of 600.
        EXPECT_TRUE(screen->IsChanged()) << c.what;
        EXPECT_EQ(TopPopupText(), FormatText(Text("Screen.Shop.purchase"), { 1, int64_t { 600 } })) << c.what;
        screen->SetBattlePending(true);
    }
}

}
