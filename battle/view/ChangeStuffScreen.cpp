/*
 * Runs the screen that moves items between the acting unit, side 0, and a teammate or map
 * container, side 1. Fill loads both sides; grid, button and mouse handlers then edit the
 * containers directly and rebuild the view through RefreshSide. The side number selects the
 * matching entry in the per-side arrays. A dragged item stays in its container until dropped, so
 * cancelling a drag needs just a redraw. Edits are not sent one by one: the destructor sends both
 * containers in one request.
 */
#include "battle/view/ChangeStuffScreen.h"

#include "battle/control/BattleController.h"
#include "battle/view/GameScreen.h"
#include "battle/view/StuffSlotNode.h"
#include "battle/view/VisualMap.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/BattleRequests.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenCallbacks.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameUnit.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"
#include "model/world/MapItem.h"
#include "rules/StuffProto.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t kStuffWeightStat = 0;
constexpr int32_t kPortraitCount = 3;
constexpr float kFaceY = 25;
constexpr float kFaceDepth = -1;
constexpr float kSlotFrameDepth = -2;
constexpr float kRightNodeDepth = -2;
constexpr float kSelectorDepth = 2;
constexpr float kGridDepth = -50;
constexpr float kGridY = -5;
constexpr int32_t kOpenHelpSide = 0;
constexpr int32_t kCloseHelpSide = 2;
const Vector3 kOpenHelpAt(-50, -200, 0);
const Vector3 kCloseHelpAt(70, 263, 0);
constexpr const char* kOpenHelpKey = "gamehint.containeropen";
constexpr const char* kCloseHelpKey = "gamehint.containerclose";
constexpr const char* kContainerHintKey = "Screen.ChangeStuff.container";
constexpr const char* kOverweightHintKey = "hint.overweighthint";
constexpr std::array<const char*, ChangeStuffScreen::kSides> kChangeStuffFrames = { "leftframe", "rightframe" };

std::string ChangeStuffText(const char* key)
{
    return LanguageResources::Instance()->GetText(key);
}

bool ChangeStuffBattleRuns()
{
    // IsDestroyed is asked first, since at exit a screen can outlive the controller, and Instance
    // must not be called then.
    return !Singleton<BattleController>::IsDestroyed() && BattleController::Instance()->IsRunning();
}

bool OwnPlayerIsMale()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // With no own player the answer is false.
    return own && (own->flags & Player::kFlagMale) != 0;
}

// The unit as the battle draws it; its record's look, of the own player's gender, when the battle does not know it.
IntrusivePtr<UnitFaceManager> BattleLookOf(const Unit& unit)
{
    const BattleController* battle = ChangeStuffBattleRuns() ? BattleController::Instance() : nullptr;
    const IntrusivePtr<GameUnit> fighter
        = battle && battle->unitManager ? battle->unitManager->FindUnit(unit.unitId) : nullptr;
    if (fighter)
        return fighter->CreateLook();
    return MakeCounted<UnitFaceManager>(unit.face, OwnPlayerIsMale());
}

void KillChangeStuffNode(IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    // Taken off its parent before it is killed; a node without a parent goes straight to the kill.
    if (HierarchyNode* parent = node->GetParent())
        parent->Detach(node, true);
    KillNode(node);
}

// The side a button works on, from its tag; 0 for anything but 1.
int32_t ButtonSide(const IntrusivePtr<GUIComponent>& button)
{
    return button && button->GetTag() == 1 ? 1 : 0;
}

}

