/*
 * Runs the player's view of a battle: it turns mouse and keyboard state into map scrolling, cursor
 * updates and orders to BattleController, and shows the controller's state in the minimap, player
 * list, timers, toolbar, chat and clan panel. ProcessInput finds presses and releases by comparing
 * with the values stored by its previous call, while Execute advances the clocks and the minimap
 * at throttled steps. Toolbar buttons carry their index as tag, and the click and hover handlers
 * use it to look up the slot that RebuildSlots filled. UpdatePlayerList has to run before
 * StepTurnTimer can show a clock, because it sets turnRow and the stored rows. Layout components
 * may be missing, so their uses test for null.
 */
#include "battle/view/GameScreen.h"

#include "battle/control/BattleController.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/MapView.h"
#include "battle/view/StuffSlotNode.h"
#include "battle/view/UnitWayPointManager.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "core/util/TextCase.h"
#include "gui/FormatText.h"
#include "gui/HintView.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PanelFrame.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "gui/TextRun.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameTrap.h"
#include "model/world/TeamColorTable.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "rules/StuffKinds.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The minimap's centre lies this far from the left and the top edge.
constexpr float kMinimapMargin = 100.0f;
constexpr float kMinimapDepth = -1.0f;
// A quarter of pi, that is 45 degrees in radians.
constexpr float kMinimapFrameRotation = 0.785398f;
constexpr float kMinimapFrameDepth = -2.0f;
constexpr float kMinimapPictureDepth = 1.0f;
constexpr float kMinimapUnitsDepth = 0.5f;
// The map scrolls when the mouse is beyond this share of the half screen.
constexpr float kEdgeShare = 0.47f;
constexpr float kAnnouncementLeft = 10.0f;
constexpr float kAnnouncementAboveBottom = 140.0f;

// A translucent dark background behind the remaining time and the announcements.
constexpr const char* kDarkParagraph = "#[!0x66000000]";
constexpr int64_t kTenMinutesSeconds = 600;
constexpr int64_t kHalfHourSeconds = 1800;
constexpr int32_t kRestFontLarge = 2;
constexpr int32_t kRestFontMedium = 1;
constexpr int32_t kRestFontSmall = 0;

constexpr int32_t kCountFont = 2;
constexpr uint32_t kCountColour = 0xFFFF3333;
constexpr int32_t kCountShadowType = -1;
constexpr uint32_t kCountShadowColour = 0xFF000000;
constexpr float kCountScale = 2.0f;
constexpr float kCountY = -230.0f;
// Times are counted from the node's start: invisible at 0, opaque from 100 to 600, then fading to
// nothing at 800, where the lifetime ends too.
constexpr int64_t kCountLifetimeMs = 800;
constexpr int64_t kCountShownAtMs = 100;
constexpr int64_t kCountFadesFromMs = 600;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueAlpha = 0xFF000000;
constexpr uint32_t kColourRgb = 0x00FFFFFF;
// White with zero alpha rather than plain zero: a fade between this and opaque white changes only
// the alpha, so the picture does not darken on the way.
constexpr uint32_t kGameScreenClearWhite = 0x00FFFFFF;

constexpr uint32_t kPromptToAll = 0xFFFFFFFF;
constexpr uint32_t kPromptToTeam = 0xFFFFFF00;
constexpr int32_t kEndTurnMessageFont = 1;
// The text typed into a freshly opened chat line.
constexpr uint32_t kChatLineColour = 0xFFFFFF22;

// Own player flags: marking others for abort, and seeing the spectators.
constexpr uint16_t kPlayerMayAbortOthers = 0x80;
// The bit for aborting others is part of this mask, so whoever has it sees the spectators as well.
constexpr uint16_t kPlayerSeesSpectators = 0x08 | 0x40 | 0x80;
// Participant states and the flag byte's abort mark.
constexpr int32_t kParticipantDisconnected = 2;
constexpr int32_t kParticipantWatching = 3;
constexpr int8_t kParticipantMayBeAborted = 0x04;
// A colour index outside the team colours.
constexpr uint32_t kPlayerRowFallbackColour = 0xFFFFFFFF;
// The flag count of a flag battle by the share captured.
constexpr int32_t kFlagBattleKind = 2;
constexpr uint32_t kFlagsFewColour = 0xFFFFFFFF;
constexpr uint32_t kFlagsHalfColour = 0xFFFFFF00;
constexpr uint32_t kFlagsMostColour = 0xFFFF2222;

constexpr uint32_t kAnnouncementColour = 0xFFFEFEBA;
constexpr int32_t kTextShadowType = -1;
constexpr uint32_t kTextShadowColour = 0xFF000000;

constexpr int32_t kNoticeFont = 2;
constexpr uint32_t kNoticeColour = 0xFFFFFFFF;
constexpr uint32_t kNoticeBackground = 0xAA000000;
constexpr float kNoticeMargin = 10.0f;
constexpr float kNoticeBackgroundDepth = 0.01f;

// The clan bonus panel around its buttons: the frame reaches kClanFrameTop above the first row and
// kClanFrameBelow below the last, kClanFrameSide beyond the outer columns' centres.
constexpr float kClanFrameSide = 38.0f;
constexpr float kClanFrameTop = -70.0f;
constexpr float kClanFrameBelow = 5.0f;
constexpr float kClanFrameExtraWidth = -3.0f;
constexpr float kClanFrameExtraHeight = -2.0f;
constexpr float kClanLastRowRoom = 33.0f;
constexpr float kClanPanelHeightExtra = 75.0f;
// The panel's right edge lies kClanPanelLeft from the left edge, its bottom kClanPanelAboveBottom above the bottom.
constexpr float kClanPanelLeft = 200.0f;
constexpr float kClanPanelAboveBottom = 115.0f;
constexpr float kClanPanelDepth = -144.0f;
constexpr float kClanButtonRootDepth = -2.0f;
constexpr float kClanButtonDepth = -1.0f;
constexpr float kClanCloseInset = 20.0f;
constexpr float kClanCloseY = -51.0f;
constexpr float kClanCloseDepth = -10.2f;
// The white frame round a feature under the pointer.
constexpr float kClanHoverLow = -34.0f;
constexpr float kClanHoverHigh = 35.0f;
constexpr uint32_t kClanHoverColour = 0xFFFFFFFF;
// Stunned and blinded above this.
constexpr float kClanStatusThreshold = 0.01f;
constexpr int32_t kNoClanFeature = -1;

constexpr const char* kBattleTeamChannel = "$bt";
constexpr const char* kBattleCommonChannel = "$bc";
// The lobby's common channel.
constexpr const char* kLobbyChannel = "";

void ShowComponent(const IntrusivePtr<GUIComponent>& component, bool visible)
{
    if (component)
        component->SetVisible(visible);
}

bool IsComponentShown(const IntrusivePtr<GUIComponent>& component)
{
    return component && component->IsVisible();
}

// "mm:ss".
std::string MinutesAndSeconds(int64_t seconds)
{
    // Minutes are not carried into hours: 3725 seconds give "62:05". Callers pass values that are
    // not negative.
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

// The time is absolute on the clock of the node that gets the keyframe, so callers add their
// offsets to that node's own Now().
IntrusivePtr<Keyframe> ColourKeyframe(int64_t time, uint32_t colour)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(colour);
    return keyframe;
}

bool IsOwnId(int64_t playerId)
{
    // Without an own player no id counts as own, not even 0, which keeps the turn checks false
    // before a login is complete.
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && own->id == playerId;
}

bool IsOwnPlayer(const IntrusivePtr<Player>& player)
{
    return player && IsOwnId(player->id);
}

// The turn's participant while the turn is the own one; null otherwise.
IntrusivePtr<PlayerItem> OwnTurnParticipant(const BattleController& battle)
{
    if (!battle.turnManager || !IsOwnId(battle.turnPlayerId))
        return nullptr;
    return battle.turnManager->FindPlayer(battle.turnPlayerId);
}

// "#{!0x...}" in upper-case hex.
std::string PlayerRowColour(uint32_t colour)
{
    char text[24];
    std::snprintf(text, sizeof(text), "#{!0x%X}", static_cast<unsigned>(colour));
    return text;
}

// " #{flag}" in the colour, the captured count two wide, "/" and the total.
std::string PlayerRowFlags(uint32_t colour, int16_t captured, int16_t total)
{
    // 3 captured of 12 gives " 3/12"; the padding keeps rows with one and two digits aligned.
    char text[24];
    std::snprintf(text, sizeof(text), "%2d/%d", captured, total);
    return " #{flag}" + PlayerRowColour(colour) + text;
}

// The weapon slots' nodes are refilled on every refresh.
void ClearPanelNode(const IntrusivePtr<GUIComponent>& component)
{
    // Detaching first keeps repeated refreshes from stacking new slot nodes on top of the old
    // ones.
    if (component && component->GetNode())
        component->GetNode()->DetachAll();
}

int32_t PanelOwnLevel()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own ? own->level : 0;
}

// The item's hint as its wearer sees it.
std::string PanelItemHint(const IntrusivePtr<Stuff>& item, const GameUnit& unit)
{
    return BuildStuffHint(item, &unit.bonus, &unit.status, PanelOwnLevel(), unit.container.Get(), true, false);
}

// The second weapon's frame is this share of the first slot's size.
constexpr float kSecondSlotScale = 0.6f;

// The weapon's slot node in the component's node, on that node's layer.
void PutWeaponSlotNode(
    const IntrusivePtr<GUIComponent>& slot, const IntrusivePtr<Stuff>& weapon, const GameUnit& unit, float scale = 1.0f)
{
    if (!slot || !slot->GetNode())
        return;
    IntrusivePtr<SceneNode> node = CreateStuffSlotNode(weapon, unit.container, &unit.bonus);
    if (!node)
        return;
    node->SetUniformScale(scale);
    node->SetPosition(0, 0, -0.1f);
    slot->GetNode()->Attach(node);
    // The layer is set after attaching and for the whole subtree, since the new node's parts would
    // otherwise stay on the layer they were created with.
    node->SetLayer(slot->GetNode()->GetLayer(), true);
}

// The toolbar's buttons: the first at kToolbarLeft, one every kToolbarStep while left of kToolbarRight.
constexpr float kToolbarLeft = 210.0f;
constexpr float kToolbarStep = 42.0f;
constexpr float kToolbarRight = 1050.0f;
constexpr float kToolbarButtonY = 5.0f;
constexpr float kToolbarButtonDepth = -0.5f;
constexpr int32_t kToolbarButtonWidth = 38;
constexpr int32_t kToolbarButtonHeight = 66;
constexpr const char* kToolbarCreateNode = "/-gui/component/btn-toolbar-create.xml";
constexpr const char* kToolbarDisableNode = "/-gui/component/btn-toolbar-disable.xml";
constexpr const char* kToolbarMouseInNode = "/-gui/component/btn-toolbar-mousein.xml";
constexpr const char* kToolbarMouseOverSound = "/sound/mouseover.ogg";
constexpr const char* kToolbarSpecialMode = "/-object/status/special_mode.xml";
constexpr const char* kToolbarKamikazeIcon = "/-object/status/kamikaze.xml";
constexpr const char* kToolbarOpticIcon = "/-object/status/upgrade_gui_icon_optic.xml";
constexpr const char* kToolbarSubswordIcon = "/-object/status/upgrade_gui_icon_subsword.xml";
constexpr const char* kToolbarSubgrenadeIcon = "/-object/status/upgrade_gui_icon_subgrenade.xml";
constexpr uint32_t kToolbarSpecialTint = 0xFFFFFF00;
constexpr float kToolbarIconY = -10.0f;
constexpr float kToolbarIconDepth = -0.1f;
constexpr float kToolbarItemIconScale = 0.5f;
constexpr float kToolbarCountX = 16.0f;
constexpr float kToolbarCountY = -9.0f;
constexpr float kToolbarCountDepth = -10.1f;
constexpr float kToolbarCostY = 9.0f;
constexpr float kToolbarCostDepth = -10.0f;
constexpr uint32_t kToolbarTextColour = 0xFFFFFFFF;
constexpr uint32_t kToolbarTextShadow = 0xFF000000;
constexpr int32_t kToolbarTextShadowType = -1;
// A medkit may go to a living mate closer than this, in cells.
constexpr float kToolbarMateReach = 1.6f;
// The hover label's offset from the pointer.
constexpr float kToolbarCostLabelDx = -30.0f;
constexpr float kToolbarCostLabelDy = -2.0f;
// Perk features and weapon classes the toolbar asks for.
constexpr size_t kToolbarGrenadeAutouse = 6;
constexpr size_t kToolbarGrenadeInventory = 7;
constexpr size_t kToolbarTrapDisarm = 11;
constexpr size_t kToolbarCureOther = 13;
constexpr int32_t kToolbarGrenadeClass = 6;
constexpr int32_t kToolbarSwordClass = 0;
constexpr int32_t kToolbarLauncherClass = 7;
constexpr int32_t kToolbarPopupFont = 1;

