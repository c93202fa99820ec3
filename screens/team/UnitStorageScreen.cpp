/*
 * Opens, fills and drives the unit storage screen, which shows one unit's inventory beside the
 * player's storage. The constructor takes the layout's components before it builds the grids and
 * selects a unit. SelectUnit copies the unit's slots into m_equipped, the working copy that edits
 * change until CommitChanges writes it back. Refresh redraws grids, slots and labels from the
 * containers and m_equipped, so code that moves an item changes these first and then calls it.
 * Page, filter and art item live in Shared, which outlasts one screen. ProcessInput advances the
 * reels, the held icon and the close key, and the destructor saves pending edits.
 */
#include "screens/team/UnitStorageScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserSettings.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenCallbacks.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/PlayerRequest.h"
#include "model/lobby/PrizeNotify.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameUnit.h"
#include "model/world/GameUnitManager.h"
#include "rules/GameRules.h"
#include "rules/StuffProto.h"
#include "screens/DescriptionHint.h"
#include "screens/RechargePage.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace TeamScreen;

namespace {

constexpr int32_t kStuffWeightStat = 0;
// These numbers are the storage filter's values and also the indexes of the kind buttons:
// ShowStorageKind disables the button whose index equals the kind.
constexpr int32_t kKindAll = 0;
constexpr int32_t kKindWeapon = 1;
constexpr int32_t kKindArmor = 2;
constexpr int32_t kKindMedkit = 3;
constexpr int32_t kKindTrap = 4;
constexpr int32_t kKindSupply = 5;
constexpr int32_t kKindOther = 6;
constexpr int32_t kKindSpecial = 7;
// A moderator of the highest level may use the slot machine at any level and with the switch off.
constexpr uint16_t kTopModeratorFlag = Player::kFlagKeepsMarkup;
constexpr int32_t kAnswerDeclined = 0;
constexpr float kArchLightDepth = -100;
constexpr const char* kSlotErrorKey = "Screen.Inventory.SlotError";
constexpr const char* kStorageTitleKey = "Screen.Main.storage";
constexpr const char* kDescriptionKey = "hintpopup.storage";
constexpr const char* kKindMarkup = ": #{!0xFF00FF00}";
constexpr const char* kMoneyMarkup = "#{ec}";
// Must match the event that MarkSlots plays on the icon of an empty slot when the inventory has no
// room, because SetEquipmentSlot compares the icon's last event with it.
constexpr const char* kLockedSlotEvent = "white";
constexpr std::array<const char*, Unit::kEquipSlots> kSlotHintKeys
    = { "Screen.Inventory.slothint_armor", "Screen.Inventory.slothint_weapon", "Screen.Inventory.slothint_weapon" };
constexpr size_t kDescriptionFlag = 1;
// Ties the index to its key at compile time: a reordered key table stops the build instead of
// marking another screen's description as shown.
static_assert(std::string_view(UserSettings::DescriptionKeys[kDescriptionFlag]) == "screen_description_storage");

bool StorageBattleRuns()
{
    return !Singleton<BattleController>::IsDestroyed() && BattleController::Instance()->IsRunning();
}

const Player* StorageOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

bool IsTopModerator(const Player* player)
{
    return player && (player->flags & kTopModeratorFlag) != 0;
}

int32_t TagOf(const IntrusivePtr<GUIComponent>& component)
{
    return component ? static_cast<int32_t>(component->GetTag()) : UnitStorageScreen::kTagNone;
}

}

// Sorts an item into one of the storage filter's kinds. A null item gives the kind that stands for
// everything.
int32_t GetStorageKind(const IntrusivePtr<Stuff>& item)
{
    if (!item)
        return kKindAll;
    const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
    // Tested before the prototype's kind, so a modified armor counts as special (7) and not as
    // armor (2).
    if (item->IsModified() || (proto && proto->special != 0))
        return kKindSpecial;
    // An item without a prototype gets -1, which no case matches, and ends up under other.
    switch (proto ? proto->GetKind() : -1) {
    case StuffProto::kKindArmor: return kKindArmor;
    case StuffProto::kKindWeapon:
    // Upgrades share the weapons' filter.
    case StuffProto::kKindUpgrade: return kKindWeapon;
    case StuffProto::kKindMedkit: return kKindMedkit;
    case StuffProto::kKindTrap: return kKindTrap;
    case StuffProto::kKindSupply: return kKindSupply;
    default: return kKindOther;
    }
}