ChangeStuffScreen::ChangeStuffScreen(bool tutorial)
    : m_tutorial(tutorial)
{
    const bool loaded = Load(kLayoutPath);
    // Set before the load check, so a screen whose layout failed still carries its name. Its
    // components and grids are then never looked up or built, which the methods below allow for
    // with null checks.
    name = ScreenNames[kChangeStuffScreen];
    if (!loaded)
        return;
    if (const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer)
        m_level = own->level;

    m_unitSelector = GetComponent("unitselector");
    // Just the right portrait is fixed; ShowTeamPortraits picks the left one by acting slot.
    m_portraits[1] = GetComponent("righticon");
    const std::array<const char*, kSides> moves = { "moveleft", "moveright" };
    const std::array<const char*, kSides> marks = { "leftoverweight", "rightoverweight" };
    const std::array<const char*, kSides> weights = { "leftweightvalue", "rightweightvalue" };
    const std::array<const char*, kSides> counts = { "leftcountvalue", "rightcountvalue" };
    const std::array<const char*, kSides> packs = { "packammoleft", "packammoright" };
    const std::array<const char*, kSides> sorts = { "sortbuttonleft", "sortbuttonright" };
    for (size_t side = 0; side < kSides; ++side) {
        m_moveButtons[side] = GetComponent(moves[side]);
        m_overweightMarks[side] = GetComponent(marks[side]);
        m_weightLabels[side] = GetComponent(weights[side]);
        m_countLabels[side] = GetComponent(counts[side]);
        m_packButtons[side] = GetComponent(packs[side]);
        // Both sides share a handler: ButtonSide reads the side from the button's tag, so the
        // layout must tag the right-hand buttons 1.
        SetHandler(moves[side], GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnMoveAllClick(button); });
        SetHandler(sorts[side], GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnSortClick(button); });
        SetHandler(packs[side], GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnPackAmmoClick(button); });
        if (m_overweightMarks[side])
            m_overweightMarks[side]->SetVisible(false);
    }
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("nextunitbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnNextUnitClick(); });
    // Layout names count from 1: index 0 binds icon1.
    for (int32_t i = 0; i < kPortraitCount; ++i)
        BindPortrait(GetComponent("icon" + std::to_string(i + 1)));
    BuildGrid(0, kChangeStuffFrames[0]);
    BuildGrid(1, kChangeStuffFrames[1]);
}

ChangeStuffScreen::~ChangeStuffScreen()
{
    // A screen left on the stack at exit goes after the battle and the session.
    if (Singleton<BattleController>::IsDestroyed() || Singleton<GameClient>::IsDestroyed())
        return;
    BattleController& battle = *BattleController::Instance();
    battle.LockActions(kCloseLockMs);
    // Ends a drag without a move: the item never left its container, so the request below still
    // lists it.
    SetDragItem(nullptr);
    // The request needs the acting unit and both containers; a screen that was never filled, or a
    // battle that no longer runs, sends nothing.
    if (!battle.IsRunning() || !m_units[0] || !m_containers[0] || !m_containers[1])
        return;
    SendChangeStuff(m_units[0]->unitId, *m_containers[0], *m_containers[1]);
    if (battle.selectedUnitId == 0)
        return;
    // The selected unit may be one whose items just changed, so its panel is redrawn; a unit not
    // found among the living is skipped.
    IntrusivePtr<GameUnit> selected
        = battle.unitManager ? battle.unitManager->FindLivingUnit(battle.selectedUnitId) : nullptr;
    if (selected && battle.gameScreen)
        battle.gameScreen->RefreshUnitPanel(selected);
    battle.SetActionMode(0, 0);
}

// Wraps a frame of the layout in a grid whose user data holds the side. The handlers read the side
// back from there, so the same code serves both grids. A missing frame leaves the entry unset, and
// RefreshSide then updates labels and faces without a grid.
void ChangeStuffScreen::BuildGrid(int32_t side, const char* frameName)
{
    IntrusivePtr<GUIComponent> frame = GetComponent(frameName);
    if (!frame)
        return;
    auto grid = MakeCounted<GUIGrid>(*frame, kGridColumns, kGridRows, kCellWidth, kCellHeight);
    if (IntrusivePtr<GUIComponent> root = grid->GetComponent())
        root->SetPosition(0, kGridY, kGridDepth);
    grid->SetHandler(GUIComponent::kLeftPressed,
        [this](const IntrusivePtr<GUIGrid>& g, int32_t index) { OnGridPress(static_cast<int32_t>(g->GetUserData()), index); });
    grid->SetHandler(GUIComponent::kLeftReleased, [this](const IntrusivePtr<GUIGrid>& g, int32_t index) {
        OnGridRelease(static_cast<int32_t>(g->GetUserData()), index);
    });
    grid->SetHandler(GUIComponent::kRightClick, [this](const IntrusivePtr<GUIGrid>& g, int32_t index) {
        OnGridRightClick(static_cast<int32_t>(g->GetUserData()), index);
    });
    grid->SetScreen(this);
    grid->SetUserData(side);
    m_grids[Index(side)] = grid;
}

