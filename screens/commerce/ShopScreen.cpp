/*
 * Runs the shop: pages, categories, units, preview, cart and checkout. The constructor builds the
 * components once; after that a click stores a choice in the tables by page and category, and
 * RefreshCategories and RefreshItemList redraw from them. Each list refresh begins with
 * UpdateSelection, which totals the cart and sets the buttons that ChangeCart then serves. The hot
 * page is an extra page whose category is a part number, so GetEffectivePage is what prices, grids
 * and cart go by. SubmitCart sends the cart and asks to leave the shop.
 */
#include "screens/commerce/ShopScreen.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/RequestSupport.h"
#include "core/app/ShellOpen.h"
#include "core/util/FileTime.h"
#include "core/util/WebAddress.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PanelFrame.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "media/SceneGraph.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/Unit.h"
#include "rules/Ability.h"
#include "rules/AwardKind.h"
#include "rules/PrototypeRepository.h"
#include "rules/Stuff.h"
#include "rules/StuffProto.h"
#include "rules/UnitFaceRepository.h"
#include "screens/RechargePage.h"
#include "screens/lobby/CheckOutScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "sound/SoundRepository.h"

#include <cmath>

namespace {

constexpr const char* kBigTab = "/-gui/component/tabsheet-big-create.xml";
constexpr const char* kBigTabDisabled = "/-gui/component/tabsheet-big-disable.xml";
constexpr const char* kBigTabMouseIn = "/-gui/component/tabsheet-big-mousein.xml";
constexpr const char* kTab = "/-gui/component/tabsheet-create.xml";
constexpr const char* kTabSelected = "/-gui/component/tabsheet-selected.xml";
constexpr const char* kTabHighlighted = "/-gui/component/tabsheet-highlighted.xml";
constexpr const char* kSmallButton = "/-gui/component/btn-small-create.xml";
constexpr const char* kSmallButtonMouseIn = "/-gui/component/btn-small-mousein.xml";
constexpr const char* kSmallButtonDisabled = "/-gui/component/btn-small-disable-tab.xml";
constexpr const char* kFrameSample = "/-gui/component/frametemplate1.xml";
constexpr const char* kShopTabSound = "/sound/tabsheet_changed.ogg";
constexpr const char* kMouseOverSound = "/sound/mouseover.ogg";
constexpr const char* kSwitchUnitSound = "/sound/switchweapon.ogg";
constexpr const char* kReferralPath = "/guide/referrer/";
constexpr const char* kHotTabCaption = "#{p_hot}";
constexpr const char* kOutfitSeparator = "\n#[*0]";

constexpr uint32_t kTabCaptionColor = 0xFFFFFFFF;
constexpr uint32_t kTabShadowColor = 0xFF000000;
constexpr int32_t kTabShadowType = 0;
constexpr float kTabDepth = -0.5f;
// The steps are wider than the buttons by a gap of 6: 168 to 162 here, 54 to 48 for the categories
// and 34 to 28 for the sub-categories.
constexpr float kBigTabStep = 168.0f;
constexpr float kBigTabLeft = 52.0f;
constexpr int32_t kBigTabWidth = 162;
constexpr int32_t kBigTabHeight = 48;
constexpr float kHotTabX = -59.0f;
constexpr int32_t kHotTabSize = 54;
constexpr float kCategoryStep = 54.0f;
constexpr int32_t kCategorySize = 48;
constexpr float kCategoryLineY = 20.0f;
constexpr float kCategoryLineShift = 27.0f;
constexpr float kSubCategoryStep = 34.0f;
constexpr int32_t kSubCategoryWidth = 28;
constexpr int32_t kSubCategoryHeight = 23;
constexpr int32_t kFramePanelType = 0;

constexpr float kGoodsCellWidth = 130.0f;
// By part: rows of goods are 65 high, those of looks and abilities 78, so the same window holds
// fewer of the latter.
constexpr std::array<float, ShopAssortment::kPartCount> kRowHeights { 65.0f, 78.0f, 78.0f };
constexpr float kGridSideMargin = 340.0f;
constexpr float kGridTopMargin = 190.0f;
constexpr float kGridLeft = 20.0f;
constexpr float kGridTop = 191.0f;
constexpr float kFrameGrowX = 4.0f;
constexpr float kFrameShrinkY = 4.0f;
constexpr uint32_t kFrameFill = 0x77000044;
constexpr float kFrameFillExtraHeight = 14.0f;
constexpr float kGridDepth = -50.0f;

const Vector3 kPreviewPosition(0.0f, 25.0f, -1.0f);
const Vector3 kUnitSelectorRise(0.0f, 0.0f, 2.0f);
constexpr int32_t kFirstPoseDirection = 7;
constexpr int32_t kStorageCapacityOfCopy = 16000;
constexpr int32_t kMaleGender = 1;
constexpr int32_t kFemaleGender = 2;
// A factor this close to 1 counts as the full price, so that float rounding does not bring up a
// discount label.
constexpr float kNoDiscountFrom = 0.999f;

const GameClient& ShopClient()
{
    return *GameClient::Instance();
}

const Player* OwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

// What a component turns into on an event: the template's look and, if a path is given, a sound.
IntrusivePtr<EventData> Look(const char* path, const char* sound = nullptr)
{
    IntrusivePtr<Sound> played = sound ? SoundRepository::Instance()->GetSound(sound) : nullptr;
    return MakeCounted<EventData>(played, nullptr, NodeTemplateCache::Instance()->CreateNode(path));
}

void PlaySound(const char* path)
{
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->Play();
}

void ShowIfPresent(const IntrusivePtr<GUIComponent>& component, bool shown)
{
    if (component)
        component->SetVisible(shown);
}

}

// The order of the steps matters, because later ones read what earlier ones stored. If the layout
// fails to load, the cart exists but there are no tabs or grids.
ShopScreen::ShopScreen()
{
    name = ScreenNames[kShopScreen];
    for (auto& pose : m_poses)
        pose = { kFirstPoseDirection, 0 };
    CreateCart();
    if (!Load(kLayoutPath))
        return;
    CountOwnedItems();
    if (const Player* player = OwnPlayer()) {
        m_playerLevel = player->level;
        m_moderator = (player->flags & Player::kFlagTopModerator) != 0;
    }
    // A negative page, as ResetSharedState leaves it, means there is no earlier choice to return
    // to. Otherwise the stored page and categories are kept and shown again.
    if (selectedPage < 0) {
        selectedPage = kHotPage;
        selectedCategory.fill(0);
        for (auto& row : selectedSubCategory)
            row.fill(0);
    }
    // No stored category equals -1 here, so the first list shown for a page starts at the top with
    // nothing selected.
    m_shownCategory.fill(-1);
    for (auto& row : m_shownSubCategory)
        row.fill(-1);
    BindComponents();
    BuildPageTabs();
    // Needs the hot parts that BuildPageTabs has just stored, and may move selectedPage off the
    // hot page before anything is listed.
    SelectHotSource();
    BuildHotTab();
    BuildCategoryTabs();
    BuildUnitIcons();
    BuildGrids();
    LoadFavourites();
    // Has to follow BuildGrids, since it refreshes the list, and come before SelectPage, which
    // needs the price factors and the unlocks to decide what is listed.
    UpdateDiscounts();
    // The first choice of a unit makes no sound, as m_unitChosen is still false.
    SelectUnit(0);
    SelectPage(selectedPage);
}

ShopScreen::~ShopScreen() = default;

void ShopScreen::ResetSharedState()
{
    selectedPage = -1;
    selectedCategory.fill(0);
    for (auto& row : selectedSubCategory)
        row.fill(0);
}