// The order of the calls matters: the level is read before TakeComponents compares it, and the
// components exist before pages, filter and unit are shown through them.
UnitStorageScreen::UnitStorageScreen(int32_t firstUnit)
{
    name = ScreenNames[kUnitStorageScreen];
    // If the layout does not load, the screen stays unfilled and nothing below runs.
    if (!Load(kLayoutPath))
        return;
    if (const Player* player = StorageOwnPlayer())
        m_playerLevel = player->level;
    m_storage = GameClient::Instance()->storage;
    TakeComponents();
    BuildArchLights();
    ShowUnits();
    BuildGrids();
    // An item that has since gone on the market may not stay named in the art slot.
    if (GameClient::Instance()->IsOnMarket(Shared.artItemId))
        Shared.artItemId = 0;
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    // The key that opens the screen may still be down. Its state is kept so that CheckCloseKey
    // does not take the same press for a wish to close.
    m_openingKeyDown = keyboard && keyboard->IsKeyDown(KEY_I);
    // A page of -1 means that none was chosen yet. A remembered slot machine page is also given up
    // when the machine is not available now.
    if (Shared.page == -1 || !m_slotMachineAvailable)
        Shared.page = kPageOutfit;
    // The Show methods are used here because the Set methods would each redraw everything; one
    // Refresh follows below.
    ShowStorageKind(Shared.kind);
    ShowPage(Shared.page);
    // SelectUnit refreshes on success, so a separate call is needed only when it refuses the unit.
    if (!SelectUnit(firstUnit))
        Refresh();
    UpdateMoney();
    AnswerPendingTrade();
}

UnitStorageScreen::~UnitStorageScreen()
{
    // At the program's end the task list lets go of the screen once the core has stopped: nothing is shown or sent.
    if (Singleton<Application>::IsDestroyed() || !Application::Instance()->GetTaskManager())
        return;
    SaveChanges();
    RemoveSceneNode(m_heldNode);
}

void UnitStorageScreen::TakeComponents()
{
    const GameClient& client = *GameClient::Instance();
    const Player* player = StorageOwnPlayer();
    // Turns a member function into a component handler and drops the two numbers the handler gets.
    // The result holds this screen's address, so it must not be called after the screen is gone.
    auto click = [this](void (UnitStorageScreen::*method)(const IntrusivePtr<GUIComponent>&)) {
        return [this, method](const IntrusivePtr<GUIComponent>& component, int32_t, int32_t) {
            (this->*method)(component);
        };
    };
    SetHandler("nextunitbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnNextUnitClick(); });
    SetHandler("closebutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("closebutton2", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("inventorysortbutton", GUIComponent::kClick, click(&UnitStorageScreen::OnSortClick));
    SetHandler("storagesortbutton", GUIComponent::kClick, click(&UnitStorageScreen::OnSortClick));
    SetHandler("moveright", GUIComponent::kClick, click(&UnitStorageScreen::OnMoveAllClick));
    m_storageTitle = GetComponent("storagetitle");
    for (size_t kind = 0; kind < kKinds; ++kind) {
        m_kindButtons[kind] = GetComponent("kindbtn" + std::to_string(kind));
        if (m_kindButtons[kind])
            m_kindButtons[kind]->SetHandler(GUIComponent::kClick, click(&UnitStorageScreen::OnKindButtonClick));
    }

    const int32_t presetSlots = player ? player->abilities->GetValue(kPresetSlotsAbility) : 0;
    for (size_t slot = 0; slot < kPresetButtons; ++slot) {
        IntrusivePtr<GUIComponent>& button = m_presetButtons[slot];
        button = GetComponent("presetloadbtn" + std::to_string(slot + 1));
        if (!button)
            continue;
        button->SetHandler(GUIComponent::kClick, click(&UnitStorageScreen::OnPresetClick));
        button->SetHandler(GUIComponent::kRightClick, click(&UnitStorageScreen::OnPresetRightClick));
        // With an ability value of 2 the first two buttons are visible and the others hidden.
        button->SetVisible(presetSlots >= static_cast<int32_t>(slot + 1));
    }

    m_selector = GetComponent("unitselector");
    m_weightLabels = { GetComponent("inventoryweightvalue"), GetComponent("storageweightvalue") };
    m_countLabels = { GetComponent("inventorycountvalue"), GetComponent("storagecountvalue") };
    m_statusLabel = GetComponent("status");
    for (size_t page = 0; page < kPages; ++page) {
        m_pageButtons[page] = GetComponent("pagebutton" + std::to_string(page));
        m_pages[page] = GetComponent("page" + std::to_string(page));
        if (m_pageButtons[page])
            m_pageButtons[page]->SetHandler(GUIComponent::kClick, click(&UnitStorageScreen::OnPageButtonClick));
    }

    const bool shopEnabled = (client.account.flags & AccountInfo::kFlagShopEnabled) != 0;
    const bool moderator = IsTopModerator(player);
    // A top moderator passes both the rule switch and the level, but still needs an enabled shop
    // and an open location screen. At level 1 with the switch off, such a player gets the machine
    // if those two hold.
    m_slotMachineAvailable = (GameRules::Instance()->gambleenabled || moderator) && shopEnabled
        && (m_playerLevel >= kSlotMachineLevel || moderator)
        && ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]) != nullptr;
    if (m_pageButtons[kPageSlotMachine])
        m_pageButtons[kPageSlotMachine]->SetVisible(m_slotMachineAvailable);

    m_cashLabel = GetComponent("cashvalue");
    m_coinLabel = GetComponent("coinvalue");
    if (IntrusivePtr<GUIComponent> recharge = GetComponent("rechargebutton")) {
        recharge->SetEnabled(shopEnabled);
        recharge->SetHandler(GUIComponent::kClick, &OpenRechargePage);
    }
}