void ChangeStuffScreen::BindPortrait(const IntrusivePtr<GUIComponent>& portrait)
{
    if (!portrait)
        return;
    portrait->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnPortraitClick();
    });
    portrait->SetHandler(GUIComponent::kMouseIn, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnPortraitMouseIn();
    });
    portrait->SetHandler(GUIComponent::kMouseOut, &ClearScreenHint);
}

// Loads an exchange; calling it again replaces the last one. The order matters: slots and units
// come first because the portraits and stats read them, stats come before ShowRightSide, which
// takes a teammate's weight limit from them, and containers, faces and equipped slots are in place
// before the two refreshes draw them.
void ChangeStuffScreen::Fill(int32_t actingSlot, int32_t otherSlot, const IntrusivePtr<GameContainer>& container)
{
    GameClient* client = GameClient::Instance();
    SetCursor(0);
    SetHintText("", DefaultHintValue);
    SetDragItem(nullptr);
    m_faces[1] = nullptr;
    // RefreshLabels takes 0 as no limit; the value stays 0 unless a teammate is on the right.
    m_maxWeights[1] = 0;
    // RefreshFace may have replaced the node that m_teamFaces still holds, so the current one is
    // killed through m_faceNodes.
    KillChangeStuffNode(m_faceNodes[0]);

    const bool validActing = actingSlot >= 0 && actingSlot < static_cast<int32_t>(GameClient::kTeamSize);
    const bool validOther = otherSlot >= 0 && otherSlot < static_cast<int32_t>(GameClient::kTeamSize);
    // A slot out of range becomes kNoSlot and its unit null. A null right-hand unit is what makes
    // ShowRightSide treat that side as a map container.
    m_actingSlot = validActing ? actingSlot : kNoSlot;
    m_otherSlot = validOther ? otherSlot : kNoSlot;
    m_units[0] = validActing ? client->units[static_cast<size_t>(actingSlot)] : nullptr;
    m_units[1] = validOther ? client->units[static_cast<size_t>(otherSlot)] : nullptr;

    ShowTeamPortraits();
    if (m_unitSelector)
        m_unitSelector->SetVisible(false);
    KillChangeStuffNode(m_rightNode);
    TakeSideStats();
    ShowRightSide(container);
    m_maxWeights[0] = m_sideStats[0].GetStat(kStuffWeightStat);

    // Shares the client's own container object, so edits made here show there at once, before a
    // request is sent.
    m_containers[0] = validActing ? client->unitContainers[static_cast<size_t>(actingSlot)] : nullptr;
    m_containers[1] = container;
    m_faces[0] = m_units[0] ? BattleLookOf(*m_units[0]) : nullptr;
    // A copy of the slots: the frames in the grid follow the gear as it was when the screen was
    // filled.
    for (size_t side = 0; side < kSides; ++side)
        m_equipped[side] = m_units[side] ? m_units[side]->equipSlots : Unit::EquipSlots {};
    RefreshSide(0);
    RefreshSide(1);
}