// Pours the storage and the units' containers into one temporary container and adds one to a
// prototype's count for each item found there. The counts are taken once, when the screen opens.
void ShopScreen::CountOwnedItems()
{
    const GameClient& client = ShopClient();
    // One copy of every item the player owns, as in a single container.
    GameContainer owned(0, kStorageCapacityOfCopy);
    auto copy = [&owned](const IntrusivePtr<GameContainer>& container) {
        // The container is tested in the loop's condition, so a missing one adds nothing.
        for (int32_t position = 0; container && position < container->GetCount(); ++position)
            owned.AddStuff(container->GetAt(position));
    };
    copy(client.storage);
    for (const IntrusivePtr<GameContainer>& container : client.unitContainers)
        copy(container);
    for (int32_t position = 0; position < owned.GetCount(); ++position) {
        if (IntrusivePtr<Stuff> item = owned.GetAt(position))
            ++m_ownedCounts[item->protoId];
    }
}

// Starts an empty cart that knows what each unit has on. A place without a unit gets the id 0.
void ShopScreen::CreateCart()
{
    const GameClient& client = ShopClient();
    std::array<int64_t, kUnitCount> unitIds {};
    for (size_t slot = 0; slot < unitIds.size(); ++slot)
        unitIds[slot] = client.units[slot] ? client.units[slot]->unitId : 0;
    // Three ids are passed by hand, so kUnitCount has to stay at 3 unless the cart changes too.
    cart = MakeCounted<ShopCart>(unitIds[0], unitIds[1], unitIds[2]);
    for (size_t unit = 0; unit < unitIds.size(); ++unit) {
        if (!client.units[unit])
            continue;
        // The looks on the unit are the base that chosen ones are compared with: a look counts as
        // bought when the chosen one differs from this.
        for (int32_t slot = 0; slot < ShopCart::kSlotCount; ++slot)
            cart->current[unit][static_cast<size_t>(slot)] = client.units[unit]->face.GetElement(slot);
    }
}

// Connects the layout's named components. Those kept in members may be null, so their users test
// them first.
void ShopScreen::BindComponents()
{
    m_unitSelector = GetComponent("unitselector");
    m_cashLabel = GetComponent("cashvalue");
    m_inCartLabel = GetComponent("incart");
    m_referralLabel = GetComponent("refinfo");
    if (m_referralLabel)
        m_referralLabel->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnRefInfoClicked(); });
    m_discountLabel = GetComponent("discountinfo");
    SetHandler("exitbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnExitClicked(); });
    SetHandler("rechargebutton", GUIComponent::kClick, OpenRechargePage);
    SetHandler("freecashbutton", GUIComponent::kClick, OpenFreeCashPage);
    m_addButton = GetComponent("addbutton");
    m_removeButton = GetComponent("delbutton");
    m_checkoutButton = GetComponent("checkoutbutton");
    // Both events lead to the same handler, so holding a button down goes on adding or removing
    // pieces.
    for (int32_t event : { GUIComponent::kClick, GUIComponent::kHoldRepeat }) {
        SetHandler("addbutton", event, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnAddClicked(); });
        SetHandler("delbutton", event, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnRemoveClicked(); });
    }
    SetHandler("checkoutbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnCheckoutClicked(); });
    m_messageLabel = GetComponent("message");
    if (m_messageLabel && ShopClient().shopAssortment)
        m_messageLabel->SetCaption(ShopClient().shopAssortment->name);
}

// Builds a tab whose tag carries its index, which the click handlers read back.
IntrusivePtr<GUIComponent> ShopScreen::MakeTab(
    GUIComponent& parent, bool big, const Vector3& position, int32_t width, int32_t height, int32_t tag)
{
    const char* normal = big ? kBigTab : kTab;
    IntrusivePtr<GUIComponent> tab = GUIComponent::ConstructChild(
        parent, NodeTemplateCache::Instance()->Spawn(normal, 0), GUIComponent::kTypeButton);
    tab->BindEvent(GUIComponent::kMouseIn, Look(big ? kBigTabMouseIn : kTabHighlighted, kMouseOverSound));
    tab->BindEvent(GUIComponent::kMouseOut, Look(normal));
    tab->BindEvent(GUIComponent::kOnEnable, Look(normal));
    // A small tab takes the selected look when it is disabled: the chosen tab is the one that
    // SelectPage or RefreshCategories disables, which also stops it from being clicked again.
    tab->BindEvent(GUIComponent::kOnDisable, Look(big ? kBigTabDisabled : kTabSelected));
    tab->BindEvent(GUIComponent::kClick, Look(normal, kShopTabSound));
    tab->SetPositionVec(position);
    tab->SetWidth(width);
    tab->SetHeight(height);
    tab->SetTag(tag);
    tab->SetForceHint(true);
    tab->SetCaptionColor(kTabCaptionColor, false);
    tab->SetCaptionShadow(kTabShadowType, kTabShadowColor, false);
    return tab;
}

// Builds the three part tabs and collects the hot goods of each part. The hot parts are built even
// if the layout has no place for tabs, since the hot page lists from them.
void ShopScreen::BuildPageTabs()
{
    IntrusivePtr<GUIComponent> root = GetComponent("pageroot");
    const IntrusivePtr<ShopAssortment>& assortment = ShopClient().shopAssortment;
    for (int32_t page = 0; page < kPartCount; ++page) {
        const auto index = static_cast<size_t>(page);
        if (root) {
            // Tabs stand in a row from the left: page 2 lands at 2 * 168 + 52 = 388.
            IntrusivePtr<GUIComponent> tab = MakeTab(*root, true,
                Vector3(static_cast<float>(page) * kBigTabStep + kBigTabLeft, 0, kTabDepth), kBigTabWidth,
                kBigTabHeight, page);
            tab->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                    SelectPage(static_cast<int32_t>(clicked->GetTag()));
                });
            IntrusivePtr<ShopPart> part = assortment ? assortment->parts[index] : nullptr;
            if (part && part->root) {
                const std::string hint = part->root->GetHint();
                // The caption joins the group's name with its hint, and the hint is shown alone on
                // hovering.
                tab->SetCaption(part->root->name + " " + hint);
                tab->SetHint(hint);
            }
            m_pageTabs[index] = tab;
        }
        m_hotParts[index] = assortment ? assortment->BuildHotPart(index) : nullptr;
    }
}

// Makes sure the hot page points to a part that has hot goods.
void ShopScreen::SelectHotSource()
{
    auto hasHotGoods = [this](int32_t part) {
        const IntrusivePtr<ShopPart>& hot = m_hotParts[static_cast<size_t>(part)];
        return hot && !hot->items.empty();
    };
    // A reference into the stored choices, so the part found below becomes the hot page's
    // category. A stored part that still has hot goods is kept.
    int32_t& source = selectedCategory[kHotPage];
    if (source >= 0 && source < kPartCount && hasHotGoods(source))
        return;
    for (int32_t part = 0; part < kPartCount; ++part) {
        if (hasHotGoods(part)) {
            source = part;
            return;
        }
    }
    // With no hot goods at all the shop opens on the first part instead; a page other than the hot
    // one is left as it was.
    if (selectedPage == kHotPage)
        selectedPage = 0;
}