void UnitStorageScreen::BuildArchLights()
{
    IntrusivePtr<GUIComponent> machine = GetComponent("slotmachine");
    // Without the machine's component or node the loop ends before its first light.
    for (size_t i = 0; i < kArchLights && machine && machine->GetNode(); ++i) {
        IntrusivePtr<SceneNode> light = NodeTemplateCache::Instance()->Spawn(kArchLightPath, 0);
        if (!light)
            break;
        light->SetPosition(kArchTable[i][0], kArchTable[i][1], kArchLightDepth);
        light->SetLayer(GetLayer(), true);
        // The animation is a copy, so it has to be set back after the change.
        SpriteAnimation animation = light->GetAnimation();
        // Neighbouring lights start on different frames and so run out of step. Were there 4
        // frames, light 5 would start on frame 1.
        animation.currentFrame = static_cast<int32_t>(i) % kArchLightFrames;
        light->SetAnimation(animation);
        machine->GetNode()->Attach(light);
        m_archLights[i] = light;
    }

    for (size_t reel = 0; reel < kReels; ++reel) {
        IntrusivePtr<GUIComponent> symbol = GetComponent("sm_symbol" + std::to_string(reel));
        // A symbol the layout lacks leaves its reel null.
        m_reels[reel] = symbol ? symbol->GetNode() : nullptr;
    }
    for (size_t row = 0; row < kChanceRows; ++row)
        m_chanceLabels[row] = GetComponent("chance" + std::to_string(row));
    m_tryCostLabel = GetComponent("trycost");
    m_rankGauge = GetComponent("artrankgauge");
    m_rankLabel = GetComponent("artranklabel");
    m_nameLabel = GetComponent("artnamelabel");
    m_startButtons = { GetComponent("startgamblebutton"), GetComponent("startgamblebutton2") };
    SetHandler("startgamblebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnStartGambleClick(); });
    SetHandler("startgamblebutton2", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnStartGamble2Click(); });
}

// Fills the unit icons with hint, handlers and face, and notes which units are alive. A place
// without a unit keeps its icon component but gets no handlers.
void UnitStorageScreen::ShowUnits()
{
    const GameClient& client = *GameClient::Instance();
    const Player* player = StorageOwnPlayer();
    const bool male = player && (player->flags & Player::kFlagMale) != 0;
    const bool battle = StorageBattleRuns();
    // The unit manager is fetched only during a battle; outside one, every existing unit counts as
    // alive.
    const IntrusivePtr<GameUnitManager> units = battle ? BattleController::Instance()->unitManager : nullptr;
    for (size_t i = 0; i < kUnits; ++i) {
        const IntrusivePtr<Unit>& unit = client.units[i];
        m_unitIcons[i] = GetComponent("icon" + std::to_string(i + 1));
        if (!unit)
            continue;
        if (battle) {
            IntrusivePtr<GameUnit> fighter = units ? units->FindUnit(unit->unitId) : nullptr;
            // In a battle a unit that is not found among the fighters counts as fallen, just like
            // one without hit points.
            m_unitAlive[i] = fighter && fighter->status.hp > 0;
        } else {
            m_unitAlive[i] = true;
        }
        const IntrusivePtr<GUIComponent>& icon = m_unitIcons[i];
        if (!icon)
            continue;
        icon->SetHint(unit->BuildHint(m_playerLevel, true));
        icon->SetHandler(GUIComponent::kLeftReleased,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnUnitIconReleased(c); });
        icon->SetHandler(GUIComponent::kMouseIn,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnUnitIconMouseIn(c); });
        icon->SetHandler(GUIComponent::kMouseOut, &ClearScreenHint);

        IntrusivePtr<SceneNode> face;
        // Yields two things: the manager that RefreshFace later updates, and through the last
        // argument the node that is attached to the icon.
        m_faceManagers[i] = MakeUnitFace(*unit, male, client.unitContainers[i], face);
        // The fallen colour lasts, because RefreshFace skips units that are not alive.
        if (!m_unitAlive[i])
            face->SetColorOnce(kFallenFaceColor);
        m_faceNodes[i] = face;
        AttachToComponent(icon, face);
    }
}