// Shows just the acting unit's portrait, moved to where the first one stood. With acting slot 2,
// icon3 takes icon1's place while icon1 and icon2 are hidden. Faces are built for the hidden ones
// too.
void ChangeStuffScreen::ShowTeamPortraits()
{
    GameClient* client = GameClient::Instance();
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        IntrusivePtr<GUIComponent> portrait = GetComponent("icon" + std::to_string(i + 1));
        if (!portrait)
            continue;
        // Recorded once, at index 0, before the loop has moved a portrait.
        if (i == 0 && !m_firstPortraitKnown) {
            m_firstPortraitAt = portrait->GetPosition();
            m_firstPortraitKnown = true;
        }
        const IntrusivePtr<Unit>& unit = client->units[static_cast<size_t>(i)];
        KillChangeStuffNode(m_teamFaces[static_cast<size_t>(i)]);
        IntrusivePtr<UnitFaceManager> face;
        if (unit) {
            portrait->SetHint(unit->BuildHint(m_level, true));
            face = BattleLookOf(*unit);
            AttachFace(face, m_teamFaces[static_cast<size_t>(i)], unit, client->unitContainers[static_cast<size_t>(i)],
                portrait);
        }
        if (i != m_actingSlot) {
            portrait->SetVisible(false);
            continue;
        }
        m_portraits[0] = portrait;
        portrait->SetPositionVec(m_firstPortraitAt);
        portrait->SetVisible(true);
        m_faces[0] = face;
        // Shares the node, so RefreshFace(0) replaces this face instead of adding a second one.
        m_faceNodes[0] = m_teamFaces[static_cast<size_t>(i)];
        if (m_unitSelector)
            m_unitSelector->SetPositionVec(m_firstPortraitAt - Vector3(0, 0, kSelectorDepth));
    }
}

// Takes the units' bonuses from the running battle; they feed icons, hints and weight limits.
// Without a running battle both sides stay cleared.
void ChangeStuffScreen::TakeSideStats()
{
    m_sideStats[0].Clear();
    m_sideStats[1].Clear();
    if (!ChangeStuffBattleRuns())
        return;
    const BattleController& battle = *BattleController::Instance();
    if (!battle.unitManager)
        return;
    IntrusivePtr<GameUnit> acting = m_units[0] ? battle.unitManager->FindUnit(m_units[0]->unitId) : nullptr;
    // With no teammate the right side uses the acting unit's stats, so a container's items are
    // shown as they count for the unit that would take them.
    IntrusivePtr<GameUnit> mate = m_units[1] ? battle.unitManager->FindUnit(m_units[1]->unitId) : acting;
    if (acting)
        m_sideStats[0].Add(acting->bonus);
    if (mate)
        m_sideStats[1].Add(mate->bonus);
}

// Handles two cases. For a teammate it prepares hint, face and weight limit, leaving RefreshFace
// to draw the face. For a map container it shows a picture of the map item instead and leaves the
// limit at 0.
void ChangeStuffScreen::ShowRightSide(const IntrusivePtr<GameContainer>& container)
{
    IntrusivePtr<GUIComponent> rightIcon = m_portraits[1];
    if (m_units[1]) {
        if (rightIcon)
            rightIcon->SetHint(m_units[1]->BuildHint(m_level, true));
        m_faces[1] = BattleLookOf(*m_units[1]);
        KillChangeStuffNode(m_faceNodes[1]);
        m_maxWeights[1] = m_sideStats[1].GetStat(kStuffWeightStat);
        return;
    }
    KillChangeStuffNode(m_faceNodes[1]);
    const bool battleRuns = ChangeStuffBattleRuns();
    if (battleRuns) {
        BattleController& battle = *BattleController::Instance();
        battle.ClearOverlayNodes();
        const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
        const bool newPlayer = own && own->counters[Player::kCounterExperience] == 0;
        // Decided anew for each container opened in a running battle: the help callouts are due
        // for an own player without experience, or in game type 0.
        ContainerHelpPending = newPlayer || battle.GetGameParams().header.gametype == 0;
        const IntrusivePtr<Map> map = battle.visualMap ? battle.visualMap->GetMap() : nullptr;
        IntrusivePtr<MapItem> item = map && container ? map->FindItem(container->ownerId) : nullptr;
        if (item && !item->GetPictures().empty() && item->GetPictures().front()->node) {
            // A clone, so the map keeps the item's own node while the portrait shows the copy.
            m_rightNode = DynamicPtrCast<SceneNode>(item->GetPictures().front()->node->CloneTree(true));
            if (m_rightNode && rightIcon) {
                m_rightNode->SetPosition(0, 0, kRightNodeDepth);
                m_rightNode->SetLayer(LayerOf(*rightIcon), true);
                rightIcon->GetNode()->Attach(m_rightNode);
            }
        }
    }
    if (rightIcon)
        rightIcon->SetHint(ChangeStuffText(kContainerHintKey));
}