void ShopScreen::BuildHotTab()
{
    IntrusivePtr<GUIComponent> root = GetComponent("pageroot");
    if (!root)
        return;
    // The tag is the hot page's number, so the handler works just like those of the part tabs.
    IntrusivePtr<GUIComponent> tab =
        MakeTab(*root, false, Vector3(kHotTabX, 0, kTabDepth), kHotTabSize, kHotTabSize, kHotPage);
    tab->SetHandler(GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            SelectPage(static_cast<int32_t>(clicked->GetTag()));
        });
    tab->SetCaption(kHotTabCaption);
    tab->SetHint(Text("Screen.Shop.hotpage"));
    m_pageTabs[kHotPage] = tab;
}

// Creates the tabs and buttons once, hidden and without captions. RefreshCategories and
// RefreshSubCategories fill and show as many as the page needs.
void ShopScreen::BuildCategoryTabs()
{
    if (IntrusivePtr<GUIComponent> root = GetComponent("categoryroot")) {
        for (int32_t i = 0; i < kCategoryCount; ++i) {
            IntrusivePtr<GUIComponent> tab = MakeTab(
                *root, false, Vector3(kCategoryStep * static_cast<float>(i), 0, kTabDepth), kCategorySize,
                kCategorySize, i);
            tab->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                    SelectCategory(static_cast<int32_t>(clicked->GetTag()));
                });
            tab->SetVisible(false);
            m_categoryTabs[static_cast<size_t>(i)] = tab;
        }
    }
    if (IntrusivePtr<GUIComponent> root = GetComponent("subcategoryroot")) {
        for (int32_t j = 0; j < kSubCategoryCount; ++j) {
            IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
                *root, NodeTemplateCache::Instance()->Spawn(kSmallButton, 0), GUIComponent::kTypeButton);
            button->BindEvent(GUIComponent::kMouseIn, Look(kSmallButtonMouseIn, kMouseOverSound));
            button->BindEvent(GUIComponent::kMouseOut, Look(kSmallButton));
            button->BindEvent(GUIComponent::kOnEnable, Look(kSmallButton));
            button->BindEvent(GUIComponent::kOnDisable, Look(kSmallButtonDisabled));
            button->SetPositionVec(Vector3(kSubCategoryStep * static_cast<float>(j), 0, kTabDepth));
            button->SetWidth(kSubCategoryWidth);
            button->SetHeight(kSubCategoryHeight);
            button->SetTag(j);
            button->SetForceHint(true);
            button->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                    SelectSubCategory(static_cast<int32_t>(clicked->GetTag()));
                });
            button->SetVisible(false);
            m_subCategoryButtons[static_cast<size_t>(j)] = button;
        }
    }
    m_categoryLine = GetComponent("categoryline");
    m_resetLookButton = GetComponent("refreshfacebutton");
    if (m_resetLookButton)
        m_resetLookButton->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ResetPreview(); });
    for (const char* rotate : { "rotateleftbtn", "rotaterightbtn" }) {
        SetHandler(rotate, GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) {
            // The sign of the button's tag gives the direction, so one handler serves both
            // buttons.
            RotatePreview(button->GetTag() > 0);
        });
    }
}

// Works out each unit's bonuses and, where the layout has an icon for it, hangs a figure of the
// unit on that icon.
void ShopScreen::BuildUnitIcons()
{
    const GameClient& client = ShopClient();
    const Player* player = OwnPlayer();
    const bool male = player && (player->flags & Player::kFlagMale) != 0;
    const int64_t serverNow = SessionState::Instance()->GetServerTime();
    for (int32_t unit = 0; unit < kUnitCount; ++unit) {
        const auto index = static_cast<size_t>(unit);
        const std::string number = std::to_string(unit + 1);
        m_usabilityLabels[index] = GetComponent("stuffstatus" + number);
        m_previewWeapons[index] = 0;
        m_previewArmours[index] = 0;
        m_previewOverrides[index].fill(0);
        const IntrusivePtr<Unit>& member = client.units[index];
        // Done before the icon is looked for: purchase checks and labels need the bonuses even if
        // the icon is missing.
        if (member)
            member->stats->ComputeBonus(m_unitBonuses[index], m_playerLevel);
        IntrusivePtr<GUIComponent> icon = GetComponent("icon" + number);
        m_unitIcons[index] = icon;
        if (!icon)
            continue;
        icon->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            SelectUnit(static_cast<int32_t>(clicked->GetTag()));
        });
        if (!member)
            continue;
        std::string hint = member->BuildHint(m_playerLevel, true);
        const std::string outfit = member->face.GetOutfitInfoText(serverNow);
        // The separator is added just when there is text to follow it, so the hint does not end in
        // a blank line.
        if (!outfit.empty())
            hint += kOutfitSeparator + outfit;
        icon->SetHint(hint);
        IntrusivePtr<SceneNode> iconNode = icon->GetNode();
        if (!iconNode)
            continue;
        // The node stays for the life of the icon; RebuildPreview draws new figures into this same
        // node. A unit without an icon node has none, and its preview is then skipped.
        auto preview = MakeCounted<SceneNode>();
        preview->SetPositionVec(kPreviewPosition, false);
        iconNode->Attach(preview);
        // Set after attaching, so that the figure goes on the same layer as its icon.
        preview->SetLayer(iconNode->GetLayer(), true);
        auto faces = MakeCounted<UnitFaceManager>(member->face, male);
        faces->SetTargetNode(preview);
        faces->SetPose(m_poses[index][0], m_poses[index][1]);
        faces->Update(true);
        m_previewNodes[index] = preview;
        m_faceManagers[index] = faces;
    }
}

// Makes one frame with a grid for each part, sized to the screen. They take the same place, and
// RefreshItemList shows one at a time.
void ShopScreen::BuildGrids()
{
    IntrusivePtr<GUIComponent> root = GetRootComponent();
    if (!root)
        return;
    const float width = ScreenWidth;
    const float height = ScreenHeight;
    // Whole columns that fit: a width of 1024 gives (1024 - 340) / 130 = 5.26, so 5 columns, and
    // half the frame is 5 * 130 / 2 + 4 = 329.
    const auto columns = static_cast<int32_t>(std::floor((width - kGridSideMargin) / kGoodsCellWidth));
    const float halfWidth = static_cast<float>(columns) * kGoodsCellWidth / 2 + kFrameGrowX;
    for (int32_t kind = 0; kind < kPartCount; ++kind) {
        const auto index = static_cast<size_t>(kind);
        const float rowHeight = kRowHeights[index];
        // At a height of 768 there are 578 / 65 = 8.9, so 8 rows of goods, but 578 / 78 = 7.4, so
        // 7 rows of looks or abilities.
        const auto rows = static_cast<int32_t>(std::floor((height - kGridTopMargin) / rowHeight));
        const float halfHeight = static_cast<float>(rows) * rowHeight / 2 - kFrameShrinkY;
        auto frameNode = MakeCounted<SceneNode>();
        if (IntrusivePtr<SceneNode> sample = NodeTemplateCache::Instance()->Spawn(kFrameSample, 0))
            BuildPanelFrame(sample, kFrameFill, 0, kFrameFillExtraHeight, *frameNode, -halfWidth, -halfHeight,
                halfWidth, halfHeight);
        IntrusivePtr<GUIComponent> frame = GUIComponent::ConstructChild(*root, frameNode, kFramePanelType);
        frame->SetCursor(0);
        // The position is the frame's middle, counted from the middle of the screen. Adding half
        // the frame and taking off half the screen puts its left edge at kGridLeft: with the
        // numbers above, 20 + 329 - 512 = -163.
        frame->SetPosition(kGridLeft + halfWidth - width / 2, kGridTop + halfHeight - height / 2, 0);
        auto grid = MakeCounted<GUIGrid>(*frame, columns, rows, kGoodsCellWidth, rowHeight);
        if (IntrusivePtr<GUIComponent> gridRoot = grid->GetRoot())
            gridRoot->SetPosition(0, 0, kGridDepth);
        grid->SetSelectable(true);
        for (int32_t event : { GUIComponent::kLeftReleased, GUIComponent::kDoubleClick, GUIComponent::kRightClick }) {
            // The part and the event are bound by value, so OnGridEvent learns from the call which
            // grid and which click it serves.
            grid->SetHandler(event,
                [this, kind, event](const IntrusivePtr<GUIGrid>&, int32_t cell) { OnGridEvent(kind, event, cell); });
        }
        AddObject(grid);
        m_frames[index] = frame;
        m_grids[index] = grid;
    }
}