void UnitStorageScreen::BuildGrids()
{
    SetHandler("inventorypackammo", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnPackAmmoClick(c); });
    SetHandler("storagepackammo", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnPackAmmoClick(c); });
    m_dropButton = GetComponent("dropbutton");
    if (m_dropButton) {
        m_dropButton->SetHandler(GUIComponent::kLeftReleased,
            [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnDropButtonReleased(); });
        m_dropButton->SetEnabled(true);
    }
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        m_slots[slot] = GetComponent(kSlotNames[slot]);
        m_slotIcons[slot] = GetComponent(kSlotIconNames[slot]);
        m_slotFrames[slot] = GetComponent(kSlotFrameNames[slot]);
    }
    m_payPanel = GetComponent("paypanel");
    for (size_t i = 0; i < m_paySwitches.size(); ++i) {
        m_paySwitches[i] = GetComponent("switch" + std::to_string(i));
        if (m_paySwitches[i]) {
            m_paySwitches[i]->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { UpdatePayMode(TagOf(c)); });
        }
    }
    m_artSlot = GetComponent("artslot");
    m_artIcon = GetComponent("artsloticon");
    m_artFrame = GetComponent("artframe");

    // The position in these arrays doubles as the container's tag: 0 is the inventory and 1 the
    // storage. Both arrays must keep that order.
    const std::array<const char*, 2> names = { "inventory", "storage" };
    const std::array<int32_t, 2> rows = { kInventoryRows, kStorageRows };
    for (size_t tag = 0; tag < m_grids.size(); ++tag) {
        IntrusivePtr<GUIComponent> place = GetComponent(names[tag]);
        if (!place)
            continue;
        auto grid = MakeCounted<GUIGrid>(*place, kGridColumns, rows[tag], kCellWidth, kCellHeight);
        grid->SetScreen(this);
        // The tag travels with the grid, and the handlers set in BindUnitTargets read it back to
        // know which container was clicked.
        grid->SetUserData(static_cast<int64_t>(tag));
        m_grids[tag] = grid;
    }
    // Comes last because it sets handlers on the slots and grids made above and skips those that
    // are still null.
    BindUnitTargets();
}

// Declines a request of kind 2 that waits on the approve screen and closes that screen, so it does
// not stay open beside this one.
void UnitStorageScreen::AnswerPendingTrade()
{
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kApproveScreen]);
    IntrusivePtr<ApproveScreen> approve(dynamic_cast<ApproveScreen*>(found.Get()));
    if (!approve || !approve->GetRequest() || !approve->GetRequest()->IsKind2())
        return;
    // The answer needs the request's id, so it goes out before the request is dropped.
    PlayerRequestQueue::Instance()->Answer(approve->GetRequest()->requestId, kAnswerDeclined);
    approve->DropRequest();
    approve->Close(nullptr);
}