// Rebuilds a portrait's figure from scratch. The old node is killed before the checks, so a
// missing face, unit or portrait leaves no outdated figure behind. The outfit comes from the equip
// slots and the container's present contents, which is why moves end in a redraw.
void ChangeStuffScreen::AttachFace(const IntrusivePtr<UnitFaceManager>& face, IntrusivePtr<SceneNode>& node,
    const IntrusivePtr<Unit>& unit, const IntrusivePtr<GameContainer>& container,
    const IntrusivePtr<GUIComponent>& portrait)
{
    KillChangeStuffNode(node);
    if (!face || !unit || !portrait || !portrait->GetNode())
        return;
    node = MakeCounted<SceneNode>();
    node->SetPosition(0, kFaceY, kFaceDepth);
    face->SetTargetNode(node);
    face->SetAppearance(BuildOutfitInfo(unit->equipSlots, container));
    face->Update(true);
    node->SetLayer(LayerOf(*portrait), true);
    portrait->GetNode()->Attach(node);
}

int32_t ChangeStuffScreen::LayerOf(const GUIComponent& component) const
{
    // A negative layer means the component has none of its own: -1 in a screen on layer 40 yields
    // 40, while 5 stays 5.
    return component.GetLayer() >= 0 ? component.GetLayer() : GetLayer();
}

// Rebuilds the side's grid from its container, then labels, faces and help. Call it after a change
// to a container: the grid is given icons and hints, not the items, and does not follow the
// container by itself.
void ChangeStuffScreen::RefreshSide(int32_t side)
{
    const size_t s = Index(side);
    const IntrusivePtr<GUIGrid>& grid = m_grids[s];
    const IntrusivePtr<GameContainer>& container = m_containers[s];
    if (grid) {
        // Read before Clear and restored after refilling, so the view does not jump when items
        // move.
        const int32_t scroll = grid->GetScrollPos();
        grid->BeginUpdate();
        grid->Clear();
        for (int32_t position = 0; container && position < container->GetCount(); ++position) {
            IntrusivePtr<Stuff> item = container->GetAt(position);
            if (!item)
                continue;
            const bool weapon = item->GetPrototype() && item->GetPrototype()->GetKind() == StuffProto::kKindWeapon;
            IntrusivePtr<SceneNode> icon = weapon ? CreateStuffSlotNode(item, container, &m_sideStats[s])
                                                  : item->CreateIconNode(&m_sideStats[s], m_level, kGridIconFlags);
            // An equipped item gets its slot's own frame attached to the icon.
            const int32_t slot = FindEquippedSlot(item->id, side);
            if (icon && slot >= 0) {
                if (IntrusivePtr<SceneNode> frame
                    = NodeTemplateCache::Instance()->Spawn(kSlotFrames[static_cast<size_t>(slot)], 0)) {
                    frame->SetPosition(0, 0, kSlotFrameDepth);
                    icon->Attach(frame);
                }
            }
            const std::string hint
                = BuildStuffHint(item, &m_sideStats[s], nullptr, m_level, container.Get(), true, false);
            grid->AddItem(MakeCounted<GUIGridItem>(icon, hint, 0, 0));
        }
        grid->SetScrollPos(scroll);
        grid->EndUpdate();
    }
    RefreshLabels(side);
    // Both faces are redrawn, since a move between sides changes two containers and can change two
    // outfits.
    RefreshFace(0);
    RefreshFace(1);
    RefreshHelp();
}