bool HasToolbarFeature(const GameUnit& unit, size_t feature)
{
    return unit.bonus.features[feature] != 0;
}

// -1 marks an item without a prototype, so the comparisons with the kinds simply fail and callers
// need no test of their own.
int32_t ToolbarProtoKind(const Stuff& stuff)
{
    return stuff.GetPrototype() ? stuff.GetPrototype()->GetKind() : -1;
}

// A fresh item of the prototype; null for an unknown one.
IntrusivePtr<Stuff> MakeToolbarItem(uint16_t protoId)
{
    // The item exists only for asking about cost, hint, icon and requirements; it is not put into
    // any container.
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(protoId);
    return item->GetPrototype() ? item : nullptr;
}

// The text node at the point, aligned there; null when nothing could be laid out.
IntrusivePtr<SceneNode> MakeToolbarText(const std::string& text, const Vector2& at, int horizontal, float depth)
{
    auto label = MakeCounted<SceneNode>();
    if (!LayoutTextRun(LanguageResources::Instance()->GetFont(0), text, label.Get(), kToolbarTextColour,
            kToolbarTextShadow, kToolbarTextShadowType, true))
        return nullptr;
    label->SetPosition(at.x, at.y, depth);
    label->AlignAt(at, horizontal, SceneNode::kAlignVerticalCentre, false);
    return label;
}

// The main pool covers the cost, it is the own turn and the unit is not walking.
bool ToolbarCommonChecks(const GameUnit& unit, int32_t cost)
{
    // Only the common pool counts here, so points that are good for moving alone do not enable a
    // button. The walking unit is recognised by object identity, so another unit's walk does not
    // block this one.
    const BattleController& battle = *BattleController::Instance();
    if (unit.GetActionPoints(GameUnit::kPointsCommon) < cost || !IsOwnId(battle.turnPlayerId))
        return false;
    return !(battle.wayPointWalker && battle.wayPointWalker->unit.Get() == &unit);
}

// A living own-team unit other than the unit stands closer than a medkit reaches.
bool HasMateInReach(const GameUnit& unit)
{
    const BattleController& battle = *BattleController::Instance();
    if (!battle.unitManager)
        return false;
    GameUnitManager::UnitList mates;
    battle.unitManager->GetTeamUnits(battle.ownTeam, mates);
    for (const IntrusivePtr<GameUnit>& mate : mates) {
        if (!mate || mate.Get() == &unit || !mate->IsStanding())
            continue;
        // Distance is measured between cells: a diagonal neighbour is about 1.41 away and in
        // reach, a mate two cells off in a straight line is at 2 and out of reach.
        const float dx = static_cast<float>(mate->cell.x - unit.cell.x);
        const float dy = static_cast<float>(mate->cell.y - unit.cell.y);
        if (std::hypot(dx, dy) < kToolbarMateReach)
            return true;
    }
    return false;
}

// The installed part's icon by its kind; null for kinds without one.
IntrusivePtr<SceneNode> MakeInstalledIcon(const Stuff& part)
{
    const int32_t kind = ToolbarProtoKind(part);
    const char* path = nullptr;
    if (kind == StuffProto::kKindOptic)
        path = kToolbarOpticIcon;
    else if (kind == StuffProto::kKindWeapon) {
        // The optic picture is the default for a weapon part; the sword and launcher classes
        // replace it below.
        path = kToolbarOpticIcon;
        if (part.GetWeaponType() == kToolbarSwordClass)
            path = kToolbarSubswordIcon;
        else if (part.GetWeaponType() == kToolbarLauncherClass)
            path = kToolbarSubgrenadeIcon;
    }
    return path ? NodeTemplateCache::Instance()->CreateNode(path) : nullptr;
}

void ClearToolbarHolder(const IntrusivePtr<GUIComponent>& holder)
{
    if (holder && holder->GetNode())
        holder->GetNode()->DetachAll();
}

void AttachToolbarNode(const IntrusivePtr<GUIComponent>& holder, const IntrusivePtr<SceneNode>& node)
{
    if (holder && holder->GetNode() && node)
        holder->GetNode()->Attach(node);
}

// The holder's node and its descendants on the holder's own layer again.
void RelayerToolbarHolder(const IntrusivePtr<GUIComponent>& holder)
{
    // Has to follow the last attach, because nodes added later would not receive the holder's
    // layer.
    if (holder && holder->GetNode())
        holder->GetNode()->SetLayer(holder->GetNode()->GetLayer(), true);
}

std::string ToolbarCostText(int32_t cost)
{
    return "#{ap} " + std::to_string(cost);
}

}

// Creates the pool of buttons once, all hidden. Later refreshes only change captions, icons, hints
// and slots, so a button's index stays bound to its place on the bar.
void GameScreen::Toolbar::Build(const IntrusivePtr<GUIComponent>& toolbarComponent,
    const GUIComponent::Handler& onClick, const GUIComponent::Handler& onMouseMove)
{
    component = toolbarComponent;
    if (!component)
        return;
    IntrusivePtr<Sound> mouseOver = SoundRepository::Instance()->GetSound(kToolbarMouseOverSound);
    NodeTemplateCache& templates = *NodeTemplateCache::Instance();
    // The first x is 210 and the step 42, so i = 19 lies at 1008 and i = 20 would reach 1050,
    // which is no longer left of the limit. At most 20 buttons are made, and entries of the array
    // beyond that stay null, which the Add methods check.
    for (int32_t i = 0; i < kToolbarButtons && kToolbarLeft + kToolbarStep * static_cast<float>(i) < kToolbarRight;
         ++i) {
        // This node is both the button's first picture and the one its enable event brings back.
        // The event nodes are created anew for each button, not shared.
        IntrusivePtr<SceneNode> normal = templates.CreateNode(kToolbarCreateNode);
        auto onEnable = MakeCounted<EventData>(nullptr, nullptr, normal);
        auto onDisable = MakeCounted<EventData>(nullptr, nullptr, templates.CreateNode(kToolbarDisableNode));
        auto mouseIn = MakeCounted<EventData>(mouseOver, nullptr, templates.CreateNode(kToolbarMouseInNode));
        auto mouseOut = MakeCounted<EventData>(nullptr, nullptr, templates.CreateNode(kToolbarCreateNode));
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(*component, normal, GUIComponent::kTypeButton);
        button->BindEvent(GUIComponent::kOnEnable, onEnable);
        button->BindEvent(GUIComponent::kOnDisable, onDisable);
        button->BindEvent(GUIComponent::kMouseIn, mouseIn);
        button->BindEvent(GUIComponent::kMouseOut, mouseOut);
        button->SetPosition(kToolbarLeft + kToolbarStep * static_cast<float>(i), kToolbarButtonY, kToolbarButtonDepth);
        button->SetWidth(kToolbarButtonWidth);
        button->SetHeight(kToolbarButtonHeight);
        // GetSlot uses this tag as the index into slots, so it has to equal the position in
        // buttons.
        button->SetTag(i);
        button->SetForceHint(true);
        button->SetVisible(false);
        button->SetHandler(GUIComponent::kClick, onClick);
        button->SetHandler(GUIComponent::kMouseMove, onMouseMove);
        buttons[static_cast<size_t>(i)] = button;
        // The holder is a child of its own that takes icon, count and cost, so refilling it leaves
        // the button's own node alone.
        iconHolders[static_cast<size_t>(i)] = GUIComponent::ConstructChild(*button, nullptr, GUIComponent::kTypeButton);
    }
}

// Fills the whole panel for the selected unit. A null unit, a dead one or one that is not the own
// player's hides the toolbar; the slots then keep their old content until a shown unit rebuilds
// them.
void GameScreen::Toolbar::Refresh(const IntrusivePtr<GameUnit>& unit)
{
    // An empty hint replaces whatever is on display, since it may describe a button or weapon that
    // is about to change.
    if (IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse())
        HintView::Show(*mouse, std::string());
    const bool shown = unit && unit->status.hp > 0 && unit->relation == GameUnit::kRelationOwn;
    ShowComponent(component, shown);
    BattleController& battle = *BattleController::Instance();
    // Called before the early return, so the tutorial also hears of a unit for which the panel is
    // hidden, and of null.
    battle.UpdateTutorialInventory(unit);
    if (!shown)
        return;
    std::string switchHint = Text("Screen.Game.changeHint");
    const uint16_t cost = unit->GetActionCost(GameUnit::kActionSwitchWeapon);
    // The price is mentioned only while a switch would cost something: not for a zero cost and not
    // when the switch is already charged.
    if (cost != 0 && !battle.IsWeaponSwitchCharged())
        switchHint += " (" + std::to_string(cost) + " AP #{ap})";
    if (swapWeaponButton)
        swapWeaponButton->SetHint(switchHint);
    ShowComponent(endButton, IsOwnId(battle.turnPlayerId));
    for (const IntrusivePtr<GUIComponent>& slot : { weaponSlot1, weaponSlot2, weaponSlot2Hint, secondWeaponIcon })
        ClearPanelNode(slot);
    if (weaponSlot1)
        weaponSlot1->SetHint("");
    if (IntrusivePtr<Stuff> first = unit->GetWeapon(Unit::kSlotFirstWeapon)) {
        if (weaponSlot1)
            weaponSlot1->SetHint(PanelItemHint(first, *unit));
        PutWeaponSlotNode(weaponSlot1, first, *unit);
    }
    if (IntrusivePtr<Stuff> second = unit->GetWeapon(Unit::kSlotSecondWeapon)) {
        PutWeaponSlotNode(weaponSlot2, second, *unit, kSecondSlotScale);
        // One hint for the switch: what it does and the weapon it brings, standing over the second weapon's frame.
        if (swapWeaponButton && weaponSlot2Hint && weaponSlot2Hint->GetNode()) {
            Vector2 size;
            IntrusivePtr<SceneNode> hint = CreateTextNode(switchHint + "\n" + PanelItemHint(second, *unit), size);
            // The hint is created invisible; ShowSecondWeapon fades it in when the pointer enters
            // the button and clears it again when the pointer leaves.
            hint->SetAlpha(0);
            swapWeaponButton->SetHintNode(hint, weaponSlot2Hint->GetNode()->GetWorldPosition());
        }
        if (secondWeaponIcon && secondWeaponIcon->GetNode()) {
            if (IntrusivePtr<SceneNode> icon = second->CreateIconNode(&unit->bonus, PanelOwnLevel(), 0)) {
                secondWeaponIcon->GetNode()->Attach(icon);
                // Relayered after attaching, for the same reason as the slot nodes.
                icon->SetLayer(secondWeaponIcon->GetNode()->GetLayer(), true);
            }
        }
    }
    RebuildSlots(unit);
}