// Makes a unit the edited one. Both its record and its container are checked before anything
// changes, so a refusal leaves the former selection intact.
bool UnitStorageScreen::SelectUnit(int32_t unit)
{
    if (unit < 0 || unit >= static_cast<int32_t>(kUnits))
        return false;
    const GameClient& client = *GameClient::Instance();
    const IntrusivePtr<Unit>& record = client.units[static_cast<size_t>(unit)];
    const IntrusivePtr<GameContainer>& container = client.unitContainers[static_cast<size_t>(unit)];
    if (!record || !container) {
        LogLine(LogLevelWarning) << "UnitStorageScreen: no record or container of unit " << unit;
        return false;
    }
    SetCursor(0);
    SetHintText("", DefaultHintValue);
    m_unitRecord = record;
    m_unitContainer = container;
    // Silent for the first selection, when no unit was chosen before, and when the same unit is
    // selected again.
    if (m_selectedUnit >= 0 && m_selectedUnit != unit)
        PlaySound(kSwitchSound);
    m_selectedUnit = unit;
    for (size_t i = 0; i < kUnits; ++i) {
        // The chosen unit's icon is disabled and the others are enabled.
        if (m_unitIcons[i])
            m_unitIcons[i]->SetEnabled(static_cast<int32_t>(i) != unit);
    }
    const IntrusivePtr<GUIComponent>& icon = m_unitIcons[static_cast<size_t>(unit)];
    if (m_selector && icon)
        m_selector->SetPositionVec(icon->GetPosition() - Vector3(0, 0, kSelectorDepth));

    // The unit's own bonus is computed first and the clan's added to it. The weight limit is read
    // only afterwards, so that it includes both.
    record->stats->ComputeBonus(m_unitBonus, m_playerLevel);
    if (client.clanData)
        m_unitBonus.Add(client.clanData->bonus);
    m_weightLimit = static_cast<int16_t>(m_unitBonus.GetStat(kStuffWeightStat));
    // Overwrites the working copy. Callers that switch units run CommitChanges(false) first, or
    // the former unit's slot edits would be lost.
    m_equipped = record->equipSlots;
    Refresh();
    return true;
}

void UnitStorageScreen::BindUnitTargets()
{
    // One place more than the equipment slots, for the art slot, which takes the same handlers and
    // is told apart by its tag.
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots + 1> slots;
    std::copy(m_slots.begin(), m_slots.end(), slots.begin());
    slots.back() = m_artSlot;
    for (const IntrusivePtr<GUIComponent>& slot : slots) {
        if (!slot)
            continue;
        slot->SetHandler(GUIComponent::kLeftPressed,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotPressed(c); });
        slot->SetHandler(GUIComponent::kLeftReleased,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotReleased(c); });
        slot->SetHandler(GUIComponent::kRightClick,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotRightClick(c); });
    }
    for (const IntrusivePtr<GUIGrid>& grid : m_grids) {
        if (!grid)
            continue;
        grid->SetHandler(GUIComponent::kLeftPressed, [this](const IntrusivePtr<GUIGrid>& g, int32_t cell) {
            OnGridPressed(static_cast<int32_t>(g->GetUserData()), cell);
        });
        grid->SetHandler(GUIComponent::kLeftReleased, [this](const IntrusivePtr<GUIGrid>& g, int32_t cell) {
            OnGridReleased(static_cast<int32_t>(g->GetUserData()), cell);
        });
        grid->SetHandler(GUIComponent::kRightClick, [this](const IntrusivePtr<GUIGrid>& g, int32_t cell) {
            OnGridRightClick(static_cast<int32_t>(g->GetUserData()), cell);
        });
    }
}

// Any tag but the storage's gives the unit's container, including those of the equipment slots,
// whose items lie there. The result refers to the member itself, so a reference kept across
// SetContainers shows the new container.
const IntrusivePtr<GameContainer>& UnitStorageScreen::ContainerOf(int32_t tag) const
{
    return tag == kTagStorage ? m_storage : m_unitContainer;
}

void UnitStorageScreen::Refresh()
{
    // The slots are emptied first and filled again by MarkItem while RefreshGrid walks the
    // containers. A slot whose item is not met on that walk therefore stays empty.
    SetArtSlot(nullptr);
    for (int32_t slot = 0; slot < static_cast<int32_t>(Unit::kEquipSlots); ++slot)
        SetEquipmentSlot(slot, nullptr);
    const bool noBonus = Shared.page == kPageSlotMachine;
    bool artFound = false;
    RefreshGrid(kTagInventory, noBonus, artFound);
    RefreshGrid(kTagStorage, noBonus, artFound);
    // Neither grid met the art item, so its id is dropped. A held item is skipped on the walk,
    // which is why lifting the art item empties the art slot.
    if (!artFound)
        Shared.artItemId = 0;
    RefreshOverload();
    RefreshFace();
    for (size_t page = 0; page < kPages; ++page) {
        // Slots on a page that is not shown may just have got new nodes or icons, so its own
        // visibility is applied to it again.
        if (m_pages[page] && static_cast<int32_t>(page) != Shared.page)
            m_pages[page]->ApplyVisibility(m_pages[page]->IsVisible());
    }
    RefreshPresetButtons();
}