// Shows weight and count. A limit of 0 means none: weight 35 reads "35" without a limit and
// "35/40" with a limit of 40. A weight of exactly 40 is not yet overweight.
void ChangeStuffScreen::RefreshLabels(int32_t side)
{
    const size_t s = Index(side);
    const IntrusivePtr<GameContainer>& container = m_containers[s];
    const int32_t weight = container ? container->GetWeight() : 0;
    const int32_t maxWeight = m_maxWeights[s];
    const bool overweight = maxWeight != 0 && weight > maxWeight;
    if (m_overweightMarks[s])
        m_overweightMarks[s]->SetVisible(overweight);
    // Event and hint change just when the state flips, so a refresh does not replay the highlight.
    if (overweight != m_overweight[s]) {
        m_overweight[s] = overweight;
        if (m_weightLabels[s]) {
            m_weightLabels[s]->PlayEvent(overweight ? "highlight" : "unhighlight");
            m_weightLabels[s]->SetHint(overweight ? ChangeStuffText(kOverweightHintKey) : "");
        }
    }
    if (m_weightLabels[s]) {
        std::string caption = std::to_string(weight);
        if (maxWeight != 0)
            caption += "/" + std::to_string(maxWeight);
        m_weightLabels[s]->SetCaption(caption);
        m_weightLabels[s]->SetCaptionColor(kCaptionColor, true);
    }
    if (m_countLabels[s] && container) {
        m_countLabels[s]->SetCaption(std::to_string(container->GetCount()) + "/" + std::to_string(container->capacity));
        m_countLabels[s]->SetCaptionColor(container->GetCount() < container->capacity ? kCaptionColor : kFullCountColor,
            true);
    }
}

void ChangeStuffScreen::RefreshFace(int32_t side)
{
    const size_t s = Index(side);
    // A map container has no face, so its picture is left alone.
    if (m_faces[s])
        AttachFace(m_faces[s], m_faceNodes[s], m_units[s], m_containers[s], m_portraits[s]);
}

IntrusivePtr<SceneNode> ChangeStuffScreen::MakeCallout(const char* key, int32_t pointerSide) const
{
    // The callout comes from a hook; with none set the result is null and RefreshHelp attaches
    // nothing.
    IntrusivePtr<SceneNode> callout = onHintCalloutRequested ? onHintCalloutRequested(ChangeStuffText(key), pointerSide)
                                                              : nullptr;
    if (callout)
        callout->SetLayer(GetLayer() + 1, true);
    return callout;
}

// Works in two steps across refreshes. The first call shows the opening callout, once per screen;
// when the right container is found empty, the closing callout replaces it and
// ContainerHelpPending is cleared, which ends the help. A container that is empty from the start
// passes through both steps in one call.
void ChangeStuffScreen::RefreshHelp()
{
    if (!ContainerHelpPending)
        return;
    if (!m_openHelpShown) {
        // Set even if no callout results, so the hook is not asked again on each refresh.
        m_openHelpShown = true;
        m_helpCallout = MakeCallout(kOpenHelpKey, kOpenHelpSide);
        IntrusivePtr<GUIComponent> frame = GetComponent(kChangeStuffFrames[1]);
        if (m_helpCallout && frame && frame->GetNode()) {
            m_helpCallout->SetPositionVec(kOpenHelpAt, true);
            frame->GetNode()->Attach(m_helpCallout);
        }
    }
    if (!m_containers[1] || m_containers[1]->GetCount() != 0)
        return;
    KillChangeStuffNode(m_helpCallout);
    ContainerHelpPending = false;
    IntrusivePtr<SceneNode> closeHelp = MakeCallout(kCloseHelpKey, kCloseHelpSide);
    IntrusivePtr<GUIComponent> root = GetRootComponent();
    if (closeHelp && root && root->GetNode()) {
        closeHelp->SetPositionVec(kCloseHelpAt, true);
        root->GetNode()->Attach(closeHelp);
    }
}