// A left click rebuilds the list, which marks the goods related to the new selection and sets the
// buttons. A double click adds and a right click removes, both by pressing the button, so they
// follow the same path as a click on it.
void ShopScreen::OnGridEvent(int32_t kind, int32_t event, int32_t index)
{
    if (event == GUIComponent::kLeftReleased) {
        RefreshItemList();
        return;
    }
    IntrusivePtr<GUIGridItem> item = m_grids[static_cast<size_t>(kind)]->GetItem(index);
    if (!item || !item->active)
        return;
    const IntrusivePtr<GUIComponent>& button = event == GUIComponent::kDoubleClick ? m_addButton : m_removeButton;
    if (button)
        button->Click(true);
}

// Puts the player's saved favourites in place of the first category's ids. It writes into the
// assortment's own group, and must run before SelectPage builds the tabs and the list from it.
void ShopScreen::LoadFavourites()
{
    const IntrusivePtr<ShopAssortment>& assortment = ShopClient().shopAssortment;
    IntrusivePtr<ShopPart> goods = assortment ? assortment->parts[ShopAssortment::kStuffPart] : nullptr;
    if (!goods || !goods->root || goods->root->subgroups.empty())
        return;
    ShopGroup& first = *goods->root->subgroups.front();
    // The number is checked because the first category need not be the favourites.
    if (first.number == kFavouritesCategory)
        first.itemIds = UserConfig::Instance()->GetShopFavourites();
}

// Stores the page and redraws everything that depends on it. The chosen tab is disabled, which
// gives it the selected look.
void ShopScreen::SelectPage(int32_t page)
{
    selectedPage = page;
    for (int32_t tab = 0; tab < kPageCount; ++tab) {
        if (const IntrusivePtr<GUIComponent>& button = m_pageTabs[static_cast<size_t>(tab)])
            button->SetEnabled(tab != page);
    }
    ShowIfPresent(m_messageLabel, page == kHotPage);
    RefreshCategories();
    // RefreshItemList read the selection before it refilled the grid, so the buttons are set again
    // from the grid as it now stands.
    UpdateSelection();
}

void ShopScreen::SelectCategory(int32_t index)
{
    // Only the first categories have tabs.
    if (selectedPage < 0 || selectedPage >= kPageCount || index < 0 || index >= kCategoryCount)
        return;
    // Nothing is redrawn for the category already shown, so its scroll position and selection
    // stay.
    if (index == selectedCategory[static_cast<size_t>(selectedPage)])
        return;
    selectedCategory[static_cast<size_t>(selectedPage)] = index;
    RefreshCategories();
}

void ShopScreen::SelectSubCategory(int32_t index)
{
    if (selectedPage < 0 || selectedPage >= kPageCount)
        return;
    const int32_t category = selectedCategory[static_cast<size_t>(selectedPage)];
    if (category < 0 || category >= kCategoryCount)
        return;
    // Each category of each page keeps its own sub-category, so going back to a category finds the
    // earlier one again.
    int32_t& stored = selectedSubCategory[static_cast<size_t>(selectedPage)][static_cast<size_t>(category)];
    if (index == stored)
        return;
    stored = index;
    RefreshCategories();
}

// The code that looks are filtered by. Without a player it is the female one.
int32_t ShopScreen::GetGenderCode() const
{
    const Player* player = OwnPlayer();
    return player && (player->flags & Player::kFlagMale) != 0 ? kMaleGender : kFemaleGender;
}

// Turns the hot page into the part it is showing; other pages are parts already. The stored
// category may lie outside the parts, so callers check the range before using it as an index.
int32_t ShopScreen::GetEffectivePage() const
{
    if (selectedPage == kHotPage)
        return selectedCategory[kHotPage];
    return selectedPage;
}

// The category matters on the hot page alone, where it picks the part. ChangeCart passes an
// effective page and so searches the full part, not the shorter hot one.
IntrusivePtr<ShopPart> ShopScreen::GetListedPart(int32_t page, int32_t category) const
{
    if (page == kHotPage)
        return category >= 0 && category < kPartCount ? m_hotParts[static_cast<size_t>(category)] : nullptr;
    const IntrusivePtr<ShopAssortment>& assortment = ShopClient().shopAssortment;
    if (!assortment || page < 0 || page >= kPartCount)
        return nullptr;
    return assortment->parts[static_cast<size_t>(page)];
}

bool ShopScreen::IsUnlocked(int32_t page, int32_t id) const
{
    if (page < 0 || page >= kPartCount)
        return false;
    // Asks the sets that UpdateDiscounts fills from the bonuses, one for each part.
    return m_unlocked[static_cast<size_t>(page)].count(id) != 0;
}

// Stops at the first id that may be listed. An id that the part does not sell is passed over, and
// state 1 needs a moderator or an unlock, as in the row makers.
bool ShopScreen::HasListableItem(const ShopGroup& group, const ShopPart* part, int32_t page) const
{
    if (!part)
        return false;
    for (uint16_t id : group.itemIds) {
        auto found = std::ranges::find_if(part->items, [id](const IntrusivePtr<ShopItem>& item) { return item->id == id; });
        if (found == part->items.end())
            continue;
        if (m_moderator || (*found)->state != 1 || IsUnlocked(page, id))
            return true;
    }
    return false;
}

// Decides whether a category gets a tab. Categories of goods or abilities with sub-categories
// count without a look inside; the others need at least one entry that may be listed.
bool ShopScreen::IsListable(
    const ShopGroup& group, const ShopPart* part, int32_t page, bool looks, int32_t gender) const
{
    if (group.subgroups.empty() && group.itemIds.empty())
        return false;
    if (!group.subgroups.empty() && !looks)
        return true;
    if (!looks)
        return HasListableItem(group, part, page);
    UnitFaceRepository* faces = UnitFaceRepository::Instance();
    // Looks are judged by gender alone, over the group's own ids; one that fits is enough.
    return std::ranges::any_of(group.itemIds, [&](uint16_t id) {
        IntrusivePtr<UnitFaceElement> element = faces->FindElement(id);
        return element && (element->forgender == UnitFaceElement::kGenderBoth || element->forgender == gender);
    });
}