// Rebuilds one grid from its container and, by way of MarkItem, fills the slots. The labels are
// renewed even if the layout has no such grid.
void UnitStorageScreen::RefreshGrid(int32_t tag, bool noBonus, bool& artFound)
{
    const IntrusivePtr<GUIGrid>& grid = GetGrid(tag);
    const IntrusivePtr<GameContainer>& container = ContainerOf(tag);
    if (grid) {
        const StatBonus* bonus = noBonus ? nullptr : &m_unitBonus;
        // Read before Clear and set again once the cells are back, so a redraw keeps the place the
        // player scrolled to.
        const int32_t scroll = grid->GetScrollPos();
        grid->BeginUpdate();
        grid->Clear();
        for (int32_t position = 0; container && position < container->GetCount(); ++position) {
            IntrusivePtr<Stuff> item = container->GetAt(position);
            // The held item is still in its container but is drawn at the cursor, so its cell is
            // left out.
            if (!item || item == m_heldItem)
                continue;
            // The filter applies to the storage only; the inventory is always shown whole.
            if (tag == kTagStorage && Shared.kind != kKindAll && GetStorageKind(item) != Shared.kind)
                continue;
            // Also puts worn items into their slots, so it has to run for every listed item here.
            // Inside the prepare callback, slots would stay empty until their cell was first
            // shown.
            const int32_t mark = MarkItem(tag, item, artFound);
            // The icon and the hint are built when the cell first shows the item.
            IntrusivePtr<GUIGridItem> cell = MakeStuffGridItem(nullptr, "", item->id);
            // The callback runs later, so it keeps its own references to the item and the
            // container. The bonus is a pointer to m_unitBonus and gives the values current at
            // that time; the cell must not outlive the screen.
            cell->prepare = [this, item, container, bonus, mark](GUIGridItem& shown) {
                shown.node = MakeItemNode(item, container, bonus);
                if (mark != kMarkNone)
                    MarkStuffCellNode(shown.node, kMarkOverlays[static_cast<size_t>(mark)]);
                shown.caption = BuildStuffHint(
                    item, bonus, nullptr, m_playerLevel, bonus ? container.Get() : nullptr, true, false);
            };
            grid->AddItem(cell);
        }
        grid->SetScrollPos(scroll);
    }
    RefreshLabels(tag);
    if (!grid)
        return;
    // A position saved by SaveChanges is used once, after the cells exist, and then cleared, so
    // later redraws keep the current scroll.
    if (tag == kTagStorage && Shared.storageScroll != 0) {
        grid->SetScrollPos(Shared.storageScroll);
        Shared.storageScroll = 0;
    }
    grid->EndUpdate();
}

// Returns the overlay for an item's cell and, on the way, shows the item in the equipment or art
// slot that names it. Later tests override earlier ones, so a worn item that is on the market gets
// the market mark.
int32_t UnitStorageScreen::MarkItem(int32_t tag, const IntrusivePtr<Stuff>& item, bool& artFound)
{
    int32_t mark = kMarkNone;
    for (size_t slot = 0; tag == kTagInventory && item->id != 0 && slot < m_equipped.size(); ++slot) {
        if (m_equipped[slot] != item->id)
            continue;
        if (SetEquipmentSlot(static_cast<int32_t>(slot), item)) {
            // The slot's index is itself the mark and later selects the overlay.
            mark = static_cast<int32_t>(slot);
            break;
        }
        // The slot refuses the item, for instance after a change of level or bonus. The id is
        // cleared and the change marked, so the next commit writes the empty slot.
        m_equipped[slot] = 0;
        m_changed = true;
    }
    // artFound is only ever set to true here, so the storage's pass cannot undo a find in the
    // inventory.
    if (item->id != 0 && item->id == Shared.artItemId && SetArtSlot(item)) {
        artFound = true;
        if (m_slotMachineAvailable)
            mark = kMarkArt;
    }
    if (GameClient::Instance()->IsOnMarket(item->id))
        mark = kMarkMarket;
    return mark;
}

IntrusivePtr<SceneNode> UnitStorageScreen::MakeItemNode(
    const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>& container, const StatBonus* bonus) const
{
    return MakeStuffIcon(item, container, bonus, m_playerLevel, kIconFlags);
}

void UnitStorageScreen::RefreshLabels(int32_t tag)
{
    const size_t index = tag == kTagStorage ? 1 : 0;
    const IntrusivePtr<GameContainer>& container = ContainerOf(tag);
    std::string weight = std::to_string(container ? container->GetWeight() : 0);
    // Only the inventory has a limit: a weight of 35 with a limit of 40 reads 35/40, while the
    // storage shows its weight alone.
    if (tag == kTagInventory)
        weight += "/" + std::to_string(m_weightLimit);
    SetCaptionOf(m_weightLabels[index], weight);
    ShowStuffCount(m_countLabels[index], container);
}