int32_t ChangeStuffScreen::FindEquippedSlot(int64_t itemId, int32_t side) const
{
    // An id of 0 is refused first, as it would match a slot that holds 0. With slots beginning 7,
    // 0, 9, id 9 gives 2.
    if (itemId == 0)
        return kNoSlot;
    const Unit::EquipSlots& slots = m_equipped[Index(side)];
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot] == itemId)
            return static_cast<int32_t>(slot);
    }
    return kNoSlot;
}

void ChangeStuffScreen::RefreshBoth()
{
    RefreshSide(0);
    RefreshSide(1);
}

// Does both halves of a move. With nothing dragged it picks up the item at the position; otherwise
// it drops the dragged one there. A drop removes from the source and adds to the target, which
// within one container amounts to a reorder.
void ChangeStuffScreen::TakeOrDrop(int32_t side, int32_t position)
{
    const size_t s = Index(side);
    const IntrusivePtr<GameContainer> target = m_containers[s];
    if (!target)
        return;
    if (!m_dragItem) {
        IntrusivePtr<Stuff> item = target->GetAt(position);
        if (position < 0 || position >= target->GetCount() || !item)
            return;
        // The origin is kept for a swap or a cancel. Just the grid loses the icon; the container
        // still holds the item.
        m_dragIndex = position;
        m_dragSide = static_cast<int32_t>(s);
        if (m_grids[s])
            m_grids[s]->RemoveItem(position);
        SetDragItem(item);
        return;
    }
    const IntrusivePtr<GameContainer> source = m_containers[Index(m_dragSide)];
    if (!source)
        return;
    IntrusivePtr<Stuff> dragged = m_dragItem;
    // A full target on the other side allows an exchange and nothing else; a drop over no item
    // returns with the drag still active. Within one container the removal frees a place, so
    // fullness does not matter.
    if (!target->HasRoomFor(1) && static_cast<int32_t>(s) != m_dragSide) {
        IntrusivePtr<Stuff> swapped = position >= 0 ? target->GetAt(position) : nullptr;
        if (!swapped)
            return;
        // Both go out before either goes in: with 10 of 10 on one side and 4 on the other, the
        // counts pass through 9 and 3, so each add finds a place.
        target->RemoveItem(swapped);
        source->RemoveItem(dragged);
        target->AddStuff(dragged, position);
        source->AddStuff(swapped, m_dragIndex);
    } else {
        source->RemoveItem(dragged);
        target->AddStuff(dragged, position);
    }
    // Comes after the swap, since it resets the m_dragIndex used there.
    SetDragItem(nullptr);
    RefreshBoth();
}

// Press and release together allow two ways to move: click an item and then its destination, or
// hold it and let go over another cell. The press is remembered so that OnGridRelease can tell
// them apart.
void ChangeStuffScreen::OnGridPress(int32_t side, int32_t position)
{
    m_pressSide = side;
    m_pressPosition = position;
    TakeOrDrop(side, position);
}

void ChangeStuffScreen::OnGridRelease(int32_t side, int32_t position)
{
    // A release on the pressed cell is a plain click; acting on it would drop the item just taken.
    if (side != m_pressSide || position != m_pressPosition)
        TakeOrDrop(side, position);
    m_pressSide = kNoSlot;
    m_pressPosition = kNoSlot;
}

void ChangeStuffScreen::OnGridRightClick(int32_t side, int32_t position)
{
    QuickMove(side, position);
}

void ChangeStuffScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    const FrameInput& input = GetInput();
    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    const bool rightDown = mouse && mouse->IsRightDown();
    // Letting the right button go cancels the drag, and the last frame's state is needed to see
    // that change. A missing mouse counts as released.
    if (m_rightWasDown && !rightDown && m_dragItem)
        CancelDrag();
    m_rightWasDown = rightDown;
    const bool moved = input.x != m_mouseX || input.y != m_mouseY;
    // Kept up to date without a drag too, as SetDragItem places a new icon here.
    m_mouseX = input.x;
    m_mouseY = input.y;
    if (m_dragIcon && moved)
        m_dragIcon->SetPosition(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), 0);
}