// Assigns buttons from left to right, and the order of the blocks below also decides the function
// keys: special actions, installed parts, optics, grenades, traps, medkits, clan bonus. Moving a
// block changes the keys players press.
void GameScreen::Toolbar::RebuildSlots(const IntrusivePtr<GameUnit>& unit)
{
    for (int32_t i = 0; i < count; ++i)
        ShowComponent(buttons[static_cast<size_t>(i)], false);
    // Reset after hiding, because the loop above relies on the old count to know which buttons
    // were in use. From here on count is the index of the next free button.
    count = 0;
    if (!unit)
        return;
    const IntrusivePtr<Stuff> first = unit->GetWeapon(Unit::kSlotFirstWeapon);
    // Without a first weapon nothing at all is offered, including medkits and the clan bonus.
    if (!first)
        return;
    const IntrusivePtr<Stuff> second = unit->GetWeapon(Unit::kSlotSecondWeapon);
    const uint16_t u3 = first->GetInstalledUpgrade(3);
    const uint16_t u2 = first->GetInstalledUpgrade(2);
    const uint16_t u1 = first->GetInstalledUpgrade(1);
    const BattleController& battle = *BattleController::Instance();
    const GameContainer* container = unit->container.Get();

    // Either weapon of the grenade class is enough. The cost passed is 0, which AddActionButton
    // raises to 1.
    if (HasToolbarFeature(*unit, kToolbarGrenadeAutouse)
        && (first->GetWeaponType() == kToolbarGrenadeClass
            || (second && second->GetWeaponType() == kToolbarGrenadeClass)))
        AddActionButton(*unit, ToolbarSlot::kKamikaze, 0, nullptr);

    // Needs the perk, room for one more item, an own trap on the very cell of the unit, and skill
    // points that reach what the trap item requires. The trap is looked at through a fresh item of
    // its prototype, which also supplies the cost and the icon.
    if (HasToolbarFeature(*unit, kToolbarTrapDisarm) && container && container->HasRoomFor(1) && battle.trapManager) {
        const IntrusivePtr<GameTrap> trap = battle.trapManager->FindTrapAt(unit->cell);
        const IntrusivePtr<Stuff> item = trap && IsOwnId(trap->ownerId) && trap->GetPrototype()
            ? MakeToolbarItem(trap->GetPrototype()->id)
            : nullptr;
        if (item
            && item->GetRequiredSkill()
                <= GameRules::Instance()->GetSkillPoints(TrapProto::kSkillTrap, &unit->bonus)) {
            IntrusivePtr<SceneNode> icon = item->CreateIconNode(&unit->bonus, PanelOwnLevel(), 0);
            if (icon) {
                icon->SetUniformScale(kToolbarItemIconScale);
                icon->SetPosition(0, 0, 0);
                if (IntrusivePtr<SceneNode> mark = NodeTemplateCache::Instance()->CreateNode(kToolbarSpecialMode)) {
                    mark->SetColorRecursive(kToolbarSpecialTint, true);
                    mark->SetPosition(0, -5, -1);
                    icon->Attach(mark);
                }
            }
            AddActionButton(*unit, ToolbarSlot::kTrapDisarm, item->GetApCost(&unit->bonus), icon);
        }
    }

    // The parts appear in the order 3, 2, 1. A count of -1 prints no number; only part 2 gets a
    // real one, the ammunition counted for it.
    if (IntrusivePtr<Stuff> part = u3 ? MakeToolbarItem(u3) : nullptr)
        AddItemButton(*unit, part, -1, true);
    if (IntrusivePtr<Stuff> part = u2 ? MakeToolbarItem(u2) : nullptr)
        AddItemButton(*unit, part, BattleController::CountAmmo(*unit, part), true);
    if (IntrusivePtr<Stuff> part = u1 ? MakeToolbarItem(u1) : nullptr)
        AddItemButton(*unit, part, -1, true);
    // What follows reads the container, and the clan button comes after it, so a unit without a
    // container ends here.
    if (!container)
        return;

    PrototypeRepository& prototypes = *PrototypeRepository::Instance();
    for (uint16_t id : prototypes.ListStuffOfKind(StuffProto::kKindOptic)) {
        if (IntrusivePtr<Stuff> item = container->FindByProtoId(id))
            AddItemButton(*unit, item, -1, false);
    }
    // A button for each prototype the container holds, with its item count or, for stacks, its stacked count.
    const auto addHeld = [&](const std::vector<uint16_t>& ids, bool byStack) {
        for (uint16_t id : ids) {
            int32_t stacked = 0;
            // CountProto delivers both figures: the number of items as its result and the stacked
            // amount through the reference. Grenades and traps show the first, medkits the second,
            // and a figure of zero adds no button.
            const int32_t items = container->CountProto(id, stacked);
            if (const int32_t shown = byStack ? stacked : items; shown > 0)
                AddItemButton(*unit, container->FindByProtoId(id), shown, false);
        }
    };
    if (HasToolbarFeature(*unit, kToolbarGrenadeInventory))
        addHeld(prototypes.ListWeaponsOfType(kToolbarGrenadeClass), false);
    addHeld(prototypes.ListStuffOfKind(StuffProto::kKindTrap), false);
    addHeld(prototypes.ListStuffOfKind(StuffProto::kKindMedkit), true);
    AddClanBonusButton();
}

// Takes the next free button for an item, either from the container or built into the weapon. The
// count goes up only at the end, so a call that returns early leaves no gap in the row.
void GameScreen::Toolbar::AddItemButton(
    const GameUnit& unit, const IntrusivePtr<Stuff>& stuff, int32_t stackCount, bool installed)
{
    if (count >= kToolbarButtons || !stuff || !buttons[static_cast<size_t>(count)])
        return;
    const auto i = static_cast<size_t>(count);
    const IntrusivePtr<GUIComponent>& button = buttons[i];
    const IntrusivePtr<GUIComponent>& holder = iconHolders[i];
    const int16_t cost = stuff->GetApCost(&unit.bonus);
    const int32_t kind = ToolbarProtoKind(*stuff);
    // Passed on to MeetsRequirements, which gets told apart a thrown grenade from the other items
    // here.
    const bool grenadeLike = kind == StuffProto::kKindWeapon && stuff->GetWeaponType() == kToolbarGrenadeClass;
    bool enabled = ToolbarCommonChecks(unit, cost) && stuff->MeetsRequirements(&unit.bonus, PanelOwnLevel(), grenadeLike);
    button->SetEnabled(enabled);
    // Starting from a fresh slot keeps a mate target or an action kind of the previous refresh
    // from surviving on this button.
    slots[i] = ToolbarSlot();
    ClearToolbarHolder(holder);

    IntrusivePtr<SceneNode> icon;
    if (!installed) {
        icon = stuff->CreateIconNode(&unit.bonus, PanelOwnLevel(), 0);
        // With the perk and a living mate close by, a click on the medkit is marked as meant for a
        // mate. The flag is stored in the slot and handed to UseItem later; the extra mark on the
        // icon tells the player.
        if (kind == StuffProto::kKindMedkit && HasToolbarFeature(unit, kToolbarCureOther) && HasMateInReach(unit)) {
            slots[i].mateTarget = true;
            if (icon) {
                if (IntrusivePtr<SceneNode> mark = NodeTemplateCache::Instance()->CreateNode(kToolbarSpecialMode))
                    icon->Attach(mark);
            }
        }
    } else {
        icon = MakeInstalledIcon(*stuff);
        const GameContainer* container = unit.container.Get();
        // Installed parts that use ammunition also need matching ammunition in the container. The
        // search runs only if the button is still enabled, since it can only disable it.
        if (enabled && stuff->GetAmmoPerShot() != 0 && !(container && container->FindAmmoFor(stuff))) {
            enabled = false;
            button->SetEnabled(false);
        }
    }
    if (icon) {
        // Item icons are halved; icons of installed parts come from templates and keep their size.
        if (!installed)
            icon->SetUniformScale(kToolbarItemIconScale);
        icon->SetPosition(0, kToolbarIconY, kToolbarIconDepth);
        AttachToolbarNode(holder, icon);
    }
    // A single item shows no number, and neither does -1.
    if (stackCount > 1) {
        AttachToolbarNode(holder, MakeToolbarText(std::to_string(stackCount), Vector2(kToolbarCountX, kToolbarCountY),
            SceneNode::kAlignRight, kToolbarCountDepth));
    }
    if (cost != 0) {
        AttachToolbarNode(holder, MakeToolbarText(ToolbarCostText(cost), Vector2(0, kToolbarCostY),
            SceneNode::kAlignHorizontalCentre, kToolbarCostDepth));
    }
    RelayerToolbarHolder(holder);
    button->SetCaption("");
    button->SetVisible(true);
    // The key follows from the position: the first button answers to F1, the third to F3. This
    // relies on the function key codes being consecutive.
    button->SetHotkey(KEY_F1 + count);
    button->SetHint(PanelItemHint(stuff, unit));
    // The kind keeps the default of a new ToolbarSlot; item buttons are told apart by this
    // prototype id.
    slots[i].itemId = stuff->protoId;
    ++count;
}

// Adds a button for something that is not an item. The kind stored in the slot later selects the
// order in OnToolbarButtonClicked.
void GameScreen::Toolbar::AddActionButton(const GameUnit& unit, int32_t kind, int32_t cost, IntrusivePtr<SceneNode> icon)
{
    if (count >= kToolbarButtons || !buttons[static_cast<size_t>(count)])
        return;
    // The floor of 1 applies to the check, the hint and the price on the button alike, so the
    // kamikaze action passed with 0 is shown and tested as 1.
    if (cost <= 0)
        cost = 1;
    const auto i = static_cast<size_t>(count);
    const IntrusivePtr<GUIComponent>& button = buttons[i];
    const IntrusivePtr<GUIComponent>& holder = iconHolders[i];
    const bool enabled = ToolbarCommonChecks(unit, cost);
    std::string hint;
    if (kind == ToolbarSlot::kTrapDisarm)
        hint = Text("hint.trapdisarm");
    else if (kind == ToolbarSlot::kKamikaze) {
        // Replaces the icon argument, which is why the caller passes null for this kind.
        icon = NodeTemplateCache::Instance()->CreateNode(kToolbarKamikazeIcon);
        hint = Text("hint.kamikaze_suicide");
    }
    hint += FormatText(Text("hint.aprequire"), { cost });
    button->SetCaption("");
    button->SetEnabled(enabled);
    button->SetHotkey(KEY_F1 + count);
    slots[i] = ToolbarSlot();
    ClearToolbarHolder(holder);
    if (icon) {
        icon->SetPosition(0, kToolbarIconY, kToolbarIconDepth);
        AttachToolbarNode(holder, icon);
    }
    AttachToolbarNode(holder, MakeToolbarText(ToolbarCostText(cost), Vector2(0, kToolbarCostY),
        SceneNode::kAlignHorizontalCentre, kToolbarCostDepth));
    RelayerToolbarHolder(holder);
    button->SetVisible(true);
    button->SetHint(hint);
    slots[i].kind = kind;
    ++count;
}

void GameScreen::Toolbar::AddClanBonusButton()
{
    const BattleController& battle = *BattleController::Instance();
    GameClient* client = GameClient::Instance();
    // Needs a free button, a battle with clan features, a player who is not spectating, and clan
    // data that belongs to the player's present clan. The comparison of ids keeps data of another
    // clan from giving the button its emblem.
    if (count >= kToolbarButtons || !buttons[static_cast<size_t>(count)] || !battle.clanFeaturesEnabled
        || battle.spectator || !client->ownPlayer || !client->clanData || client->clanData->id == 0
        || client->clanData->id != client->ownPlayer->clanId)
        return;
    const IntrusivePtr<PlayerItem> participant
        = battle.turnManager ? battle.turnManager->FindPlayer(client->ownPlayer->id) : nullptr;
    if (!participant)
        return;
    // Battle and passive features both count, so a clan with passive ones alone still gets the
    // button and can look at them in the panel.
    std::vector<int16_t> active;
    participant->clanFeatures.CollectActive(ClanFeatures::kKindBattle, active);
    participant->clanFeatures.CollectActive(ClanFeatures::kKindPassive, active);
    if (active.empty())
        return;
    const auto i = static_cast<size_t>(count);
    const IntrusivePtr<GUIComponent>& button = buttons[i];
    // Only the turn matters, not action points or a walking unit: the button just opens the panel,
    // and OnClanBonusClicked checks the price of each feature.
    button->SetEnabled(IsOwnId(battle.turnPlayerId));
    button->SetHotkey(KEY_F1 + count);
    button->SetCaption("#{shield}#{^7}#{clan" + std::to_string(client->clanData->id) + "}");
    button->SetVisible(true);
    button->SetHint(Text("ClanFeatures.clanbonus"));
    slots[i] = ToolbarSlot();
    slots[i].kind = ToolbarSlot::kClanBonusPanel;
    ClearToolbarHolder(iconHolders[i]);
    ++count;
}

ToolbarSlot GameScreen::Toolbar::GetSlot(int32_t index) const
{
    // Slots past the count may still hold entries of an earlier, longer toolbar, so they are
    // answered with an empty slot. The result is a copy, which stays valid if the toolbar is
    // rebuilt during the click.
    if (index < 0 || index >= count || index >= kToolbarButtons)
        return ToolbarSlot();
    return slots[static_cast<size_t>(index)];
}

GameScreen::GameScreen()
{
    name = ScreenNames[kGameScreen];
    const bool loaded = Load(kLayoutPath);
    // Assigned once more after Load, so the name holds whatever loading does to it.
    name = ScreenNames[kGameScreen];
    // Screen coordinates have their origin in the middle. On a 1024 by 768 screen the centre of
    // the minimap is at (-412, -284).
    minimapCentre = Vector3(kMinimapMargin - ScreenWidth / 2, kMinimapMargin - ScreenHeight / 2, kMinimapDepth);
    // The limits are a share of the full size measured from the middle. At a width of 1024 they
    // are about -481 and 481, which leaves a strip of roughly 31 pixels on each side for
    // scrolling.
    edgeLeft = -kEdgeShare * ScreenWidth;
    edgeRight = kEdgeShare * ScreenWidth;
    edgeTop = -kEdgeShare * ScreenHeight;
    edgeBottom = kEdgeShare * ScreenHeight;
    GameClient* client = GameClient::Instance();
    client->autoCombat = false;
    if (onAreaBackdropHideRequested)
        onAreaBackdropHideRequested();
    if (client->currentArea && onMusicRequested)
        onMusicRequested(client->currentArea->music);
    SetCursor(0);
    Application::Instance()->GetGameTimer()->SetRunning(true);
    if (loaded)
        BindComponents();
    // Created even without a layout. It is registered with the scene graph by itself, so it does
    // not vanish with the screen's components and the destructor has to kill it.
    announcementRoot = MakeCounted<SceneNode>();
    announcementRoot->SetPosition(kAnnouncementLeft - ScreenWidth / 2, ScreenHeight / 2 - kAnnouncementAboveBottom, 0);
    SceneGraph::Instance()->RegisterNode(announcementRoot, true, true);
}