void UnitStorageScreen::RefreshOverload()
{
    const int32_t weight = m_unitContainer ? m_unitContainer->GetWeight() : 0;
    // A limit of 0 means that none is checked. At a limit of 40, a weight of 40 is still allowed
    // and 41 is too much.
    const bool overloaded = m_weightLimit != 0 && weight > m_weightLimit;
    SetCaptionOf(m_statusLabel, overloaded ? Text(kOverloadedKey) + "\n\n" : "");
    // The label's event and hint change only when the state flips, so repeated redraws do not
    // start the highlight again.
    if (overloaded == m_overloadShown)
        return;
    m_overloadShown = overloaded;
    if (const IntrusivePtr<GUIComponent>& label = m_weightLabels[0]) {
        label->PlayEvent(overloaded ? "highlight" : "unhighlight");
        label->SetHint(overloaded ? Text(kOverweightHintKey) : "");
    }
}

void UnitStorageScreen::PlaceInSlot(
    const IntrusivePtr<GUIComponent>& slot, IntrusivePtr<SceneNode>& shown, const IntrusivePtr<SceneNode>& node)
{
    // The former node goes in any case, so a null node simply empties the slot.
    RemoveSceneNode(shown);
    if (!node || !slot || !slot->GetNode())
        return;
    node->SetLayer(GetLayer(), true);
    node->SetPosition(0, 0, kSlotItemDepth);
    node->SetAlpha(255);
    slot->GetNode()->Attach(node);
    shown = node;
}

// Changes only what a slot shows; the callers keep m_equipped in step themselves. A null item
// empties the slot and passes without a check. False means that nothing was touched, which
// PutOnSlot and MarkItem rely on.
bool UnitStorageScreen::SetEquipmentSlot(int32_t slot, const IntrusivePtr<Stuff>& item)
{
    if (slot < 0 || slot >= static_cast<int32_t>(Unit::kEquipSlots))
        return false;
    if (item && !MayEquipInSlot(item, slot, &m_unitBonus, m_playerLevel, ScreenNames[kUnitStorageScreen]))
        return false;
    const size_t k = static_cast<size_t>(slot);
    const IntrusivePtr<GUIComponent>& component = m_slots[k];
    const IntrusivePtr<GUIComponent>& emptyIcon = m_slotIcons[k];
    IntrusivePtr<SceneNode> node = item ? MakeItemNode(item, m_unitContainer, &m_unitBonus) : nullptr;
    PlaceInSlot(component, m_slotNodes[k], node);
    if (component) {
        std::string hint;
        if (item)
            hint = BuildStuffHint(item, &m_unitBonus, nullptr, m_playerLevel, m_unitContainer.Get(), true, false);
        else if (emptyIcon && emptyIcon->GetLastEvent() == kLockedSlotEvent)
            hint = Text(kSlotErrorKey);
        else
            hint = Text(kSlotHintKeys[k]);
        component->SetHint(hint);
    }
    // The placeholder icon is visible only while the slot is empty.
    if (emptyIcon)
        emptyIcon->SetVisible(!item);
    return true;
}

void UnitStorageScreen::SetPage(int32_t page)
{
    ShowPage(page);
    Refresh();
}

// Switches the page without a redraw, so that the constructor can set page and filter before its
// one Refresh; SetPage adds the redraw.
void UnitStorageScreen::ShowPage(int32_t page)
{
    Shared.page = page;
    for (size_t i = 0; i < kPages; ++i) {
        const bool selected = static_cast<int32_t>(i) == page;
        if (m_pageButtons[i])
            m_pageButtons[i]->SetEnabled(!selected);
        if (m_pages[i])
            m_pages[i]->SetVisible(selected);
    }
}

void UnitStorageScreen::SetStorageKind(int32_t kind)
{
    ShowStorageKind(kind);
    Refresh();
}

void UnitStorageScreen::ShowStorageKind(int32_t kind)
{
    Shared.kind = kind;
    for (size_t i = 0; i < kKinds; ++i) {
        // The active filter's button is disabled, which also keeps it from being chosen twice.
        if (m_kindButtons[i])
            m_kindButtons[i]->SetEnabled(static_cast<int32_t>(i) != kind);
    }
    std::string title = Text(kStorageTitleKey);
    // Keeps the index below within the button array. Kind 0 and unknown kinds leave the title
    // without an addition.
    const bool known = kind > kKindAll && kind < static_cast<int32_t>(kKinds);
    if (known && m_kindButtons[static_cast<size_t>(kind)])
        title += kKindMarkup + m_kindButtons[static_cast<size_t>(kind)]->GetHint();
    SetCaptionOf(m_storageTitle, title);
}