void ChangeStuffScreen::CancelDrag()
{
    // Saved first because SetDragItem clears it. The refresh then brings the icon back to the
    // grid, as the item is still in the container.
    const int32_t sourceSide = m_dragSide;
    SetDragItem(nullptr);
    if (sourceSide != kNoSlot)
        RefreshSide(sourceSide);
}

void ChangeStuffScreen::EndDrag()
{
    if (m_dragItem)
        CancelDrag();
}

// Starts a drag with an item or ends it with null, keeping item, icon and origin in step.
// Containers are not touched. The caller sets m_dragIndex and m_dragSide before starting.
void ChangeStuffScreen::SetDragItem(const IntrusivePtr<Stuff>& item)
{
    if (m_dragIcon) {
        KillChangeStuffNode(m_dragIcon);
        // Silent when no icon was shown, so Fill, which passes null each time, makes no sound
        // unless a drag was under way.
        if (!item)
            PlaySound(kPutSound);
    }
    m_dragItem = item;
    if (!item) {
        m_dragIndex = kNoSlot;
        m_dragSide = kNoSlot;
        return;
    }
    m_dragIcon = item->CreateIconNode(nullptr, m_level, kGridIconFlags);
    if (m_dragIcon) {
        m_dragIcon->SetLayer(kDragLayer, true);
        m_dragIcon->SetPosition(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), 0);
        SceneGraph::Instance()->RegisterNode(m_dragIcon, true, true);
    }
    PlaySound(kGetSound);
}

// Sends one item straight to the other side, at the same index. It refuses during a drag, because
// the dragged item is gone from the grid but still in its container.
void ChangeStuffScreen::QuickMove(int32_t side, int32_t position)
{
    const size_t s = Index(side);
    const IntrusivePtr<GameContainer>& from = m_containers[s];
    const IntrusivePtr<GameContainer>& to = m_containers[1 - s];
    if (m_dragItem || !from || !to || position < 0 || position >= from->GetCount() || !to->HasRoomFor(1))
        return;
    IntrusivePtr<Stuff> item = from->GetAt(position);
    if (!item)
        return;
    from->RemoveItem(item);
    to->AddStuff(item, position);
    PlaySound(kPutSound);
    RefreshBoth();
}

void ChangeStuffScreen::MoveAll(int32_t side)
{
    // The dragged item stays in its container until it is dropped: moving it now would drop it twice.
    EndDrag();
    const size_t s = Index(side);
    const IntrusivePtr<GameContainer>& from = m_containers[s];
    const IntrusivePtr<GameContainer>& to = m_containers[1 - s];
    // Takes index 0 until the source is empty or the target full, so what does not fit stays
    // behind. A missing container skips the loop.
    while (from && to && from->GetCount() > 0 && to->HasRoomFor(1)) {
        IntrusivePtr<Stuff> item = from->GetAt(0);
        to->AddStuff(item);
        from->RemoveItem(item);
    }
    RefreshBoth();
}

void ChangeStuffScreen::OnMoveAllClick(const IntrusivePtr<GUIComponent>& button)
{
    MoveAll(ButtonSide(button));
}

void ChangeStuffScreen::OnSortClick(const IntrusivePtr<GUIComponent>& button)
{
    // Sorting can make m_dragIndex stale, so the drag ends first. EndDrag's own redraw is not
    // needed with RefreshBoth below.
    SetDragItem(nullptr);
    if (const IntrusivePtr<GameContainer>& container = m_containers[Index(ButtonSide(button))])
        container->Sort();
    RefreshBoth();
}

void ChangeStuffScreen::OnPackAmmoClick(const IntrusivePtr<GUIComponent>& button)
{
    const int32_t side = ButtonSide(button);
    // Ended before stacks merge, as the dragged item may be one of them.
    EndDrag();
    if (const IntrusivePtr<GameContainer>& container = m_containers[Index(side)])
        container->MergeStacks(0, nullptr);
    // The other container is unchanged, and EndDrag has already redrawn the side a drag came from.
    RefreshSide(side);
}