GameScreen::~GameScreen()
{
    // The minimap base is registered separately too, and its content and frame hang below it.
    if (toolbar.minimapBase)
        toolbar.minimapBase->Kill(true);
    if (announcementRoot)
        announcementRoot->Kill(true);
    if (onMusicRequested)
        onMusicRequested(kMenuMusic);
    // A screen still on the stack at exit may outlive the game client.
    if (!Singleton<GameClient>::Exists())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    // Unbinds only while the chat still writes into this screen's list. A newer screen may have
    // bound its own components already, and clearing those would leave it without a chat.
    if (messageList && chat.GetView() == messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

// Connects the layout with the handlers and stores the components used later. Runs only after a
// successful load; otherwise the members stay null and the methods skip them.
void GameScreen::BindComponents()
{
    using ClickHandler = void (GameScreen::*)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t);
    // Two ways to connect an event: bind for member functions that want the component and the
    // point, run for actions that ignore them.
    const auto bind = [this](const char* component, int32_t event, ClickHandler handler) {
        SetHandler(component, event, [this, handler](const IntrusivePtr<GUIComponent>& clicked, int32_t x, int32_t y) {
            (this->*handler)(clicked, x, y);
        });
    };
    const auto run = [this](const char* component, int32_t event, std::function<void()> action) {
        SetHandler(component, event,
            [action = std::move(action)](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { action(); });
    };
    bind("menubutton", GUIComponent::kClick, &GameScreen::OnMenuClicked);
    bind("closechatbutton", GUIComponent::kClick, &GameScreen::OnCloseChatClicked);
    bind("cancelbutton", GUIComponent::kClick, &GameScreen::OnCancelClicked);
    bind("bonuspanelclosebtn", GUIComponent::kClick, &GameScreen::OnBonusPanelCloseClicked);
    petButton = GetComponent("flagbutton");
    bind("flagbutton", GUIComponent::kClick, &GameScreen::OnPetButtonClicked);
    ShowComponent(petButton, BattleController::Instance()->GetGameParams().header.gametype != kTutorialKind);
    chatRoot = GetComponent("chatroot");
    // The prompt is empty while the chat window is open, so it is recomputed whenever the window's
    // visibility changes, by whichever way that happened.
    run("chatroot", GUIComponent::kOnHide, [this] { UpdateChatPrompt(); });
    run("chatroot", GUIComponent::kOnShow, [this] { UpdateChatPrompt(); });
    chatTabs = GetObject<GUITab>("chattab");
    editBox = GetObject<GUIEditBox>("editbox");
    messageList = GetObject<GUIEditBox>("messagelist");
    // Needs the tabs, the list and the edit box fetched just above, and ends by hiding chatRoot.
    // The input line is not fetched yet, so a prompt update triggered by that does nothing.
    BindChat();
    chatButton = GetComponent("chatbutton");
    run("chatbutton", GUIComponent::kClick, [this] { OnChatButtonClicked(); });
    debugLabel = GetComponent("debugmsg");
    restTimerLabel = GetComponent("gameresttimer");
    ShowComponent(restTimerLabel, false);
    clanBonusPanel = GetComponent("clanbonuspanel");
    ShowComponent(clanBonusPanel, false);
    toolbar.Build(
        GetComponent("toolbar"),
        [this](const IntrusivePtr<GUIComponent>& clicked, int32_t x, int32_t y) { OnToolbarButtonClicked(clicked, x, y); },
        [this](const IntrusivePtr<GUIComponent>& moved, int32_t x, int32_t y) { OnToolbarMouseMove(moved, x, y); });
    toolbar.apRow = GetComponent("value_ap");
    toolbar.apCounter = GetComponent("value_ap_counter");
    toolbar.weaponSlot1 = GetComponent("weaponslot1");
    toolbar.weaponSlot2 = GetComponent("weaponslot2");
    toolbar.weaponSlot2Hint = GetComponent("weaponslot2hint");
    // This component serves as a position marker for the hint node, so it is made transparent
    // rather than hidden.
    if (toolbar.weaponSlot2Hint && toolbar.weaponSlot2Hint->GetNode())
        toolbar.weaponSlot2Hint->GetNode()->SetAlpha(0);
    // Nothing covers the second weapon's frame where it rests: it is out of view by its alpha.
    if (const IntrusivePtr<GUIComponent> frame = GetComponent("weaponslot2frame"); frame && frame->GetNode())
        frame->GetNode()->SetAlpha(0);
    toolbar.secondWeaponIcon = GetComponent("secondweaponicon");
    toolbar.inputBox = GetComponent("inputbox");
    toolbar.cinema = GetComponent("cinema");
    toolbar.endButton = GetComponent("endbutton");
    toolbar.nextUnitButton = GetComponent("nextunitbutton");
    toolbar.inventoryButton = GetComponent("inventorybutton");
    toolbar.swapWeaponButton = GetComponent("swapweaponbutton");
    bind("endbutton", GUIComponent::kClick, &GameScreen::OnEndTurnClicked);
    bind("nextunitbutton", GUIComponent::kClick, &GameScreen::OnNextUnitClicked);
    bind("inventorybutton", GUIComponent::kClick, &GameScreen::OnInventoryClicked);
    run("swapweaponbutton", GUIComponent::kMouseIn, [this] { ShowSecondWeapon(true); });
    run("swapweaponbutton", GUIComponent::kMouseOut, [this] { ShowSecondWeapon(false); });
    bind("swapweaponbutton", GUIComponent::kClick, &GameScreen::OnSwapWeaponClicked);
    bind("weaponslot1", GUIComponent::kClick, &GameScreen::OnWeaponSlot1Clicked);
    toolbar.playerList = GetObject<GUIList>("playerlist");
    if (toolbar.playerList) {
        toolbar.playerList->SetBackgroundColour(kPlayerListBackground);
        toolbar.playerList->EnableScrollBar(false);
        toolbar.playerList->SetSelectorColour(kPlayerListSelector);
    }
}

void GameScreen::BindChat()
{
    MessageManager& chat = GameClient::Instance()->messages;
    chat.BindGui(chatTabs, messageList, editBox);
    chat.HideChannels(kLobbyChannel);
    chat.RebuildTabs();
    // The channels belong to the message manager, which outlives the screen, so a later battle may
    // find them there and must not create them twice.
    if (!chat.FindChannel(kBattleTeamChannel))
        chat.CreateChannel(kBattleTeamChannel, true, false);
    if (!chat.FindChannel(kBattleCommonChannel))
        chat.CreateChannel(kBattleCommonChannel, true, true);
    // Done after both channels exist, as the active one is looked up by name.
    chat.SetActiveChannel(chat.FindChannel(kBattleCommonChannel));
    ShowComponent(chatRoot, false);
}

void GameScreen::Execute()
{
    // Holds a reference to the screen during the call, since something run from the base class may
    // drop the last other one. The members used below would be gone without it.
    IntrusivePtr<GameScreen> self(this);
    GUIScreen::Execute();
    const int64_t now = CoreNow();
    // Only the minimap is throttled here; the two timers compare the same time with their own
    // steps.
    if (now > lastRun + kThrottleMs) {
        lastRun = now;
        UpdateMinimap();
    }
    StepTurnTimer(now);
    StepRestTimer(now);
    // Called with the full room, so it removes expired lines, and lines too many if the room has
    // shrunk.
    DropAnnouncements(GetAnnouncementRoom());
}

void GameScreen::ProcessInput()
{
    // As in Execute: a handler started from here may close the screen, and the code below still
    // uses it.
    IntrusivePtr<GameScreen> self(this);
    GUIScreen::ProcessInput();
    InputManager& input = *InputManager::Instance();
    IntrusivePtr<Mouse> mouse = input.GetMouse();
    IntrusivePtr<Keyboard> keyboard = input.GetKeyboard();
    if (mouse) {
        // Moves the origin from the top left corner to the middle of the screen, the system that
        // the edges, the minimap and the component tests use.
        mousePos = Vector2(static_cast<float>(mouse->GetX()) - ScreenWidth / 2,
            static_cast<float>(mouse->GetY()) - ScreenHeight / 2);
    }
    const bool moved = (mousePos - s_lastMouse).Length() > 0.5f;
    s_lastMouse = mousePos;

    const bool leftDown = mouse && mouse->IsLeftDown();
    const bool rightDown = mouse && mouse->IsRightDown();
    const bool middleDown = mouse && mouse->IsMiddleDown();
    // Map orders are given on release, not on press. The state of the previous call is needed for
    // that, so the stored values are replaced only after the comparison.
    const bool leftReleased = !leftDown && s_lastLeft;
    const bool rightReleased = !rightDown && s_lastRight;
    const bool middleChanged = middleDown != s_lastMiddle;
    s_lastLeft = leftDown;
    s_lastRight = rightDown;
    s_lastMiddle = middleDown;

    int modifier = 0;
    const int key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    const auto isCtrl = [](int code) { return code == KEY_LCONTROL || code == KEY_RCONTROL; };
    const bool ctrlHeld = isCtrl(modifier);
    const bool shiftHeld = modifier == KEY_LSHIFT || modifier == KEY_RSHIFT;
    // Both changes of Ctrl are compared with the stored modifier, which therefore must not be
    // overwritten before this point.
    const bool ctrlPressed = ctrlHeld && !isCtrl(s_lastModifier);
    const bool ctrlReleased = !ctrlHeld && isCtrl(s_lastModifier);
    const int lastKey = s_lastKey;
    s_lastModifier = modifier;
    s_lastKey = key;
    // True only in the first call in which the key is seen, so holding a key does not repeat its
    // action.
    const auto pressed = [key, lastKey](int code) { return key == code && lastKey != code; };
    const bool graveReleased = lastKey == KEY_GRAVE && key != KEY_GRAVE;

    const bool arrowsHeld = keyboard
        && (keyboard->IsKeyDown(KEY_LEFT) || keyboard->IsKeyDown(KEY_RIGHT) || keyboard->IsKeyDown(KEY_UP)
            || keyboard->IsKeyDown(KEY_DOWN));

    MapView& view = *MapView::Instance();
    const CellPoint cell = view.ScreenToCell(mousePos, true);
    const bool cellChanged = cell != s_lastCell;
    s_lastCell = cell;

    BattleController& battle = *BattleController::Instance();
    // Without movement the last cell stays valid, and the conversion is skipped.
    if (moved)
        minimapCell = MinimapPointToCell(mousePos);
    const CellPoint mapSize = battle.GetMapSize();
    // Row and column 0 belong to the minimap as well.
    const bool overMinimap = minimapCell.x >= 0 && minimapCell.x < mapSize.x && minimapCell.y >= 0
        && minimapCell.y < mapSize.y;

    ScrollMap(arrowsHeld, overMinimap, leftDown);

    // Ctrl may change what the pointer means without any movement of the mouse, so the controller
    // is told of both the press and the release.
    if (ctrlPressed || ctrlReleased)
        battle.OnMapMouse();
    const bool overMap = !overMinimap && !IsPointerOverHud();
    if (cellChanged || moved || middleChanged) {
        if (overMap)
            battle.UpdateCursorCell(cell, middleChanged);
        else
            battle.UpdateCursorCell(CellPoint(-1, -1), false);
    }
    // The second argument tells left from right; if both buttons come up in the same call it
    // counts as a left click.
    if ((leftReleased || rightReleased) && overMap)
        battle.PerformAction(cell, leftReleased, false);
    if (pressed(KEY_TAB) && !shiftHeld && !ctrlHeld)
        battle.SelectNextUnit(true, false);
    // Return takes the same path as the button, which opens the input line when it is hidden and
    // sends when it is shown.
    if (pressed(KEY_RETURN) && chatButton)
        chatButton->Click(true);

    // While the input line is open these keys belong to the text, so typing a word does not end
    // the turn or switch the weapon.
    if (!IsInputLineShown()) {
        for (int code : { KEY_E, KEY_I, KEY_Q, KEY_1, KEY_2, KEY_3, KEY_A, KEY_F }) {
            if (pressed(code))
                RunBattleKey(code);
        }
        if (graveReleased)
            ToggleChatWindow();
    } else if (graveReleased && editBox) {
        // What the key itself typed, in either code page, counts as nothing typed.
        const std::string typed = ToLowerCodePage(editBox->GetText());
        if (typed.empty() || typed == "`" || typed == "\xB8") {
            HideChat();
            editBox->SetText("");
        }
    }

    if (cellChanged && debugLabel)
        debugLabel->SetCaption(std::to_string(cell.x) + " | " + std::to_string(cell.y));
}

// Chooses one source for this call: held arrows first, then the minimap, then the screen edges.
// Arrows and edges produce a vector that is limited and applied at the end, while a click on the
// minimap jumps at once.
void GameScreen::ScrollMap(bool arrowsHeld, bool overMinimap, bool leftDown)
{
    MapView& view = *MapView::Instance();
    Vector2 v;
    if (!IsInputLineShown() && arrowsHeld) {
        // The pointer can be used without a test because arrowsHeld is true only with a keyboard
        // present.
        const Keyboard& keys = *InputManager::Instance()->GetKeyboard();
        if (keys.IsKeyDown(KEY_LEFT))
            v.x = -kArrowScrollStep;
        else if (keys.IsKeyDown(KEY_RIGHT))
            v.x = kArrowScrollStep;
        if (keys.IsKeyDown(KEY_UP))
            v.y = -kArrowScrollStep;
        else if (keys.IsKeyDown(KEY_DOWN))
            v.y = kArrowScrollStep;
    } else if (overMinimap) {
        if (leftDown) {
            // Scrolling to the negated screen point of a cell brings that cell to the middle of
            // the view. The vector stays zero here.
            const Vector3 point = view.CellToScreen(minimapCell, false);
            view.ScrollTo(Vector2(-point.x, -point.y), true);
        }
    } else if ((mousePos.x < edgeLeft || mousePos.x > edgeRight || mousePos.y < edgeTop || mousePos.y > edgeBottom)
        && !IsOverComponent(mousePos)) {
        // The vector grows with the distance past the limit: with a limit of 481 a pointer at 500
        // gives 19, so the map moves faster close to the border.
        if (mousePos.x < edgeLeft)
            v.x = mousePos.x - edgeLeft;
        else if (mousePos.x > edgeRight)
            v.x = mousePos.x - edgeRight;
        if (mousePos.y < edgeTop)
            v.y = mousePos.y - edgeTop;
        else if (mousePos.y > edgeBottom)
            v.y = mousePos.y - edgeBottom;
    }
    const float length = v.Length();
    // Small vectors are dropped, which also covers the calls in which no source applied.
    if (length <= kEdgeScrollDeadZone)
        return;
    // Scaled as a whole, so the direction of a diagonal scroll is kept and only its speed is
    // limited.
    if (length > kEdgeScrollLimit)
        v = v * (kEdgeScrollLimit / length);
    // Subtracted, because the map has to move against the direction in which the view travels.
    view.ScrollTo(view.GetScrollPosition() - v * kEdgeScrollFactor, true);
}

void GameScreen::RunBattleKey(int32_t key)
{
    BattleController& battle = *BattleController::Instance();
    // Going through the button gives the key the same handler as the mouse.
    const auto click = [](const IntrusivePtr<GUIComponent>& button) {
        if (button)
            button->Click(true);
    };
    switch (key) {
    case KEY_E: click(toolbar.endButton); break;
    case KEY_I: click(toolbar.inventoryButton); break;
    case KEY_Q: click(toolbar.swapWeaponButton); break;
    case KEY_F: click(petButton); break;
    case KEY_A: battle.EnterSplashAttackMode(); break;
    case KEY_1:
    case KEY_2:
    case KEY_3: {
        // The digit keys map to indices 0 to 2, which relies on their codes being consecutive. A
        // unit id of 0 marks an empty place.
        const IntrusivePtr<::Unit>& unit = GameClient::Instance()->units[static_cast<size_t>(key - KEY_1)];
        if (unit && unit->unitId != 0)
            battle.SelectUnit(unit->unitId, false);
        break;
    }
    default: break;
    }
}

bool GameScreen::IsInputLineShown() const
{
    return toolbar.inputBox && toolbar.inputBox->IsOwnVisible();
}

// Decides whether the pointer belongs to the interface instead of the map: the bottom left corner
// rectangle, the bottom bar, any component under it, or an approach area of this screen.
bool GameScreen::IsPointerOverHud() const
{
    const float left = -ScreenWidth / 2;
    const float bottom = ScreenHeight / 2;
    if (mousePos.x >= left && mousePos.x <= left + kHudCornerWidth && mousePos.y >= bottom - kHudCornerHeight
        && mousePos.y <= bottom)
        return true;
    return IsOverBottomBar(mousePos) || IsOverComponent(mousePos) || !ApproveAreas::IsOutside(this, mousePos);
}

bool GameScreen::IsOverBottomBar(const Vector2& point) const
{
    const IntrusivePtr<GUIComponent>& bar = toolbar.cinema;
    if (!bar || !bar->IsVisible() || !bar->GetNode())
        return false;
    Vector2 low;
    Vector2 high;
    // The bounds are relative to the node, so its world position is added before comparing with
    // the point.
    bar->GetNode()->GetBounds(low, high, true, true);
    const Vector3 at = bar->GetNode()->GetWorldPosition();
    return point.x >= at.x + low.x && point.x <= at.x + high.x && point.y >= at.y + low.y && point.y <= at.y + high.y;
}

// Turns a screen point back into a map cell by undoing the minimap's turn by 45 degrees and its
// scale. The centre of the minimap is the middle of the map: for 64 by 48 cells it gives (32, 24).
// Points outside give cells outside the map, which the caller tests, and without a map the result
// is (0, 0).
CellPoint GameScreen::MinimapPointToCell(const Vector2& point) const
{
    const BattleController& battle = *BattleController::Instance();
    const Map* map = battle.visualMap ? battle.visualMap->GetMap().Get() : nullptr;
    const int32_t width = map ? map->width : 0;
    const int32_t height = map ? map->height : 0;
    const float dx = point.x - minimapCentre.x;
    const float dy = point.y - minimapCentre.y;
    // The length along a map axis is (dx - dy) / sqrt(2) pixels. As u already holds (dx - dy) / 2,
    // the missing factor of sqrt(2) is put in here together with the cells per pixel.
    const float s = std::sqrt(2.0f) * static_cast<float>(std::max(width, height)) / kMinimapSpan;
    float u = (dx - dy) / 2;
    float v = (dx + dy) / 2;
    // The cast below cuts towards zero, so negative offsets are pushed one unit further out
    // beforehand.
    if (u < 0)
        u -= 1;
    if (v < 0)
        v -= 1;
    return CellPoint(static_cast<int32_t>(u * s + static_cast<float>(width) / 2),
        static_cast<int32_t>(v * s + static_cast<float>(height) / 2));
}

// Toggles only the window with the messages; the input line is shown and focused in both cases.
void GameScreen::ToggleChatWindow()
{
    ShowComponent(chatRoot, !IsComponentShown(chatRoot));
    // Announcements are not shown beside an open chat window, and the ones on display go away too.
    DropAnnouncements(0);
    sayToAll = true;
    ShowComponent(toolbar.inputBox, true);
    if (editBox)
        editBox->SetFocus(true);
    UpdateChatPrompt();
}

// Rebuilds the rows and remembers which of them has the turn. The rows are stored without the
// clock, so that StepTurnTimer can put a fresh time in front of the same text at each step.
void GameScreen::UpdatePlayerList()
{
    ++m_playerListUpdates;
    // -1 means that no row has the turn, and StepTurnTimer stops on it. It stays so if the active
    // participant has no row.
    turnRow = -1;
    playerRows.clear();
    const BattleController& battle = *BattleController::Instance();
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    const uint16_t ownFlags = own ? own->flags : 0;
    const bool mayAbort = (ownFlags & kPlayerMayAbortOthers) != 0;
    const bool seesSpectators = (ownFlags & kPlayerSeesSpectators) != 0;
    const bool ownTurn = IsOwnId(battle.turnPlayerId);
    GameTurnManager::PlayerList participants;
    if (battle.turnManager)
        battle.turnManager->GetTeamPlayers(0, participants);
    for (const IntrusivePtr<PlayerItem>& participant : participants) {
        if (!participant || !participant->player)
            continue;
        std::string row = FormatPlayerRow(*participant, seesSpectators, mayAbort);
        if (row.empty())
            continue;
        if (participant->player->id == battle.turnPlayerId) {
            // Taken from the rows added so far, not from the participant's index, because skipped
            // spectators would shift it.
            turnRow = static_cast<int32_t>(playerRows.size());
            if (ownTurn)
                row = kOwnTurnRowPrefix + row;
        }
        playerRows.push_back(std::move(row));
    }
    if (!toolbar.playerList)
        return;
    toolbar.playerList->Clear();
    for (const std::string& row : playerRows)
        toolbar.playerList->AddLine(row);
}

// Builds one line of markup from the inside out: colour, clan icon, name and level first, then
// marks in front and behind. An empty result means that this viewer may not see the participant.
std::string GameScreen::FormatPlayerRow(const PlayerItem& participant, bool seesSpectators, bool mayAbort) const
{
    const BattleController& battle = *BattleController::Instance();
    const Player& player = *participant.player;
    bool alive = true;
    if (participant.value == kParticipantWatching) {
        if (!seesSpectators)
            return "";
    } else {
        // A participant without living units is drawn as defeated; the same holds while there is
        // no unit manager. Watchers skip this test and keep their team colour.
        alive = battle.unitManager && battle.unitManager->CountLivingPlayerUnits(player.id) != 0;
    }
    const uint32_t colour = alive ? TeamColorOr(participant.index, kPlayerRowFallbackColour) : kDefeatedRowColour;
    const ClanTagBlock* clans = GameClient::Instance()->allClans.Get();
    const IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(player.clanId) : nullptr;
    // Nicknames are free text, so they are escaped; characters that look like markup would
    // otherwise be carried out as markup in the list.
    std::string row = PlayerRowColour(colour) + (clan ? clan->GetIconMarkup() : std::string()) + " "
        + EscapeMarkup(player.GetNick()) + " [" + std::to_string(player.level) + "]";
    const bool isOwn = IsOwnId(player.id);
    if (isOwn || participant.team == static_cast<uint8_t>(battle.ownTeam))
        row = "#{friendunit}" + row;
    if (!battle.soloTeams)
        row += " " + PlayerRowColour(TeamColorOr(participant.team, kPlayerRowFallbackColour)) + "#{teamcolor}";
    // A negative count means that there is nothing to show about flags. Zero is shown.
    if (participant.flagCount >= 0) {
        uint32_t flagColour = kFlagsFewColour;
        if (battle.GetGameParams().header.gametype == kFlagBattleKind && participant.flagTarget != 0) {
            // The target was tested against zero just above, as it divides here. Of three flags,
            // one gives 0.33 and the first colour, two give 0.67 rounded but 0.6667 in fact and
            // the second, three the last.
            const float share = static_cast<float>(participant.flagCount) / static_cast<float>(participant.flagTarget);
            flagColour = share < 0.34f ? kFlagsFewColour : share < 0.67f ? kFlagsHalfColour : kFlagsMostColour;
        }
        row += PlayerRowFlags(flagColour, participant.flagCount, participant.flagTarget);
    }
    // Added after the friend mark, so it stands in front of it.
    if (participant.value == kParticipantDisconnected)
        row = kDisconnectedPrefix + row;
    // The player sees the own abort mark, while marks of others need the flag for it.
    if ((mayAbort || isOwn) && (participant.byte1 & kParticipantMayBeAborted) != 0)
        row += "#{btn_abort}";
    return row;
}

void GameScreen::UpdateMinimap()
{
    BattleController& battle = *BattleController::Instance();
    if (!battle.visualMap || !battle.visualMap->GetMap())
        return;
    // Built on demand, since the map may not be loaded yet when the screen is constructed; a
    // failed attempt is repeated at the next update.
    if (!toolbar.minimapBase)
        BuildMinimapBase();
    if (!toolbar.minimapBase)
        return;
    if (battle.minimapChanged) {
        // The controller raises this flag when its pictures change; clearing it here keeps the
        // content from being rebuilt at each update.
        battle.minimapChanged = false;
        if (toolbar.minimapContent) {
            // The controller may hand the same pictures again: they must not die with the old content.
            for (const IntrusivePtr<SceneNode>& picture : { battle.minimapNode, battle.minimapUnitsNode }) {
                if (picture && picture->GetParent() == toolbar.minimapContent.Get())
                    toolbar.minimapContent->Detach(picture, false);
            }
            toolbar.minimapContent->Kill(true);
        }
        toolbar.minimapContent = MakeCounted<SceneNode>();
        if (battle.minimapNode) {
            battle.minimapNode->SetPosition(0, 0, kMinimapPictureDepth);
            toolbar.minimapContent->Attach(battle.minimapNode);
        }
        if (battle.minimapUnitsNode) {
            battle.minimapUnitsNode->SetPosition(0, 0, kMinimapUnitsDepth);
            toolbar.minimapContent->Attach(battle.minimapUnitsNode);
        }
        toolbar.minimapContent->SetLayer(GetLayer(), true);
        toolbar.minimapBase->Attach(toolbar.minimapContent);
    }
    if (toolbar.minimapFrame) {
        const Map& map = *battle.visualMap->GetMap();
        // The frame lives inside the scaled base, so its position is in cells. On a map of 64 by
        // 64 with the view at (40, 32) it stands at (-8, 0) from the middle.
        const Vector2 centre = MapView::Instance()->GetScrollPositionInCells();
        toolbar.minimapFrame->SetPosition(static_cast<float>(map.width) / 2 - centre.x,
            static_cast<float>(map.height) / 2 - centre.y, kMinimapFrameDepth);
    }
}

void GameScreen::BuildMinimapBase()
{
    const VisualMap& visualMap = *BattleController::Instance()->visualMap;
    const Map& map = *visualMap.GetMap();
    // The longer side fills the span, so a map that is not square keeps its proportions.
    const int32_t span = std::max(map.width, map.height);
    IntrusivePtr<SceneNode> base = visualMap.CreateMinimapNode();
    if (!base || span <= 0)
        return;
    toolbar.minimapBase = base;
    base->SetPositionVec(minimapCentre, true);
    base->SetLayer(GetLayer(), true);
    base->SetRotation(kMinimapRotation, true);
    // One unit inside the base is now one cell, and all children can use cell coordinates.
    base->SetUniformScale(kMinimapSpan / static_cast<float>(span));
    // Half the sides of the visible area in cells, from the screen size and the half size of a
    // cell, with one cell of allowance. The square root of two belongs to the turn by 45 degrees
    // between the screen and the map's axes.
    const float a = (1 + ScreenWidth * std::sqrt(2.0f) / (2 * MapView::kCellHalfWidth)) / 2;
    const float b = (1 + ScreenHeight * std::sqrt(2.0f) / (2 * MapView::kCellHalfHeight)) / 2;
    toolbar.minimapFrame
        = NodeTemplateCache::Instance()->CreateRectangleOutline(Vector2(-a, -b), Vector2(a, b), kMinimapFrameColour);
    if (toolbar.minimapFrame) {
        toolbar.minimapFrame->SetLayer(GetLayer(), true);
        toolbar.minimapFrame->SetRotation(kMinimapFrameRotation, true);
        base->Attach(toolbar.minimapFrame);
    }
    SceneGraph::Instance()->RegisterNode(base, true, true);
}

// Counts down the active participant's time locally between updates from outside, writes it into
// the list row and starts the large count for the own last seconds.
void GameScreen::StepTurnTimer(int64_t now)
{
    BattleController& battle = *BattleController::Instance();
    if (battle.turnPlayerId == 0 || turnRow < 0 || now <= lastTurnTick + kTurnTimerStepMs)
        return;
    // The first step only sets the reference; without this the whole clock value would be
    // subtracted.
    const int64_t elapsed = lastTurnTick != 0 ? now - lastTurnTick : 0;
    lastTurnTick = now;
    const IntrusivePtr<PlayerItem> participant
        = battle.turnManager ? battle.turnManager->FindPlayer(battle.turnPlayerId) : nullptr;
    if (!participant)
        return;
    // With 5200 ms left and 250 ms elapsed, 4950 remain, and the row shows 00:04, because the
    // milliseconds are cut off.
    int64_t remaining = static_cast<int64_t>(participant->timeLeft) - elapsed;
    std::string prefix;
    if (remaining < 0) {
        // Clamped before the cast to an unsigned type below, where a negative value would turn
        // into a huge time.
        remaining = 0;
        prefix = kOverdueTurnPrefix;
        if (IsOwnId(battle.turnPlayerId))
            battle.ClosePopups();
    }
    participant->timeLeft = static_cast<uint32_t>(remaining);
    const int64_t seconds = remaining / 1000;
    if (toolbar.playerList && static_cast<size_t>(turnRow) < playerRows.size()) {
        toolbar.playerList->SetLine(
            turnRow, prefix + MinutesAndSeconds(seconds) + " " + playerRows[static_cast<size_t>(turnRow)]);
    }
    // The clock runs several times a second at most steps, so the last shown second is remembered
    // and each number appears once. Other players' turns show no count.
    if (seconds > kCountFromSeconds || seconds == s_lastCountShown || !IsOwnPlayer(participant->player))
        return;
    s_lastCountShown = static_cast<int32_t>(seconds);
    ++s_countsShown;
    ShowLastSecondsCount(s_lastCountShown);
    if (seconds <= kBeepFromSeconds) {
        if (IntrusivePtr<Sound> beep = SoundRepository::Instance()->GetSound(kBeepSound))
            beep->Play();
    }
}

// Puts a large number on the screen that appears, stays and fades by its keyframes. Its lifetime
// ends with the last of them, so no one has to remove it.
void GameScreen::ShowLastSecondsCount(int32_t seconds)
{
    auto count = MakeCounted<SceneNode>();
    count->SetTimer(Application::Instance()->GetTimer(), true, true);
    const int64_t start = count->Now();
    // The text is centred on the count's own point, which the scale keeps in place.
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(std::to_string(seconds), text, kCountFont, kCountColour, kCountShadowType, kCountShadowColour);
    text->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    count->Attach(text);
    count->SetUniformScale(kCountScale);
    count->SetPosition(0, kCountY, 0);
    count->SetLifetime(kCountLifetimeMs);
    count->SetLayer(kCountLayer, true);
    // Starts invisible; the first keyframe brings it to full strength.
    count->SetAlpha(0);
    count->AddKeyframe(ColourKeyframe(start + kCountShownAtMs, kOpaqueWhite));
    count->AddKeyframe(ColourKeyframe(start + kCountFadesFromMs, kOpaqueWhite));
    count->AddKeyframe(ColourKeyframe(start + kCountLifetimeMs, kGameScreenClearWhite));
    SceneGraph::Instance()->RegisterNode(count, true, true);
    m_countNode = count;
}

void GameScreen::StepRestTimer(int64_t now)
{
    if (now <= lastRestTick + kRestTimerStepMs)
        return;
    const int64_t elapsed = lastRestTick != 0 ? now - lastRestTick : 0;
    // Once the time has run out the value is left alone, so it does not drift further below zero.
    if (restTimeMs > 0)
        restTimeMs -= elapsed;
    lastRestTick = now;
    if (!restTimerLabel)
        return;
    // Hidden when no time is set, when it has run out, and as long as more remains than the
    // display limit allows.
    if (restTimeMs <= 0 || restTimeMs >= kRestShownBelowMs) {
        restTimerLabel->SetVisible(false);
        return;
    }
    const int64_t seconds = restTimeMs / 1000;
    // The font grows as the end comes near: 1800 seconds use the small one, 1799 the medium one
    // and 599 the large one.
    restTimerLabel->GetCaptionStyle().font = seconds < kTenMinutesSeconds ? kRestFontLarge
        : seconds < kHalfHourSeconds                                     ? kRestFontMedium
                                                                         : kRestFontSmall;
    restTimerLabel->SetCaption(kDarkParagraph + MinutesAndSeconds(seconds));
    restTimerLabel->SetVisible(true);
}

void GameScreen::SetOwnTurn(bool own)
{
    m_ownTurn = own;
    if (toolbar.endButton)
        toolbar.endButton->SetEnabled(own);
    // The bar takes the opposite state of the end button: it is enabled while someone else has the
    // turn.
    if (toolbar.cinema)
        toolbar.cinema->SetEnabled(!own);
}

void GameScreen::RefreshUnitPanel(const IntrusivePtr<GameUnit>& unit)
{
    m_panelUnit = unit;
    ++m_panelRefreshes;
    toolbar.Refresh(unit);
    // Mode and cost of zero mean that no points are marked as about to be spent. A null unit is
    // ignored there, while Refresh hides the toolbar for it.
    ShowActionPoints(unit, 0, 0);
    BattleController::Instance()->UpdateTutorialEquip(unit);
}

// Shows a text with a dark background in the middle that grows out of a point after the delay and
// shrinks back before its lifetime ends. The keyed times are absolute on the root's clock.
void GameScreen::ShowBattleNotice(const std::string& text, int32_t delayMs)
{
    if (text.empty())
        return;
    m_notice = text;
    auto root = MakeCounted<SceneNode>();
    root->SetTimer(Application::Instance()->GetTimer(), true, true);
    const int64_t start = root->Now();
    auto textNode = MakeCounted<SceneNode>();
    BuildTextBlock(text, textNode, kNoticeFont, kNoticeColour, kTextShadowType, kTextShadowColour);
    textNode->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, -1, false);
    root->Attach(textNode);
    Vector2 low;
    Vector2 high;
    // Measured before the background is attached, so that only the text determines the size of the
    // quad.
    textNode->GetBounds(low, high, true, false);
    auto background = MakeCounted<SceneNode>();
    SpriteGeometry quad;
    // A text of 200 by 30 gets a quad of 220 by 50, and the anchor moves it by the margin, so the
    // border is equal on all sides.
    quad.Init(high.x - low.x + 2 * kNoticeMargin, high.y - low.y + 2 * kNoticeMargin, -1, -1);
    quad.anchorX = kNoticeMargin;
    quad.anchorY = kNoticeMargin;
    quad.SetColor(kNoticeBackground);
    background->SetGeometry(quad);
    background->SetPosition(0, 0, kNoticeBackgroundDepth);
    textNode->Attach(background);
    root->SetLayer(kNoticeLayer, true);
    root->SetPosition(0, 0, 0);
    root->SetLifetime(delayMs + kNoticeLifetimeMs);
    // With no size the notice stays out of sight during the delay, until the first scale animation
    // starts.
    root->SetUniformScale(0);
    const int64_t shown = start + delayMs;
    root->AnimateScale(true, shown, shown + kNoticeScaleMs, Vector2(0, 0), Vector2(1, 1));
    // Ends at the delay plus the lifetime, the same moment at which the node expires, so it never
    // jumps back to full size.
    root->AnimateScale(true, shown + kNoticeLifetimeMs - kNoticeScaleMs, shown + kNoticeLifetimeMs, Vector2(1, 1),
        Vector2(0, 0));
    SceneGraph::Instance()->RegisterNode(root, true, true);
    m_noticeNode = root;
}

void GameScreen::ShowAnnouncement(const std::string& text)
{
    // Nothing is queued: an announcement that arrives while the chat window is open is dropped.
    if (text.empty() || IsComponentShown(chatRoot) || !announcementRoot)
        return;
    std::vector<std::string> rows;
    WordWrap(text, kAnnouncementWidth, LanguageResources::Instance()->GetFont(kAnnouncementFont),
        kAnnouncementWordLimit, &rows, nullptr);
    ShowAnnouncementRows(std::move(rows));
}

// Adds rows below each other and moves the common root up by one step for each of them. Older rows
// thus rise while the newest lands at the same height.
void GameScreen::ShowAnnouncementRows(std::vector<std::string> rows)
{
    if (IsComponentShown(chatRoot) || !announcementRoot)
        return;
    const size_t room = GetAnnouncementRoom();
    // Cuts rows that would not fit; the smaller of both sizes is used so that a short text is not
    // padded with empty rows.
    rows.resize(std::min(rows.size(), room));
    for (const std::string& row : rows) {
        if (row.empty())
            continue;
        // Frees one place before adding. The room is at least 1, so the subtraction cannot wrap
        // around.
        DropAnnouncements(room - 1);
        auto line = MakeCounted<SceneNode>();
        const int64_t start = line->Now();
        BuildTextBlock(kDarkParagraph + row, line, kAnnouncementFont, kAnnouncementColour, kTextShadowType,
            kTextShadowColour);
        // With n rows added so far, the line lies n steps down in a root already moved up n steps.
        // After the move below it ends one step above the root's starting point, for whatever n.
        // The counter therefore must not go down when lines are dropped.
        line->SetPosition(0, kAnnouncementStep * static_cast<float>(announcementCount), 0);
        line->SetLifetime(kAnnouncementLifetimeMs);
        line->AddKeyframe(ColourKeyframe(start + kAnnouncementFadeFromMs, kOpaqueWhite));
        line->AddKeyframe(ColourKeyframe(start + kAnnouncementLifetimeMs, kGameScreenClearWhite));
        line->SetLayer(GetLayer(), true);
        announcementRoot->Attach(line);
        if (announcementRoot->GetLayer() != GetLayer())
            announcementRoot->SetLayer(GetLayer(), true);
        const Vector3 at = announcementRoot->GetPosition();
        announcementRoot->SetPosition(at.x, at.y - kAnnouncementStep, at.z);
        ++announcementCount;
        m_announcements.push_back({ line, row });
    }
}

// The number of rows between the top of the screen and the announcement height. The lower bound of
// 1 also covers a screen so low that the height would be negative.
size_t GameScreen::GetAnnouncementRoom()
{
    const auto rows = static_cast<int64_t>((ScreenHeight - kAnnouncementAboveBottom) / kAnnouncementStep);
    return static_cast<size_t>(std::max<int64_t>(rows, 1));
}

// Removes from the front until no more than the given number remain and the oldest is still alive;
// 0 removes them all. Looking at the front is enough, since the lines share one lifetime and stand
// in order of age.
void GameScreen::DropAnnouncements(size_t kept)
{
    while (!m_announcements.empty()
        && (m_announcements.size() > kept || !m_announcements.front().node->IsAlive())) {
        announcementRoot->Detach(m_announcements.front().node, true);
        m_announcements.pop_front();
    }
}

std::vector<std::string> GameScreen::GetAnnouncements() const
{
    std::vector<std::string> texts;
    texts.reserve(m_announcements.size());
    for (const Announcement& announcement : m_announcements)
        texts.push_back(announcement.text);
    return texts;
}

// The line names its audience by text and colour, but the text disappears while the chat window is
// open. Has to be called after each change of sayToAll.
void GameScreen::UpdateChatPrompt()
{
    const IntrusivePtr<GUIComponent>& line = toolbar.inputBox;
    if (!line)
        return;
    line->SetCaptionColor(sayToAll ? kPromptToAll : kPromptToTeam, false);
    const char* prompt = sayToAll ? "Screen.Game.saytoall" : "Screen.Game.saytofriend";
    line->SetCaption(IsComponentShown(chatRoot) ? std::string() : Text(prompt));
}

void GameScreen::OnChatButtonClicked()
{
    const IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    const int modifier = keyboard ? keyboard->GetModifierKey() : 0;
    // With Shift held the click does nothing, whether it came from the mouse or from Return.
    if (modifier == KEY_LSHIFT || modifier == KEY_RSHIFT)
        return;
    const bool ctrl = modifier == KEY_LCONTROL || modifier == KEY_RCONTROL;
    const IntrusivePtr<GUIComponent>& line = toolbar.inputBox;
    if (!line || !editBox)
        return;
    if (line->IsOwnVisible()) {
        SendChatLine(ctrl);
        return;
    }
    // Ctrl while opening chooses the team for this line. The choice is kept until the line is
    // opened again or the chat window is toggled.
    sayToAll = !ctrl;
    line->SetVisible(true);
    UpdateChatPrompt();
    editBox->SetText("");
    editBox->SetTextColor(kChatLineColour);
    editBox->SetFocus(true);
}

// Sends what stands in the edit box. ParseChatTarget splits it into a recipient and the text; an
// empty text sends nothing and only closes the line.
void GameScreen::SendChatLine(bool toTeam)
{
    const std::string typed = editBox->GetText();
    const bool chatShown = IsComponentShown(chatRoot);
    std::string target;
    std::string body;
    GameClient::Instance()->messages.ParseChatTarget(typed, target, body, chatShown);
    // Used only with the chat window closed and no recipient typed. Ctrl at sending directs this
    // one message to the team, even if the line was opened for all.
    if (target.empty() && !chatShown)
        target = !sayToAll || toTeam ? kBattleTeamChannel : kBattleCommonChannel;
    bool blocked = false;
    // On failure the line stays open with its text, so the player can change it or try again.
    if (!body.empty() && !SendChatText(target, body, blocked, true))
        return;
    if (!chatShown)
        ShowComponent(toolbar.inputBox, false);
    // A blocked text is not offered again by the history, though the box is emptied all the same.
    if (!blocked)
        InputHistory::Instance()->Add(typed);
    editBox->SetText("");
}

void GameScreen::HideChat()
{
    ShowComponent(chatRoot, false);
    ShowComponent(toolbar.inputBox, false);
}

void GameScreen::OnMenuClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    ScreenManager::Instance()->Push(MakeCounted<GameMenuScreen>(), 0, true);
}