void UnitStorageScreen::UpdateMoney()
{
    const Player* player = StorageOwnPlayer();
    SetCaptionOf(m_cashLabel, std::to_string(player ? player->GetCoins(0) : 0) + kMoneyMarkup);
    // Applies the remembered pay mode again each time the amounts are renewed.
    UpdatePayMode(Shared.payMode);
}

void UnitStorageScreen::RefreshFace()
{
    // Fallen units keep the face and colour they got in ShowUnits.
    if (m_selectedUnit < 0 || !m_unitAlive[static_cast<size_t>(m_selectedUnit)])
        return;
    const IntrusivePtr<UnitFaceManager>& face = m_faceManagers[static_cast<size_t>(m_selectedUnit)];
    if (!face)
        return;
    // Built from the working copy and not from the record, so the face follows edits that are not
    // committed yet.
    face->SetAppearance(BuildOutfitInfo(m_equipped, m_unitContainer));
    face->Update(true);
}

// Replaces both containers. It does not redraw, so the grids show the former contents until
// Refresh runs.
void UnitStorageScreen::SetContainers(
    const IntrusivePtr<GameContainer>& unitItems, const IntrusivePtr<GameContainer>& storageItems)
{
    // A held item belongs to the former containers, so it is let go before they are replaced.
    SetHeldItem(nullptr);
    m_unitContainer = unitItems;
    m_storage = storageItems;
}

void UnitStorageScreen::OnNextUnitClick()
{
    SetHeldItem(nullptr);
    // Writes the slot edits to the present unit's record before SelectUnit loads the next one's;
    // sending waits for a later commit.
    CommitChanges(false);
    // The last unit is followed by unit 0, and so is the state before any selection, which is -1.
    // If the next unit has no record or container, the selection stays.
    const int32_t next = (m_selectedUnit + 1) % static_cast<int32_t>(kUnits);
    SelectUnit(next);
}

void UnitStorageScreen::OnKindButtonClick(const IntrusivePtr<GUIComponent>& button)
{
    SetStorageKind(TagOf(button));
}

void UnitStorageScreen::OnPageButtonClick(const IntrusivePtr<GUIComponent>& button)
{
    SetPage(TagOf(button));
}

// Closes the screen with the key that opens it. It is armed once the key's state differs from that
// at the opening. Opened with the key down, it needs a release and a new press; opened with the
// key up, the first press arms and closes in the same call.
bool UnitStorageScreen::CheckCloseKey()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    const bool down = keyboard && keyboard->IsKeyDown(KEY_I);
    if (!m_closeArmed && down != m_openingKeyDown)
        m_closeArmed = true;
    if (!m_closeArmed || !down)
        return false;
    // Set before Close, so ProcessInput does nothing more for a screen that is on its way out.
    m_closing = true;
    Close(nullptr);
    return true;
}

bool UnitStorageScreen::ShowPrize()
{
    // Takes at most one notice per call; further prizes wait for later calls.
    IntrusivePtr<PrizeNotify> notice = PrizeNotifyQueue::Instance()->Pop();
    if (!notice)
        return false;
    ScreenManager::Instance()->Push(MakeCounted<RewardScreen>(notice), 0, true);
    return true;
}

void UnitStorageScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    if (m_closing)
        return;
    // While the description is being put up, the rest of this pass is skipped, including the close
    // key.
    if (ShowDescriptionOnce(kDescriptionFlag, kDescriptionKey))
        return;
    // A deadline of 0 means that no spin is running. Until the deadline the reels are animated;
    // past it ShowGambleResult is called, so a spin does not go on without end.
    if (m_spinDeadline != 0) {
        if (GameNow() > m_spinDeadline)
            ShowGambleResult(true);
        else
            AnimateReels();
    }
    const FrameInput& input = GetInput();
    // Stored for SetHeldItem, which places a new held icon at the last known cursor position.
    m_cursorX = input.x;
    m_cursorY = input.y;
    // FollowHeldCursor stands first because it must run on each pass, even with an empty hand; its
    // result matters only while an item is held.
    if (FollowHeldCursor(m_cursorX, m_cursorY, Shared.cursor, m_heldNode) && m_heldItem)
        ReturnHeldItem();
    CheckCloseKey();
    ShowPrize();
}