// Settles which category is selected, lays out the tabs, and then refreshes the list and the
// sub-categories.
void ShopScreen::RefreshCategories()
{
    if (selectedPage < 0 || selectedPage >= kPageCount)
        return;
    const auto page = static_cast<size_t>(selectedPage);
    const int32_t gender = GetGenderCode();
    const bool hot = selectedPage == kHotPage;
    std::vector<IntrusivePtr<ShopGroup>> candidates;
    // On the hot page the tabs stand for the parts that have hot goods; elsewhere they stand for
    // the page's own categories. Null entries are kept, so that a position still equals its
    // category number.
    if (hot) {
        for (const IntrusivePtr<ShopPart>& part : m_hotParts)
            candidates.push_back(part ? part->root : nullptr);
    } else if (IntrusivePtr<ShopPart> part = GetListedPart(selectedPage, 0); part && part->root) {
        candidates = part->root->subgroups;
    }
    std::array<bool, kCategoryCount> listable {};
    int32_t firstListable = -1;
    for (size_t i = 0; i < candidates.size() && i < listable.size(); ++i) {
        if (!candidates[i])
            continue;
        const auto category = static_cast<int32_t>(i);
        IntrusivePtr<ShopPart> part = GetListedPart(selectedPage, category);
        // The test for looks and the unlocks go by the part, which is the category on the hot page
        // and the page itself elsewhere.
        const bool looks = hot ? category == ShopAssortment::kFacePart : selectedPage == ShopAssortment::kFacePart;
        const int32_t unlockPage = hot ? category : selectedPage;
        listable[i] = IsListable(*candidates[i], part.Get(), unlockPage, looks, gender);
        if (listable[i] && firstListable < 0)
            firstListable = category;
    }
    // A reference into the stored choices: a category that can no longer be listed is replaced
    // there by the first one that can, and is left alone if there is none.
    int32_t& selected = selectedCategory[page];
    if (selected < 0 || selected >= kCategoryCount || !listable[static_cast<size_t>(selected)])
        selected = firstListable >= 0 ? firstListable : selected;
    const auto listed = static_cast<int32_t>(std::ranges::count(listable, true));
    int32_t shown = 0;
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        const IntrusivePtr<GUIComponent>& tab = m_categoryTabs[static_cast<size_t>(i)];
        if (!tab)
            continue;
        // A single hot part needs no tab, as there is nothing to choose between.
        const bool show = listable[static_cast<size_t>(i)] && !(hot && listed == 1);
        tab->SetVisible(show);
        if (!show)
            continue;
        const ShopGroup& group = *candidates[static_cast<size_t>(i)];
        // Placed by the number of tabs shown so far, so hidden ones leave no gap: if 0 and 2 are
        // listed, 2 moves to 1 * 54 = 54.
        tab->SetPosition(kCategoryStep * static_cast<float>(shown), 0, kTabDepth);
        tab->SetCaption(group.name);
        tab->SetHint(group.GetHint());
        tab->SetEnabled(i != selected);
        ++shown;
    }
    // Comes after the selection is settled, since on the hot page the discount is that of the
    // selected part.
    UpdateDiscountLabel();
    if (m_categoryLine) {
        m_categoryLine->SetVisible(shown > 0);
        // The line ends half a step before the next free place: three tabs give 3 * 54 - 27 = 135.
        m_categoryLine->SetPosition(static_cast<float>(shown) * kCategoryStep - kCategoryLineShift, kCategoryLineY,
            kTabDepth);
    }
    // Hidden first, because RefreshSubCategories may touch fewer buttons than the category shown
    // before.
    for (const IntrusivePtr<GUIComponent>& button : m_subCategoryButtons)
        ShowIfPresent(button, false);
    RefreshItemList();
    const bool exists = selected >= 0 && selected < kCategoryCount && static_cast<size_t>(selected) < candidates.size()
        && candidates[static_cast<size_t>(selected)];
    if (exists) {
        IntrusivePtr<ShopPart> part = GetListedPart(selectedPage, selected);
        RefreshSubCategories(candidates[static_cast<size_t>(selected)].Get(), part.Get(), hot ? selected : selectedPage);
    }
}

// Shows a button for each sub-category that has something to list. The caller has made sure that
// the selected category lies within the stored table, which is read here without a check.
void ShopScreen::RefreshSubCategories(const ShopGroup* category, const ShopPart* part, int32_t page)
{
    if (!category)
        return;
    const int32_t selected = selectedSubCategory[static_cast<size_t>(selectedPage)]
                                                [static_cast<size_t>(selectedCategory[static_cast<size_t>(selectedPage)])];
    // Only as many sub-categories as there are buttons.
    const size_t count = std::min(category->subgroups.size(), m_subCategoryButtons.size());
    for (size_t j = 0; j < count; ++j) {
        const IntrusivePtr<GUIComponent>& button = m_subCategoryButtons[j];
        const IntrusivePtr<ShopGroup>& group = category->subgroups[j];
        if (!button || !group)
            continue;
        button->SetCaption(group->name);
        button->SetHint(group->GetHint());
        button->SetEnabled(static_cast<int32_t>(j) != selected);
        button->SetVisible(HasListableItem(*group, part, page));
    }
}

// Shows the discount and its end for the part on view, or hides the label when there is none. On
// the hot page it follows the chosen part.
void ShopScreen::UpdateDiscountLabel()
{
    if (!m_discountLabel)
        return;
    const int32_t page = GetEffectivePage();
    if (page < 0 || page >= kPartCount) {
        m_discountLabel->SetVisible(false);
        return;
    }
    const float factor = priceFactors[static_cast<size_t>(page)];
    if (factor >= kNoDiscountFrom) {
        m_discountLabel->SetVisible(false);
        return;
    }
    // Adding a half before the floor rounds to the nearest percent: a factor of 0.85 gives 15.5
    // and so 15.
    const auto percent = static_cast<int32_t>(std::floor((1.0f - factor) * 100.0f + 0.5f));
    m_discountLabel->SetCaption(FormatText(Text("Screen.Shop.discount"), { percent }));
    m_discountLabel->SetHint(FormatText(
        Text("Screen.Shop.till"), { FormatFileTime(m_discountEnds[static_cast<size_t>(page)], true, false) }));
    m_discountLabel->SetVisible(true);
}

// Makes a unit the one that is bought for. The sound is played on a real change, not on the first
// choice or a click on the same unit.
void ShopScreen::SelectUnit(int32_t unit)
{
    if (unit < 0 || unit >= kUnitCount)
        return;
    if (m_unitChosen && unit != m_selectedUnit)
        PlaySound(kSwitchUnitSound);
    m_unitChosen = true;
    m_selectedUnit = unit;
    const IntrusivePtr<GUIComponent>& icon = m_unitIcons[static_cast<size_t>(unit)];
    if (m_unitSelector && icon)
        m_unitSelector->SetPositionVec(icon->GetPosition() + kUnitSelectorRise);
    // Baskets, worn looks and bonuses differ by unit, so the list is made anew. If a cell is
    // selected, its item also goes into the new unit's preview.
    RefreshItemList();
}

// Brings the money, cart and referral labels and the buttons up to date with the cart and the
// selection.
void ShopScreen::UpdateSelection()
{
    const Player* player = OwnPlayer();
    const int64_t coins = player ? player->GetCoins(kAllCoins) : 0;
    // The buttons start out off, because UpdateButtonStates returns early when nothing is selected
    // and would leave them as they were.
    if (m_addButton)
        m_addButton->SetEnabled(false);
    if (m_removeButton)
        m_removeButton->SetVisible(false);
    // The total kept here is what PricePrefix and CheckPurchase add to a price, so it has to be
    // renewed after each change to the cart or the price factors.
    m_cartTotal = cart ? cart->GetTotalPrice(ShopClient().shopAssortment, priceFactors[0], priceFactors[1], priceFactors[2])
                       : 0;
    const int32_t count = GetCartCount();
    if (m_cashLabel)
        m_cashLabel->SetCaption(std::to_string(coins) + kCoinIcon);
    if (m_referralLabel && player) {
        const int32_t referrals = player->counters[Player::kCounterReferral1];
        const int32_t gained = player->counters[Player::kCounterReferral2];
        const int32_t promoted = player->awards.GetValue(AWARD_PROMOTER);
        // The promoted number is capped by that of the referrals, so the label cannot show more
        // promoted than referred.
        m_referralLabel->SetCaption(
            FormatText(Text("Screen.Shop.refinfo"), { std::min(promoted, referrals), referrals, gained }));
    }
    if (m_inCartLabel) {
        m_inCartLabel->SetCaption(FormatText(Text("Screen.Shop.InCart"), { count, m_cartTotal }));
        m_inCartLabel->SetVisible(count > 0);
    }
    if (m_checkoutButton)
        m_checkoutButton->SetEnabled(count > 0);
    UpdateButtonStates();
}