void GameScreen::OnCloseChatClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    HideChat();
}

// Closes one thing per call, in this order: clan panel, input line, chat window. With all three
// open it takes three calls, and the fourth opens the menu.
void GameScreen::OnCancelClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y)
{
    if (clanBonusPanel && clanBonusPanel->IsOwnVisible())
        clanBonusPanel->SetVisible(false);
    else if (IsComponentShown(toolbar.inputBox))
        toolbar.inputBox->SetVisible(false);
    else if (IsComponentShown(chatRoot))
        chatRoot->SetVisible(false);
    else
        OnMenuClicked(component, x, y);
}

void GameScreen::OnBonusPanelCloseClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    ShowComponent(clanBonusPanel, false);
}

void GameScreen::OnPetButtonClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->TogglePetCommandMode();
}

void GameScreen::OnEndTurnClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Screen.Game.endturnpopup"), kEndTurnMessageFont, 0);
    // The turn ends only through the popup's yes; the handler is static, so it does not depend on
    // this screen still being there.
    popup->SetYesCallback(&GameScreen::OnEndTurnConfirmed);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void GameScreen::OnEndTurnConfirmed(GUIScreen&)
{
    SendEndTurn();
}

void GameScreen::OnNextUnitClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->SelectNextUnit(true, false);
}

void GameScreen::OnInventoryClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController& battle = *BattleController::Instance();
    battle.OpenUnitInventory(battle.selectedUnitId);
}

void GameScreen::OnSwapWeaponClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->RequestWeaponSwitch();
}

void GameScreen::OnWeaponSlot1Clicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->EnterSplashAttackMode();
}

// Turns a click on the bar into an order, with the slot found through the button's tag. Kinds
// without a case of their own are passed on as the ability's number.
void GameScreen::OnToolbarButtonClicked(const IntrusivePtr<GUIComponent>& component, int32_t, int32_t)
{
    if (!component)
        return;
    const ToolbarSlot slot = toolbar.GetSlot(static_cast<int32_t>(component->GetTag()));
    BattleController& battle = *BattleController::Instance();
    switch (slot.kind) {
    case ToolbarSlot::kItem:
        battle.UseItem(slot.itemId, slot.mateTarget);
        break;
    case ToolbarSlot::kKamikaze: {
        auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
        popup->SetMessageText(Text("hint.kamikaze_suicide_popup"), kToolbarPopupFont, 0);
        popup->SetYesCallback(&GameScreen::OnKamikazeConfirmed);
        ScreenManager::Instance()->Push(popup, 0, true);
        break;
    }
    case ToolbarSlot::kClanBonusPanel:
        // Toggled before the panel is filled, because ShowClanBonusPanel returns without building
        // when it is hidden. In between, the armed feature, the selection and the action mode are
        // reset, so that no earlier choice remains active.
        ShowComponent(clanBonusPanel, !IsComponentShown(clanBonusPanel));
        battle.armedClanFeature = -1;
        battle.SelectUnit(battle.selectedUnitId, true);
        battle.SetActionMode(BattleController::kModeNone, 0);
        ShowClanBonusPanel();
        break;
    default:
        battle.RequestAbility(static_cast<uint32_t>(slot.kind));
        break;
    }
}