// An id of 0 asks for a whole kind. Goods and abilities are asked about once, while looks are
// added up over the units.
int32_t ShopScreen::GetCartCount() const
{
    if (!cart)
        return 0;
    int32_t count = cart->GetCount(ShopCart::kKindStuff, 0, 0) + cart->GetCount(ShopCart::kKindAbility, 0, 0);
    for (int32_t unit = kUnitCount - 1; unit >= 0; --unit)
        count += cart->GetCount(ShopCart::kKindFace, 0, unit);
    return count;
}

// The selected cell of the grid on view, or null when nothing is selected. A page out of range
// falls back to the first grid.
IntrusivePtr<GUIGridItem> ShopScreen::GetSelectedCell() const
{
    const int32_t page = GetEffectivePage();
    IntrusivePtr<GUIGrid> grid = GetGrid(page >= 0 && page < kPartCount ? page : 0);
    return grid && grid->GetSelected() >= 0 ? grid->GetItem(grid->GetSelected()) : nullptr;
}

// Decides from the selected cell whether it can be added or removed, and puts it on the selected
// unit's preview. Without a cell or a cart it just clears the labels.
void ShopScreen::UpdateButtonStates()
{
    for (const IntrusivePtr<GUIComponent>& label : m_usabilityLabels) {
        if (label)
            label->SetCaption("");
    }
    IntrusivePtr<GUIGridItem> cell = GetSelectedCell();
    if (!cell || !cart)
        return;
    const int32_t page = GetEffectivePage();
    const int32_t unit = m_selectedUnit;
    const int32_t value = cell->valueLow;
    const auto id = static_cast<uint16_t>(value);
    // The page is handed over as the cart's kind, so the part numbers and the cart's kinds have to
    // stay equal; ChangeCart relies on this too.
    const int32_t n = cart->GetCount(page, id, unit);
    bool addable = false;
    bool removable = false;
    if (page == ShopAssortment::kStuffPart) {
        auto item = MakeCounted<Stuff>();
        item->SetPrototype(id);
        removable = n > 0;
        // Goods a few levels too high may still be selected for adding; CheckPurchase then decides
        // with a message that tells the reason.
        addable = m_moderator || item->IsUsableAtLevel(static_cast<int16_t>(m_playerLevel + kReachLevels));
        const auto unitIndex = static_cast<size_t>(unit);
        const int32_t kind = item->GetPrototype() ? item->GetPrototype()->GetKind() : -1;
        // Remembered for the unit, so armour picked now and a weapon picked later appear together
        // in the preview. Other kinds leave it unchanged.
        if (kind == StuffProto::kKindArmor)
            m_previewArmours[unitIndex] = id;
        else if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindUpgrade)
            m_previewWeapons[unitIndex] = id;
        // The labels show for each unit, not just the selected one, whether it could use the item.
        for (int32_t other = 0; other < kUnitCount; ++other) {
            const IntrusivePtr<GUIComponent>& label = m_usabilityLabels[static_cast<size_t>(other)];
            if (label)
                label->SetCaption(item->MeetsRequirements(&m_unitBonuses[static_cast<size_t>(other)], m_playerLevel, false)
                        ? kUsableMark
                        : Text("Screen.Shop.cannotuse"));
        }
    } else if (page == ShopAssortment::kFacePart) {
        // Gives -1 for a missing element or a category outside the cart's slots; the callers then
        // leave, with the buttons still off.
        const auto slotOf = [](const IntrusivePtr<UnitFaceElement>& element) {
            return element && element->category >= 0 && element->category < ShopCart::kSlotCount ? element->category : -1;
        };
        UnitFaceRepository& faces = *UnitFaceRepository::Instance();
        if (value > kColorIdBase) {
            const bool group = value > kGroupIdBase;
            const int32_t key = group ? value - kGroupIdBase : value - kColorIdBase;
            // The key is a group or a colour, and 0 is passed for the other one. The first match
            // serves to find the slot in question.
            IntrusivePtr<UnitFaceElement> first = group ? faces.FindFirstMatching(key, 0) : faces.FindFirstMatching(0, key);
            const int32_t slot = slotOf(first);
            if (slot < 0)
                return;
            const auto index = static_cast<size_t>(slot);
            const auto matches = [&](uint16_t elementId) {
                IntrusivePtr<UnitFaceElement> element = elementId ? faces.FindElement(elementId) : nullptr;
                return element && (group ? element->group == key : element->color == key);
            };
            // The slot's shown element turns into the group's element of its colour, or the colour of its group.
            uint16_t& shownId = m_previewOverrides[static_cast<size_t>(unit)][index];
            // What the preview shows now: the element tried on before or, without one, what the
            // unit has on. So trying a colour and then a group combines the two.
            const uint16_t shown = shownId ? shownId : cart->current[static_cast<size_t>(unit)][index];
            if (IntrusivePtr<UnitFaceElement> now = shown ? faces.FindElement(shown) : nullptr) {
                IntrusivePtr<UnitFaceElement> other
                    = group ? faces.FindFirstMatching(key, now->color) : faces.FindFirstMatching(now->group, key);
                // Taken over when a match exists in the same slot; otherwise the preview stays as
                // it was.
                if (other && other->category == slot)
                    shownId = other->id;
            }
            // What the unit already has on cannot be added again, and removing depends on what has
            // been chosen in the cart.
            addable = !matches(cart->current[static_cast<size_t>(unit)][index]);
            removable = matches(cart->chosen[static_cast<size_t>(unit)][index]);
        } else {
            IntrusivePtr<UnitFaceElement> element = faces.FindElement(id);
            if (slotOf(element) < 0)
                return;
            m_previewOverrides[static_cast<size_t>(unit)][static_cast<size_t>(element->category)] = id;
            const bool worn = cart->current[static_cast<size_t>(unit)][static_cast<size_t>(element->category)] == id;
            // A look goes into the cart once for a unit, unlike goods: after adding it the add
            // button goes off and the remove button appears.
            removable = !worn && n > 0;
            addable = !worn && n == 0;
        }
    } else if (page == ShopAssortment::kAbilityPart) {
        removable = n > 0;
        // Limits on abilities depend on clan, level and value, and CheckPurchase reports them when
        // the button is pressed.
        addable = true;
    }
    if (m_addButton)
        m_addButton->SetEnabled(addable);
    if (m_removeButton)
        m_removeButton->SetVisible(removable);
    RebuildPreview();
}

// Draws the selected unit with what is being tried on. The changes go into a copy of its looks, so
// the unit itself stays as it is.
void ShopScreen::RebuildPreview()
{
    const auto index = static_cast<size_t>(m_selectedUnit);
    const IntrusivePtr<Unit>& member = ShopClient().units[index];
    if (!member || !m_previewNodes[index])
        return;
    UnitFaceSet copy;
    copy.Assign(member->face);
    for (uint16_t id : m_previewOverrides[index]) {
        // An id of 0 means nothing is tried on in that slot, so the unit's own element stays.
        if (id != 0)
            copy.SetElement(id, 0);
    }
    const Player* player = OwnPlayer();
    auto faces = MakeCounted<UnitFaceManager>(copy, player && (player->flags & Player::kFlagMale) != 0);
    faces->SetTargetNode(m_previewNodes[index]);
    faces->SetPose(m_poses[index][0], m_poses[index][1]);
    // The weapon and armour must be set before the update that draws the figure.
    faces->SetAppearance(MakeOutfitInfo(m_previewWeapons[index], m_previewArmours[index]));
    faces->Update(true);
    m_faceManagers[index] = faces;
}