void GameScreen::OnKamikazeConfirmed(GUIScreen&)
{
    BattleController::Instance()->RequestAbility(ToolbarSlot::kKamikaze);
}

void GameScreen::OnToolbarMouseMove(const IntrusivePtr<GUIComponent>& component, int32_t, int32_t)
{
    BattleController& battle = *BattleController::Instance();
    const IntrusivePtr<GameUnit> unit = battle.unitManager ? battle.unitManager->FindLivingUnit(battle.selectedUnitId)
                                                           : nullptr;
    // The costs depend on the unit's bonuses, so without a living selected unit there is nothing
    // to show.
    if (!unit || !component)
        return;
    const ToolbarSlot slot = toolbar.GetSlot(static_cast<int32_t>(component->GetTag()));
    int32_t cost = 0;
    if (slot.kind == ToolbarSlot::kKamikaze || slot.kind == ToolbarSlot::kTrapDisarm)
        cost = 1;
    else if (slot.kind == ToolbarSlot::kItem && slot.itemId != 0) {
        if (const IntrusivePtr<Stuff> item = MakeToolbarItem(slot.itemId))
            cost = item->GetApCost(&unit->bonus);
    }
    battle.ShowApCostLabel(
        Vector2(mousePos.x + kToolbarCostLabelDx, mousePos.y + kToolbarCostLabelDy), 0, cost, cost, false);
}

// Refreshes the clan panel and closes it when the turn is not the own one. It also drops an armed
// feature once one has been used, even if the panel is hidden.
void GameScreen::ShowClanBonusPanel()
{
    BattleController& battle = *BattleController::Instance();
    const IntrusivePtr<PlayerItem> participant = OwnTurnParticipant(battle);
    if (!participant)
        ShowComponent(clanBonusPanel, false);
    if (battle.usedClanFeature != kNoClanFeature)
        battle.armedClanFeature = kNoClanFeature;
    if (!participant || !clanBonusPanel || !clanBonusPanel->IsOwnVisible())
        return;
    const int32_t living = battle.unitManager ? battle.unitManager->CountLivingPlayerUnits(battle.turnPlayerId) : 0;
    ClanFeatures& features = participant->clanFeatures;
    std::vector<size_t> shown;
    for (size_t i = 0; i < ClanFeatures::kCount; ++i) {
        const int32_t kind = ClanFeatures::GetKind(i);
        int8_t& level = features.entries[i].level;
        if (kind == ClanFeatures::kKindClanWide || level == 0)
            continue;
        // Written into the participant's own data and not just for display, so the later click
        // sees the lowered level too. Only levels above zero are compared with the number of
        // living units.
        if (level > 0 && living < ClanFeatures::GetRequiredUnits(i))
            level = ClanFeatures::kLevelUnusable;
        // Battle features go to the front and the rest to the back, so usable ones come first and
        // stand in reverse order. With battle features 2 and 5 and passive 3 the result is 5, 2,
        // 3.
        if (kind == ClanFeatures::kKindPassive || level < 0)
            shown.push_back(i);
        else if (kind == ClanFeatures::kKindBattle)
            shown.insert(shown.begin(), i);
    }
    const auto count = static_cast<int32_t>(shown.size());
    const auto fitting = static_cast<int32_t>((ScreenWidth - kClanBonusSideRoom) / kClanBonusStep);
    // As many columns as fit and are needed, but not fewer than the minimum, which has to stay
    // above zero because columns divides below.
    const int32_t columns = std::max(kClanBonusMinColumns, std::min(fitting, count));
    FillClanBonusButtons(shown, features, columns);

    const int32_t rows = count / columns;
    const int32_t rest = count % columns;
    const float half = static_cast<float>((columns - 1) * kClanBonusStep) / 2;
    const float outer = half + kClanFrameSide;
    // The height spans the steps from the first row to the last, plus room for that last row.
    // Seven features in three columns give two full rows and a rest, so two steps; six give one
    // step.
    const float height = static_cast<float>((rest == 0 ? rows - 1 : rows) * kClanBonusStep) + kClanLastRowRoom;
    if (IntrusivePtr<GUIComponent> close = clanBonusPanel->FindChild("bonuspanelclosebtn", true))
        close->SetPosition(outer - kClanCloseInset, kClanCloseY, kClanCloseDepth);
    // The panel is placed by its middle: adding outer puts its left side 200 from the left border
    // of the screen. Subtracting the height makes it grow upwards, so the last row stays in place.
    clanBonusPanel->SetPosition(
        outer + kClanPanelLeft - ScreenWidth / 2, ScreenHeight / 2 - kClanPanelAboveBottom - height, kClanPanelDepth);
    clanBonusPanel->SetWidth(static_cast<int32_t>(2 * outer));
    clanBonusPanel->SetHeight(static_cast<int32_t>(height + kClanPanelHeightExtra));
    const IntrusivePtr<GUIComponent> framePanel = clanBonusPanel->FindChild("cbpanel", true);
    if (!framePanel || !framePanel->GetNode())
        return;
    // The frame depends on the number of rows and columns, so the old one is removed before a new
    // one is built.
    framePanel->GetNode()->DetachAll();
    auto frame = MakeCounted<SceneNode>();
    BuildPanelFrame(NodeTemplateCache::Instance()->Spawn(kClanBonusFrame, 0), kClanBonusFill, kClanFrameExtraWidth,
        kClanFrameExtraHeight, *frame, -outer, kClanFrameTop, outer, height + kClanFrameBelow);
    frame->SetLayer(GetLayer(), true);
    framePanel->GetNode()->Attach(frame);
}

// Replaces all buttons of the panel. They are laid out from the root's position, which lies half
// the width of the columns to the left, so that the grid is centred on the panel.
void GameScreen::FillClanBonusButtons(const std::vector<size_t>& features, const ClanFeatures& levels, int32_t columns)
{
    const IntrusivePtr<GUIComponent> root = clanBonusPanel->FindChild("bonusbtnroot", true);
    if (!root)
        return;
    // Goes over a copy, because RemoveChild changes the list being read.
    for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(root->GetChildren()))
        root->RemoveChild(child);
    root->SetPosition(-static_cast<float>((columns - 1) * kClanBonusStep) / 2, 0, kClanButtonRootDepth);

    // An invisible quad is the resting picture of each button; the mouse-out event puts it back in
    // place of the hover frame.
    auto blank = MakeCounted<SceneNode>();
    SpriteGeometry quad;
    quad.Init(2, 2, -1, -1);
    quad.SetColor(kGameScreenClearWhite);
    // Keeps the quad's zero alpha from being passed on to its child nodes.
    quad.colorAppliesToChild = false;
    blank->SetGeometry(quad);
    auto hover = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> sample = NodeTemplateCache::Instance()->Spawn(kClanBonusFrame, 0)) {
        sample->SetColorRecursive(kClanHoverColour, true);
        BuildPanelFrame(sample, 0, 0, 0, *hover, kClanHoverLow, kClanHoverLow, kClanHoverHigh, kClanHoverHigh);
    }
    // Both events and their nodes are made once and used by all buttons of the panel.
    auto mouseOut = MakeCounted<EventData>(nullptr, nullptr, blank);
    auto mouseIn = MakeCounted<EventData>(nullptr, nullptr, hover);
    const GUIComponent::Handler onClick = [this](const IntrusivePtr<GUIComponent>& clicked, int32_t x, int32_t y) {
        OnClanBonusClicked(clicked, x, y);
    };
    for (size_t k = 0; k < features.size(); ++k) {
        const size_t feature = features[k];
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(*root, blank, GUIComponent::kTypeButton);
        button->name = "cb" + std::to_string(feature);
        button->SetWidth(kClanBonusButtonSize);
        button->SetHeight(kClanBonusButtonSize);
        button->SetForceHint(true);
        button->BindEvent(GUIComponent::kMouseIn, mouseIn);
        button->BindEvent(GUIComponent::kMouseOut, mouseOut);
        button->SetHandler(GUIComponent::kClick, onClick);
        // The tag is the feature's number, not the place in the grid, because the order changes
        // with the levels.
        button->SetTag(static_cast<int64_t>(feature));
        // Passive and unusable features stay in the grid as disabled buttons, with a hint that
        // still explains them.
        const bool usable = ClanFeatures::GetKind(feature) == ClanFeatures::kKindBattle && levels.GetLevel(feature) > 0;
        button->SetEnabled(usable);
        button->SetCaptionColor(usable ? kClanBonusEnabledCaption : kClanBonusDisabledCaption, false);
        button->SetCaption(levels.FormatButton(feature, true));
        button->SetHint(levels.FormatHint(feature));
        button->SetVisible(true);
        // Filled row by row: with three columns the entry k = 4 goes to column 1 of row 1.
        const auto column = static_cast<int32_t>(k) % columns;
        const auto row = static_cast<int32_t>(k) / columns;
        button->SetPosition(static_cast<float>(column * kClanBonusStep), static_cast<float>(row * kClanBonusStep),
            kClanButtonDepth);
    }
}

// Checks a click step by step and reports the first obstacle as a floating text at the button: one
// feature already used, no own turn, no level, too few points, or conditions of the feature
// itself. Only a successful use closes the panel.
void GameScreen::OnClanBonusClicked(const IntrusivePtr<GUIComponent>& component, int32_t, int32_t)
{
    if (!component)
        return;
    const auto feature = static_cast<size_t>(component->GetTag());
    const Vector3 at = component->GetWorldPosition();
    BattleController& battle = *BattleController::Instance();
    battle.LockActions(kClanBonusLockMs);
    // While a unit walks, the click is ignored without a message.
    if (battle.wayPointWalker)
        return;
    if (battle.usedClanFeature != kNoClanFeature) {
        ShowClanBonusText(at, "ClanFeatures.clanbonusmsg0");
        return;
    }
    const IntrusivePtr<PlayerItem> participant = OwnTurnParticipant(battle);
    if (!participant) {
        ShowClanBonusText(at, "ClanFeatures.clanbonusmsg2");
        return;
    }
    if (participant->clanFeatures.GetLevel(feature) <= 0) {
        ShowClanBonusText(at, "ClanFeatures.clanbonusmsg1");
        return;
    }
    const IntrusivePtr<GameUnit> unit = battle.FindLivingUnit(battle.selectedUnitId);
    const int16_t cost = participant->clanFeatures.GetBonus(feature);
    // A feature without a price needs no unit at this point; with a price, a missing unit gives
    // the same message as too few points.
    if (cost != 0 && (!unit || cost > unit->GetActionPoints(GameUnit::kPointsCommon))) {
        ShowClanBonusText(at, "ClanFeatures.clanbonusmsg3");
        return;
    }
    // Must come before UseClanFeature, which may choose a new mode that this reset would undo.
    battle.SetActionMode(BattleController::kModeNone, 0);
    if (!UseClanFeature(feature, unit)) {
        ShowClanBonusText(at, "ClanFeatures.clanbonusmsg5");
        return;
    }
    ShowComponent(clanBonusPanel, false);
}

// Features work in three ways: some switch to a mode in which a target is chosen, some are armed
// for a following action, and some are sent at once. The result false means that the conditions
// are not met and nothing was sent.
bool GameScreen::UseClanFeature(size_t feature, const IntrusivePtr<GameUnit>& unit)
{
    BattleController& battle = *BattleController::Instance();
    // The unit is the selected one.
    const auto send = [&battle, feature] {
        SendBattleAction527(static_cast<uint8_t>(feature), battle.selectedUnitId, 0, CellPoint(0, 0));
        // Returning true lets the call stand last in the conditions below, where it runs only if
        // the tests before it hold.
        return true;
    };
    switch (feature) {
    // The only case here that needs no selected unit, as it goes straight to choosing a target.
    case ClanFeatures::kSatellite:
        battle.SetActionMode(BattleController::kModeSatellite, 0);
        return true;
    case ClanFeatures::kTeleport:
    case ClanFeatures::kVampirism:
        if (!unit)
            return false;
        battle.SetActionMode(
            feature == ClanFeatures::kTeleport ? BattleController::kModeTeleport : BattleController::kModeVampirism, 0);
        return true;
    case ClanFeatures::kConcentration:
    case ClanFeatures::kRetaliation:
    case ClanFeatures::kMarauder:
        if (!unit)
            return false;
        // Nothing is sent yet: the number is stored with the controller, and the unit is selected
        // anew.
        battle.armedClanFeature = static_cast<int32_t>(feature);
        battle.SelectUnit(battle.selectedUnitId, true);
        return true;
    // The recoveries are refused for a unit that does not suffer from the condition, so none is
    // spent for nothing.
    case ClanFeatures::kStunRecovery:
        return unit && unit->status.shock > kClanStatusThreshold && send();
    case ClanFeatures::kBlindRecovery:
        return unit && unit->status.blindness > kClanStatusThreshold && send();
    case ClanFeatures::kPoisonRecovery:
        return unit && unit->status.poison > 0 && send();
    case ClanFeatures::kGainAction:
    case ClanFeatures::kGainMovement:
        return unit && send();
    default:
        return true;
    }
}

void GameScreen::ShowClanBonusText(const Vector3& position, const char* key) const
{
    if (onFloatingTextRequested)
        onFloatingTextRequested(position, Text(key));
}

void GameScreen::ShowActionPoints(const IntrusivePtr<GameUnit>& unit, int32_t mode, int32_t pendingCost)
{
    // With no unit the row keeps what it showed before.
    if (!unit)
        return;
    m_apMode = mode;
    m_apPendingCost = pendingCost;
    ShowComponent(toolbar.apCounter, IsOwnId(BattleController::Instance()->turnPlayerId));
    const int8_t main = unit->GetActionPoints(GameUnit::kPointsCommon);
    const int8_t bonus = unit->GetActionPoints(GameUnit::kPointsMove);
    const int8_t missing = unit->GetActionPoints(GameUnit::kPointsMissing);
    if (toolbar.apRow)
        toolbar.apRow->SetCaption(BuildActionPointRow(main, bonus, missing, mode, pendingCost));
    // Only points that can be spent are added up; the missing ones appear in the row alone.
    if (toolbar.apCounter)
        toolbar.apCounter->SetCaption(std::to_string(main + bonus));
}

// Draws one symbol per point: common, then movement, then missing. The points that an action would
// use are highlighted at the end of their group.
std::string GameScreen::BuildActionPointRow(int8_t main, int8_t bonus, int8_t missing, int32_t mode, int32_t pendingCost)
{
    int32_t fromMain = std::max(pendingCost, 0);
    int32_t fromBonus = 0;
    if (fromMain != 0) {
        if (mode == 1) {
            // A move the pools cannot pay marks nothing.
            if (fromMain > main + bonus) {
                fromMain = 0;
            } else {
                // A move uses movement points first. With 5 common and 3 movement points a cost of
                // 4 marks all 3 movement points and 1 common one.
                fromBonus = std::min<int32_t>(bonus, fromMain);
                fromMain -= fromBonus;
            }
        } else if (mode == 0) {
            // Other actions use the common pool alone. A cost beyond it marks the whole pool: 7
            // with 5 common points marks 5.
            fromMain = std::min<int32_t>(fromMain, main);
        } else {
            fromMain = 0;
        }
    }
    std::string row;
    for (int32_t i = 0; i < main; ++i)
        row += i < main - fromMain ? "#{ap_common}" : "#{ap_common_h}";
    for (int32_t i = 0; i < bonus; ++i)
        row += i < bonus - fromBonus ? "#{ap_move}" : "#{ap_move_h}";
    for (int32_t i = 0; i < missing; ++i)
        row += "#{ap_void}";
    return row;
}

// Runs when the pointer enters or leaves the switch button: marks the cost in the point row,
// slides the second weapon's frame in or out and fades its hint. It does nothing unless the
// selected unit is an own one.
void GameScreen::ShowSecondWeapon(bool show)
{
    BattleController& battle = *BattleController::Instance();
    if (!IsOwnUnit(battle.selectedUnitId))
        return;
    m_secondWeaponShown = show;
    const IntrusivePtr<GameUnit> unit
        = battle.unitManager ? battle.unitManager->FindLivingUnit(battle.selectedUnitId) : nullptr;
    const int32_t cost = unit ? unit->GetActionCost(GameUnit::kActionSwitchWeapon) : 0;
    ShowActionPoints(unit, 0, show ? cost : 0);
    if (show) {
        if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kSecondWeaponSound))
            sound->Play();
    }
    const IntrusivePtr<GUIComponent> frame = GetComponent("weaponslot2frame");
    if (IntrusivePtr<SceneNode> node = frame ? frame->GetNode() : nullptr) {
        const float x = node->GetPosition().x;
        // Dropping the old slide lets the new one start from the present position, so a quick
        // change of direction does not finish the earlier movement first.
        node->ClearKeyframes();
        auto slide = MakeCounted<Keyframe>(node->Now() + kSecondWeaponSlideMs);
        slide->SetPositionXYZ(x, show ? kSecondWeaponShownY : kSecondWeaponHiddenY, kSecondWeaponFrameDepth);
        // The colour part is kept and only the alpha changes, so the frame fades without losing
        // its tint.
        const uint32_t tint = node->GetGeometry().colors[0] & kColourRgb;
        slide->SetColor(show ? kOpaqueAlpha | tint : tint);
        node->AddKeyframe(slide);
    }
    if (IntrusivePtr<SceneNode> hint = toolbar.swapWeaponButton ? toolbar.swapWeaponButton->GetHintNode() : nullptr) {
        // The hint stands over the frame where the frame comes to rest.
        const IntrusivePtr<SceneNode> place = toolbar.weaponSlot2Hint ? toolbar.weaponSlot2Hint->GetNode() : nullptr;
        const IntrusivePtr<SceneNode> frameNode = frame ? frame->GetNode() : nullptr;
        if (show && place && frameNode) {
            // The marker still stands where the frame is now, so the remaining way is added to its
            // position. If the frame has covered part of the way already, the rise is smaller by
            // that part.
            const float rise = kSecondWeaponShownY - frameNode->GetPosition().y;
            toolbar.swapWeaponButton->SetHintNode(hint, place->GetWorldPosition() + Vector3(0, rise, 0));
        }
        hint->ClearKeyframes();
        hint->SetAlpha(0);
        if (show) {
            const int64_t now = hint->Now();
            // A transparent keyframe first holds the hint back until the slide has begun; the fade
            // runs between the two times.
            hint->AddKeyframe(ColourKeyframe(now + kSecondWeaponHintFromMs, kGameScreenClearWhite));
            hint->AddKeyframe(ColourKeyframe(now + kSecondWeaponHintToMs, kOpaqueWhite));
        }
    }
}