void ShopScreen::RotatePreview(bool forward)
{
    int32_t& direction = m_poses[static_cast<size_t>(m_selectedUnit)][0];
    // Going back adds one less than the full circle instead of subtracting 1, so direction 0 leads
    // to the last one and not to -1.
    direction = (direction + (forward ? 1 : kDirectionCount - 1)) % kDirectionCount;
    RebuildPreview();
}

// Drops everything tried on by the selected unit. The cart and the direction it faces are kept.
void ShopScreen::ResetPreview()
{
    const auto index = static_cast<size_t>(m_selectedUnit);
    m_previewOverrides[index].fill(0);
    m_previewWeapons[index] = 0;
    m_previewArmours[index] = 0;
    RebuildPreview();
}

// Gives the text of the first reason against a purchase, or an empty string when there is none.
// The order counts: money, then room, then what the goods or the ability require.
std::string ShopScreen::CheckPurchase(int32_t page, uint16_t id, int64_t price) const
{
    const Player* player = OwnPlayer();
    if (!player || !cart)
        return Text("Screen.Shop.ErrorNotEnoughtMoney");
    // In 64 bits: a total near the 32-bit limit must not wrap below the money.
    if (price + m_cartTotal > player->GetCoins(kAllCoins))
        return Text("Screen.Shop.ErrorNotEnoughtMoney");
    // Goods take a place in the storage, other things do not. With 3 free places and 3 goods in
    // the cart, a further one gives 4 > 3 and is refused, while an ability gives 3 > 3 and passes.
    const int32_t extra = page == ShopAssortment::kStuffPart ? 1 : 0;
    if (cart->GetCount(ShopCart::kKindStuff, 0, 0) + extra > m_freeRoom)
        return Text("Screen.Shop.ErrorNotEnoughtSpace");
    // Below kFreeLevel at least one unit must be able to use the item; from that level on, and for
    // administrators, goods are bought without this test.
    if (page == ShopAssortment::kStuffPart && m_playerLevel < kFreeLevel
        && (player->flags & Player::kFlagAdministrator) == 0) {
        auto item = MakeCounted<Stuff>();
        item->SetPrototype(id);
        bool usable = false;
        for (const StatBonus& bonus : m_unitBonuses)
            usable = usable || item->MeetsRequirements(&bonus, m_playerLevel, false);
        if (!usable)
            return Text("Screen.Shop.ErrorLowLevel");
    }
    if (page == ShopAssortment::kAbilityPart) {
        IntrusivePtr<Ability> ability = PrototypeRepository::Instance()->FindAbility(id);
        if (!ability)
            return "";
        if (ability->requiredclan == kClanOut && player->clanId != 0)
            return Text("Screen.Shop.ErrorRequiredClanOut");
        if (ability->requiredclan == kClanIn && player->clanId == 0)
            return Text("Screen.Shop.ErrorRequiredClanIn");
        if (ability->requiredclan == kClanLeader && player->clanRank != kLeaderRank)
            return Text("Screen.Shop.ErrorRequiredClanLeader");
        if (m_playerLevel < ability->requiredlevel)
            return FormatText(Text("Screen.Shop.ErrorRequiredLevel"), { static_cast<int32_t>(ability->requiredlevel) });
        // Summed in 32 bits: three 16-bit values wrap past 32767.
        const int32_t held = cart->GetCount(ShopCart::kKindAbility, id, 0);
        // This piece, those in the cart and what the player has already: a value of 5 with 2 in
        // the cart and 10 held makes 5 + 10 + 10 = 25. A maximum of 0 means there is no limit.
        const int32_t sum = ability->value + held * ability->value + player->abilities->GetValue(ability->type);
        if (ability->maxvalue != 0 && sum > ability->maxvalue)
            return FormatText(Text("Screen.Shop.ErrorMaxLimitExceeded"), { ability->maxvalue });
    }
    return "";
}

// Adds or removes one piece of the selected cell and tells whether the cart changed. An inactive
// cell or an entry the part does not sell changes nothing.
bool ShopScreen::ChangeCart(bool add)
{
    IntrusivePtr<GUIGridItem> cell = GetSelectedCell();
    const int32_t page = GetEffectivePage();
    IntrusivePtr<ShopPart> part = GetListedPart(page, 0);
    if (!cell || !cell->active || !cart || !part || page < 0 || page >= kPartCount)
        return false;
    const int32_t value = cell->valueLow;
    bool changed = false;
    // Groups are tested first, because their values also lie above the colour base and would
    // otherwise be taken for colours.
    if (value > kGroupIdBase) {
        if (!part->FindGroupItem(value - kGroupIdBase))
            return false;
        changed = add ? cart->AddGroupColor(value - kGroupIdBase, 0, m_selectedUnit)
                      : cart->RemoveGroupColor(value - kGroupIdBase, 0, m_selectedUnit);
    } else if (value > kColorIdBase) {
        const auto color = static_cast<uint8_t>(value - kColorIdBase);
        if (!part->FindColorItem(color))
            return false;
        changed = add ? cart->AddGroupColor(0, color, m_selectedUnit) : cart->RemoveGroupColor(0, color, m_selectedUnit);
    } else {
        const auto id = static_cast<uint16_t>(value);
        IntrusivePtr<ShopItem> goods = part->FindItem(id);
        if (!goods)
            return false;
        if (add) {
            // Asked just when adding; removing is possible whatever the money or the room.
            const std::string refusal = CheckPurchase(page, id, goods->GetPrice(priceFactors[static_cast<size_t>(page)]));
            if (!refusal.empty()) {
                auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
                popup->SetMessageText(refusal, 0, 0);
                ScreenManager::Instance()->Push(popup, 0, true);
                return false;
            }
        }
        changed = add ? cart->Add(page, id, m_selectedUnit) : cart->Remove(page, id, m_selectedUnit);
    }
    // Renews the total, the colours of the prices and the baskets, which the old cells hold as
    // they were when made.
    RefreshItemList();
    return changed;
}

// Gives the id of a rented look that the selected one would replace, or 0 when no warning is
// needed. Group and colour cells are left out, as their values do not name a single look.
uint16_t ShopScreen::FindReplacedTimedLook() const
{
    IntrusivePtr<GUIGridItem> cell = GetSelectedCell();
    if (GetEffectivePage() != ShopAssortment::kFacePart || !cell || !cell->active || cell->valueLow > kColorIdBase)
        return 0;
    IntrusivePtr<UnitFaceElement> element = UnitFaceRepository::Instance()->FindElement(static_cast<uint16_t>(cell->valueLow));
    const IntrusivePtr<Unit>& member = ShopClient().units[static_cast<size_t>(m_selectedUnit)];
    if (!element || !member || element->category < 0 || element->category >= ShopCart::kSlotCount)
        return 0;
    const auto slot = static_cast<size_t>(element->category);
    const uint16_t timed = member->face.overrideIds[slot];
    if (timed == 0)
        return 0;
    // Rents running longer than this are for good.
    const int64_t daysLeft = (member->face.expiries[slot] - GetFileTimeNow(true)) / UnitFaceSet::kTicksPerDay;
    if (daysLeft > kPermanentDays)
        return 0;
    IntrusivePtr<UnitFaceElement> worn = UnitFaceRepository::Instance()->FindElement(timed);
    // A remover in the slot is nothing to warn about.
    return worn && !worn->remover ? timed : 0;
}

// Adds at once or, if a rented look would be lost, asks first and leaves the adding to the
// callback.
void ShopScreen::OnAddClicked()
{
    const uint16_t timed = FindReplacedTimedLook();
    if (timed == 0) {
        ChangeCart(true);
        return;
    }
    // The cell exists here, since a non-zero result above required a selected one.
    const std::string added = Text("faceelement." + std::to_string(GetSelectedCell()->valueLow));
    const std::string replaced = Text("faceelement." + std::to_string(timed));
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(FormatText(Text("Screen.Shop.OutfitReplaceWarning"), { added, replaced }), 0, 0);
    // The callback holds no pointer to this screen; OnOutfitWarningConfirmed looks the shop up
    // again, so one closed in the meantime is not touched.
    popup->SetYesCallback([](GUIScreen&) { OnOutfitWarningConfirmed(); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void ShopScreen::OnOutfitWarningConfirmed()
{
    // The selection is read anew by ChangeCart, so what is added is the cell selected at the time
    // of the answer.
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->ChangeCart(true);
}

void ShopScreen::OnRemoveClicked()
{
    ChangeCart(false);
}

void ShopScreen::OnCheckoutClicked()
{
    auto checkout = MakeCounted<CheckOutScreen>();
    // Filled in before the screen is pushed, so that it appears with its amounts.
    checkout->RefreshMoneyLabels();
    ScreenManager::Instance()->Push(checkout, 0, true);
}

// Takes over the bonuses in force: price factors, end times and unlocked goods. It also renews the
// free room and then redraws the list with the new prices.
void ShopScreen::UpdateDiscounts()
{
    const GameClient& client = ShopClient();
    for (int32_t page = 0; page < kPartCount; ++page) {
        const auto index = static_cast<size_t>(page);
        IntrusivePtr<ShopBonus> bonus = client.shopBonuses.FindBonus(page);
        // Without a bonus the factor is 1, the full price, and the end time 0.
        priceFactors[index] = bonus ? bonus->GetPriceFactor() : 1.0f;
        m_discountEnds[index] = bonus ? bonus->endTime : 0;
    }
    // One set for each part, in the order of the part numbers, which is how IsUnlocked finds them.
    client.shopBonuses.CollectUnlocks(m_unlocked[0], m_unlocked[1], m_unlocked[2]);
    // Without a storage there is no room, so CheckPurchase refuses goods.
    m_freeRoom = client.storage ? client.storage->capacity - client.storage->GetCount() : 0;
    RefreshItemList();
    // The checkout may be open over the shop and shows the same prices.
    if (IntrusivePtr<CheckOutScreen> checkout = FindScreen<CheckOutScreen>(kCheckOutScreen))
        checkout->RefreshMoneyLabels();
}

// The nick is encoded, so that a character with a meaning in an address, such as &, stays part of
// the name.
std::string ShopScreen::BuildReferralAddress(const std::string& webSite, const std::string& nick)
{
    return webSite + kReferralPath + "?login=" + PercentEncode(nick);
}

void ShopScreen::OnRefInfoClicked()
{
    const Player* player = OwnPlayer();
    if (!player)
        return;
    ShellOpen(BuildReferralAddress(LocationScreen::Buttons.webSite, player->GetNick()));
}

// Like the getters below, it gives null for an index out of range, so callers can pass an
// unchecked category and test the result.
IntrusivePtr<GUIGrid> ShopScreen::GetGrid(int32_t kind) const
{
    return kind >= 0 && kind < kPartCount ? m_grids[static_cast<size_t>(kind)] : nullptr;
}

IntrusivePtr<GUIComponent> ShopScreen::GetFrame(int32_t kind) const
{
    return kind >= 0 && kind < kPartCount ? m_frames[static_cast<size_t>(kind)] : nullptr;
}

IntrusivePtr<GUIComponent> ShopScreen::GetPageTab(int32_t page) const
{
    return page >= 0 && page < kPageCount ? m_pageTabs[static_cast<size_t>(page)] : nullptr;
}

IntrusivePtr<GUIComponent> ShopScreen::GetCategoryTab(int32_t index) const
{
    return index >= 0 && index < kCategoryCount ? m_categoryTabs[static_cast<size_t>(index)] : nullptr;
}

IntrusivePtr<GUIComponent> ShopScreen::GetSubCategoryButton(int32_t index) const
{
    return index >= 0 && index < kSubCategoryCount ? m_subCategoryButtons[static_cast<size_t>(index)] : nullptr;
}

IntrusivePtr<GUIComponent> ShopScreen::GetUnitIcon(int32_t unit) const
{
    return unit >= 0 && unit < kUnitCount ? m_unitIcons[static_cast<size_t>(unit)] : nullptr;
}

const IntrusivePtr<ShopPart>& ShopScreen::GetHotPart(int32_t part) const
{
    // The method returns a reference, so it needs an empty pointer that outlives the call.
    static const IntrusivePtr<ShopPart> none;
    return part >= 0 && part < kPartCount ? m_hotParts[static_cast<size_t>(part)] : none;
}

int64_t ShopScreen::GetDiscountEnd(int32_t page) const
{
    return page >= 0 && page < kPartCount ? m_discountEnds[static_cast<size_t>(page)] : 0;
}

uint16_t ShopScreen::GetOwnedCount(uint16_t protoId) const
{
    auto found = m_ownedCounts.find(protoId);
    return found != m_ownedCounts.end() ? found->second : 0;
}

// Sends the cart, or with false an empty request that just leaves the shop. The result tells
// whether the request went out.
bool ShopScreen::SubmitCart(bool withCart)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageShopCart);
    if (withCart && cart)
        cart->Write(*message->body);
    // A cart whose request never left stays as it is and records no purchase.
    if (!SendRequest(message))
        return false;
    if (withCart && cart) {
        for (const auto& [id, count] : cart->stuff) {
            // Touched once for each piece, so three of a kind count three times towards the
            // favourites.
            for (uint16_t piece = 0; piece < count; ++piece)
                UserConfig::Instance()->TouchShopFavourite(id);
        }
        IntrusivePtr<ShopCart> empty = MakeCounted<ShopCart>(cart->unitIds[0], cart->unitIds[1], cart->unitIds[2]);
        // The fresh cart keeps the unit ids and the base of looks, so later choices are still
        // compared with the same ones.
        empty->current = cart->current;
        cart = empty;
    }
    // Reached once the shop request has gone out, so a failed one leaves the player in the shop.
    SendEnterLocation(static_cast<uint16_t>(-1));
    return true;
}

void ShopScreen::OnExitClicked()
{
    SubmitCart(false);
}

void SwitchToShopAction::Execute()
{
    // The shop is pushed before incoming messages are let through again, so they find the screen
    // in place. This ends the pause that SwitchToShopScreen began.
    ScreenManager::Instance()->Push(MakeCounted<ShopScreen>(), 0, true);
    GameClient::Instance()->SetPauseIncoming(false);
}

// Closes the battle's popups, holds incoming messages back and opens the shop by way of a
// transition. The pause lasts until the action runs, so a transition that is to end in the shop
// has to carry it.
void SwitchToShopScreen()
{
    BattleController::Instance()->ClosePopups();
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToShopAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
