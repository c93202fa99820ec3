/*
 * Runs the room where players gather before a battle, with slot rows grouped by team, ready and
 * start buttons, kick and ban, and the room chat. Clicks on slots and buttons mostly send
 * requests, and the rows change once new state comes in through ApplyGameState. That method stores
 * the header and slots, derives the team layout from them and then redraws, each step using what
 * the one before it left. RefreshSlots counts the players, ShowSlotRows counts who is not ready,
 * and RefreshReadyButtons turns that into button states. A relocation lives in m_draggedSlot and
 * m_dragNode between picking a player up and putting him down.
 */
#include "screens/commerce/PreGameScreen.h"

#include "battle/control/BattleController.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/BattleRequests.h"
#include "client/messages/PreGameRequests.h"
#include "core/app/Application.h"
#include "core/util/Vector2.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TransitionScreen.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/team/UnitStorageScreen.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int32_t kRoomLabelType = 2;
constexpr int32_t kRoomAlignLeft = 1;
constexpr const char* kRoomSlotLook = "/-gui/component/playerslot-empty.xml";
constexpr const char* kRoomDragLook = "/-gui/component/playerslot.xml";
// The slot looks: taken, free and closed, each resting and under the mouse.
constexpr const char* kLookTaken = "/-gui/component/playerslot.xml";
constexpr const char* kLookTakenHover = "/-gui/component/playerslot-highlight.xml";
constexpr const char* kLookFree = "/-gui/component/playerslot-empty.xml";
constexpr const char* kLookFreeHover = "/-gui/component/playerslot-empty-hl.xml";
constexpr const char* kLookClosed = "/-gui/component/playerslot-closed.xml";
constexpr const char* kLookClosedHover = "/-gui/component/playerslot-closed-hl.xml";
constexpr const char* kRoomJoinSound = "/sound/enter_combat.ogg";
constexpr const char* kRoomBanSound = "/sound/stuffdropped.ogg";
constexpr const char* kRoomClickSound = "/sound/mouseclick.ogg";
// Set in the tag of each of two players who share an identity key.
constexpr uint16_t kSuspiciousTag = 0x0001;
// Start value for the running minimum in RefreshSlots. With no player seated the lowest level
// stays at 100 and the highest at 0, so the lowest is then above the highest.
constexpr int32_t kNoLevel = 100;
// Played by hand on a row after its looks are rebound, so that the resting look shows without the
// mouse having to move.
constexpr const char* kMouseOutEvent = "mouseout";
constexpr const char* kRoomButton = "/-gui/component/btn-small-create.xml";
constexpr const char* kRoomButtonHover = "/-gui/component/btn-small-mousein.xml";
constexpr const char* kRoomGetSound = "/sound/stuffget.ogg";
constexpr const char* kRoomPutSound = "/sound/stuffput.ogg";
constexpr const char* kRoomTeamChannel = "$bt";
constexpr const char* kRoomCommonChannel = "$bc";
// The lobby's location channel, hidden while the room is open.
constexpr const char* kRoomLocationChannel = "";
constexpr uint32_t kRoomCaptionColour = 0xFFFFFF00;
constexpr uint32_t kRoomTitleColour = 0xFFFFFFFF;
constexpr uint32_t kRoomShadowColour = 0xFF000000;
constexpr uint32_t kRoomDraggedColour = 0xFF555555;
constexpr uint32_t kRoomReadyColour = 0xFFFFFF00;
constexpr uint32_t kRoomNotReadyColour = 0xFFFF1100;
// The ready button's check box, ticked and not.
constexpr const char* kRoomReadyBox = "#{checkbox}#{<-32}#{btn_ok}#{!0xFF00FF00}  ";
constexpr const char* kRoomNotReadyBox = "#{checkbox}#{!0xFFFF0000}  ";
constexpr int32_t kRoomSlotWidth = 190;
constexpr int32_t kRoomSlotHeight = 22;
constexpr int32_t kRoomSlotCentreX = 88;
constexpr int32_t kRoomButtonSize = 28;
constexpr float kRoomKickButtonX = 231;
constexpr float kRoomChildDepth = -1.1f;
constexpr float kRoomTitleX = -5;
constexpr float kRoomTitleY = -22;
// The chat tab strip: as wide as the window less this, at this x and this far above the middle.
constexpr float kRoomChatTabsMargin = 340 + 20;
constexpr float kRoomChatTabsX = 105;
constexpr float kRoomChatTabsY = 233;
constexpr float kRoomChatTabsDepth = -1;
constexpr float kRoomNickWidth = 170;
constexpr int32_t kRoomNickFont = 1;
constexpr int32_t kRoomNickColourMode = 1;
constexpr float kRoomDragTextY = -9;
constexpr uint32_t kRoomDragTextColour = 0xFFFFFFFF;

// Falls back to the full slot count when there is no current area. The area's own limit is
// returned unchecked, so code that uses it as an array bound has to clamp it, as ShowSlotRows
// does.
int8_t RoomSlotCount()
{
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    return area ? area->max_players_in_game : static_cast<int8_t>(PreGamePlayerSlots::kSlotCount);
}

// Empty while there is no own player, in which case no player with a nick is taken for the own
// one.
std::string RoomOwnNick()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player ? player->GetNick() : std::string();
}

// Refers to the header held by the battle controller, which ApplyGameState replaces. Take a copy
// if the value must outlive such a call.
const GameParamsHeader& RoomHeader()
{
    return BattleController::Instance()->GetGameParams().header;
}

void EnableRoomPart(const IntrusivePtr<GUIComponent>& component, bool enabled)
{
    if (component)
        component->SetEnabled(enabled);
}

void BindRoomLooks(GUIComponent& button, const char* mouseIn, const char* mouseOut)
{
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    button.BindEvent(GUIComponent::kMouseIn, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(mouseIn)));
    button.BindEvent(
        GUIComponent::kMouseOut, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(mouseOut)));
}

// The tag carries the slot index, which lets one handler method serve the buttons of all rows. The
// caller sets the position and the click handler.
IntrusivePtr<GUIComponent> BuildRoomButton(GUIComponent& parent, size_t slot, const char* caption, const char* hint)
{
    IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
        parent, NodeTemplateCache::Instance()->Spawn(kRoomButton, 0), GUIComponent::kTypeButton);
    BindRoomLooks(*button, kRoomButtonHover, kRoomButton);
    button->SetCaption(caption);
    button->SetHint(Text(hint));
    button->SetTag(static_cast<int64_t>(slot));
    button->SetWidth(kRoomButtonSize);
    button->SetHeight(kRoomButtonSize);
    return button;
}

// Reads back the index that was put in the tag when the row or button was built. A null component
// gives kNoSlot.
int32_t RoomSlotOf(const IntrusivePtr<GUIComponent>& component)
{
    return component ? static_cast<int32_t>(component->GetTag()) : PreGameScreen::kNoSlot;
}

// Used both for the rows and for the dragged picture, so a player's line reads the same in either
// place.
std::string RoomNickLine(const PlayerTag& player)
{
    const int32_t relation = GameClient::Instance()->GetRelation(player.nick);
    return player.FormatNickLine(kRoomNickFont, kRoomNickWidth, kRoomNickColourMode, relation);
}

}

void PreGameScreen::ShowRoomPart(const IntrusivePtr<GUIComponent>& component, bool shown)
{
    if (component)
        component->SetVisible(shown);
}

PreGameScreen::PreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
{
    // Gives the level range a value before the first RefreshSlots, which replaces both ends with
    // the range over the seated players.
    if (const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer) {
        m_lowestLevel = player->level;
        m_highestLevel = player->level;
    }
    name = ScreenNames[kPreGameScreen];
    // A failed load leaves before the music, the auto combat flag or the chat are touched. The
    // destructor tests IsLoaded for the same reason and then has nothing of these to undo.
    if (!Load(kLayoutPath))
        return;
    GameClient::Instance()->autoCombat = false;
    AmbienceManager::Instance()->PlayMusic(kCombatMusic);
    BindButtons();
    BuildSlotRows();
    m_banButton = GetComponent("banbutton");
    if (m_banButton)
        m_banButton->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
            OnBan();
        });
    m_inputBox = GetObject<GUIEditBox>("inputbox");
    m_messageList = GetObject<GUIEditBox>("messagelist");
    m_chatTabs = GetObject<GUITab>("chattab");
    m_readyButton = GetComponent("readybutton");
    m_startButton = GetComponent("startbutton");
    m_notReadyMessage = GetComponent("notreadymsg");
    m_overloadedMessage = GetComponent("overloadedmsg");
    BindSettingsButtons();
    // The game type and team count buttons are built only when there is a current area, since the
    // game types are built from it.
    if (const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea) {
        BuildGameTypeButtons(*area);
        BuildTeamCountButtons();
    }
    if (m_chatTabs) {
        // In a window of 1024 by 768 the tabs become 1024 - 360 = 664 wide, and the strip's y is
        // 233 - 384 = -151, measured from the middle of the window.
        m_chatTabs->SetWidth(ScreenWidth - kRoomChatTabsMargin);
        if (IntrusivePtr<GUIComponent> strip = m_chatTabs->GetComponent())
            strip->SetPosition(kRoomChatTabsX, kRoomChatTabsY - ScreenHeight * 0.5f, kRoomChatTabsDepth);
    }
    // Has to follow the component lookups and the building of the rows, because it draws into them
    // at once.
    ApplyGameState(header, slots);
    BindChat();
}

// The drag picture goes first, even if the layout failed to load, because it is registered with
// the scene graph by itself and is no child of this screen. Menu music comes back only when no
// battle is running, so a battle that has just begun keeps its own.
PreGameScreen::~PreGameScreen()
{
    DropDragNode();
    if (!IsLoaded())
        return;
    const bool battleRuns = Singleton<BattleController>::Exists() && BattleController::Instance()->IsRunning();
    if (!battleRuns && !Singleton<AmbienceManager>::IsDestroyed())
        AmbienceManager::Instance()->PlayMusic(kMenuMusic);
    // A room left on the stack at exit may go after the client.
    if (!m_messageList || !Singleton<GameClient>::Exists())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    // Unbinds the chat only while it still shows this room's list. If another screen has bound its
    // own widgets by now, clearing them here would cut that screen off.
    if (chat.GetView() == m_messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

void PreGameScreen::BindButtons()
{
    // Turns a member method into a click handler that drops the component and mouse arguments. The
    // handler keeps a plain pointer to the screen, so it must not be called after the screen is
    // gone.
    const auto bind = [this](void (PreGameScreen::*method)()) {
        return [this, method](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { (this->*method)(); };
    };
    m_sayButton = GetComponent("saybutton");
    if (m_sayButton)
        m_sayButton->SetHandler(GUIComponent::kClick, bind(&PreGameScreen::OnSay));
    SetHandler("readybutton", GUIComponent::kClick, bind(&PreGameScreen::OnReady));
    SetHandler("startbutton", GUIComponent::kClick, bind(&PreGameScreen::OnStart));
    SetHandler("quitbutton", GUIComponent::kClick, bind(&PreGameScreen::OnQuit));
    m_equipButton = GetComponent("equipbtn");
    if (m_equipButton)
        m_equipButton->SetHandler(GUIComponent::kClick, bind(&PreGameScreen::OnEquip));
}

// Builds a row for every possible slot once, whatever the room's size, and PlaceSlotRows later
// hides those beyond the limit. Row, title, kick and info button share one index in their arrays.
// PlaceSlotRows relies on this: it tests only the row before it uses the title and info button.
void PreGameScreen::BuildSlotRows()
{
    IntrusivePtr<GUIComponent> panel = GetComponent("slotpanel");
    if (!panel)
        return;
    const auto bySlot = [this](void (PreGameScreen::*method)(int32_t)) {
        return [this, method](const IntrusivePtr<GUIComponent>& component, int32_t, int32_t) {
            (this->*method)(RoomSlotOf(component));
        };
    };
    for (size_t k = 0; k < PreGamePlayerSlots::kSlotCount; ++k) {
        IntrusivePtr<GUIComponent> slot = GUIComponent::ConstructChild(
            *panel, NodeTemplateCache::Instance()->Spawn(kRoomSlotLook, 0), GUIComponent::kTypeButton);
        slot->GetCaptionStyle().color = kRoomCaptionColour;
        slot->GetCaptionStyle().shadowColor = kRoomShadowColour;
        slot->GetCaptionStyle().horizontalAlign = kRoomAlignLeft;
        slot->SetTag(static_cast<int64_t>(k));
        slot->SetWidth(kRoomSlotWidth);
        slot->SetHeight(kRoomSlotHeight);
        slot->SetCenter(kRoomSlotCentreX, 0);
        slot->SetHandler(GUIComponent::kRightClick, bySlot(&PreGameScreen::OnSlotRightClick));
        slot->SetHandler(GUIComponent::kLeftPressed, bySlot(&PreGameScreen::OnSlotPressed));
        slot->SetHandler(GUIComponent::kLeftReleased, bySlot(&PreGameScreen::OnSlotReleased));

        IntrusivePtr<GUIComponent> title = GUIComponent::ConstructChild(*slot, nullptr, kRoomLabelType);
        title->name = "slottitle";
        title->SetPosition(kRoomTitleX, kRoomTitleY, kRoomChildDepth);
        title->GetCaptionStyle().horizontalAlign = kRoomAlignLeft;
        title->GetCaptionStyle().font = 0;
        title->GetCaptionStyle().color = kRoomTitleColour;
        title->GetCaptionStyle().shadowColor = kRoomShadowColour;
        // A placeholder. ShowTeamTitles writes the real caption on the first row of each team, and
        // PlaceSlotRows hides the titles of the other rows.
        title->SetCaption("Team" + std::to_string(k));

        IntrusivePtr<GUIComponent> kick = BuildRoomButton(*slot, k, "#{btn_cancel}", "Screen.PreGame.kick");
        kick->SetPosition(kRoomKickButtonX, 0, kRoomChildDepth);
        kick->SetHandler(GUIComponent::kClick, bySlot(&PreGameScreen::OnKick));

        // A child of the panel and not of the row, unlike the kick button. It does not follow the
        // row, so PlaceSlotRows must move it along and ShowSlotRows must hide it for empty slots.
        IntrusivePtr<GUIComponent> info = BuildRoomButton(*panel, k, "#{btn_info}", "playerinfo");
        info->SetHandler(GUIComponent::kClick, bySlot(&PreGameScreen::OnWhois));
        m_slotComponents[k] = slot;
        m_teamTitles[k] = title;
        m_kickButtons[k] = kick;
        m_infoButtons[k] = info;
    }
}

// Both room channels are removed before they are created again, so nothing from an earlier room
// carries over. The common channel is created last and becomes the active one.
void PreGameScreen::BindChat()
{
    MessageManager& chat = GameClient::Instance()->messages;
    chat.BindGui(m_chatTabs, m_messageList, m_inputBox);
    chat.RemoveChannels(kRoomCommonChannel);
    chat.RemoveChannels(kRoomTeamChannel);
    chat.HideChannels(kRoomLocationChannel);
    chat.RebuildTabs();
    chat.CreateChannel(kRoomTeamChannel, true, false);
    chat.SetActiveChannel(chat.CreateChannel(kRoomCommonChannel, true, true));
}

void PreGameScreen::Execute()
{
    // Closing may take the room off the stack in the middle of its run.
    IntrusivePtr<PreGameScreen> self(this);
    GUIScreen::Execute();
    // Sends changed settings once they have rested for the delay. Every CommitSettings restarts
    // the stamp, so two changes half a delay apart give one message, a full delay after the
    // second. The header is read only now and therefore holds both changes.
    if (m_settingsStamp && GameNow() - *m_settingsStamp > kSettingsDelayMs) {
        m_settingsStamp.reset();
        SendGameParams(RoomHeader());
    }
    GameClient::Instance()->messages.Update();
}

void PreGameScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    // The first round of input lets through the messages that SwitchToPreGameScreen held back,
    // since the room is now there to receive them. The flag keeps this to a single time.
    if (!m_inputStarted) {
        GameClient::Instance()->SetPauseIncoming(false);
        m_inputStarted = true;
    }
    InputManager* input = InputManager::Instance();
    IntrusivePtr<Mouse> mouse = input->GetMouse();
    if (mouse) {
        // Moves the origin to the middle of the window, where the drag picture is placed from. In
        // a 1024 by 768 window the pixel (612, 284) becomes (100, -100). Without a mouse the last
        // position stays.
        m_mouseX = mouse->GetX() - static_cast<int32_t>(ScreenWidth) / 2;
        m_mouseY = mouse->GetY() - static_cast<int32_t>(ScreenHeight) / 2;
    }
    // Shared holds the values of the previous round. Each is compared first and overwritten
    // afterwards; storing before comparing would hide every change.
    const bool moved = m_mouseX != Shared.mouseX || m_mouseY != Shared.mouseY;
    Shared.mouseX = m_mouseX;
    Shared.mouseY = m_mouseY;
    const bool rightDown = mouse && mouse->IsRightDown();
    // Letting go of the right button puts a dragged player back. The test looks for the change
    // from down to up, so a button that is simply not pressed does nothing.
    if (Shared.rightDown && !rightDown)
        CancelDrag();
    Shared.rightDown = rightDown;
    IntrusivePtr<Keyboard> keyboard = input->GetKeyboard();
    int modifier = 0;
    const int key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    // Reacts only in the round in which Return first shows up, so holding the key does not send
    // again. It clicks the say button and so takes the same path as the mouse.
    if (key == KEY_RETURN && Shared.scannedKey != KEY_RETURN && m_sayButton)
        m_sayButton->Click(true);
    Shared.scannedKey = key;
    if (m_dragNode && moved)
        m_dragNode->SetPosition(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), 0);
}

// The game info may have gone stale while another screen, such as the unit storage opened by
// OnEquip, lay on top.
void PreGameScreen::OnBecameTop()
{
    GUIScreen::OnBecameTop();
    RefreshGameInfo();
}

void PreGameScreen::ApplyGameState(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
{
    // A drag goes on only if the same nick still sits in that slot. This must run before m_slots
    // is overwritten, as it compares the old player with the new one. If slot 3 held one player
    // and now holds another or nobody, the picture is dropped.
    if (HasPlayer(m_draggedSlot)) {
        const auto& incoming = slots.player[static_cast<size_t>(m_draggedSlot)];
        if (!incoming || incoming->nick != m_slots.player[static_cast<size_t>(m_draggedSlot)]->nick) {
            m_draggedSlot = kNoSlot;
            SetDragSlot(kNoSlot);
        }
    }
    // Stored before anything is redrawn, because the refresh methods read the header back through
    // RoomHeader instead of taking it as a parameter.
    BattleController::Instance()->SetGameHeader(header);
    m_slots = slots;
    const int8_t maxPlayers = RoomSlotCount();
    DistributeOverTeams(maxPlayers, static_cast<int8_t>(header.teamCount), m_layout);
    // As many teams as places means that each player stands alone: 8 teams in a room for 8 is
    // free-for-all, 2 teams in the same room is not.
    m_freeForAll = static_cast<int8_t>(header.teamCount) >= maxPlayers;
    m_isCreator = RoomOwnNick() == header.creatorNick;
    // The rows come before RefreshSlots, because ShowTeamTitles needs the first slot of each team
    // that is worked out here.
    PlaceSlotRows();
    RefreshSettingsButtons();
    RefreshSlots();
    RefreshGameInfo();
}

// Stacks the rows from top to bottom, with an extra gap and a title wherever the team changes.
// With slots 0 to 3 in team 1 and 4 to 7 in team 2, row 4 lies two team gaps and four row heights
// below the start. A free-for-all room has neither gaps nor titles.
void PreGameScreen::PlaceSlotRows()
{
    for (size_t record = 0; record + 1 < kTeamRecords; ++record)
        m_teams[record].firstSlot = kNoFirstSlot;
    const int8_t maxPlayers = RoomSlotCount();
    float y = m_freeForAll ? kFreeForAllTop : 0;
    // Starting from team 0 makes the first row of team 1 count as a change, so the first team gets
    // its gap and title too.
    int8_t previousTeam = 0;
    for (size_t i = 0; i < PreGamePlayerSlots::kSlotCount; ++i) {
        const IntrusivePtr<GUIComponent>& slot = m_slotComponents[i];
        if (!slot)
            continue;
        slot->SetVisible(static_cast<int32_t>(i) < maxPlayers);
        const int8_t team = GetTeamOfSlot(static_cast<int8_t>(i), m_layout);
        const bool teamStarts = team != previousTeam && !m_freeForAll;
        if (teamStarts)
            y += kTeamGap;
        previousTeam = team;
        slot->SetPosition(0, y, kRowDepth);
        const Vector3 at = slot->GetPosition();
        m_infoButtons[i]->SetPosition(at.x - kInfoButtonLeft, at.y, at.z + kInfoButtonRise);
        // Team 0 is left out, so a row without a team does not become anyone's first slot. In a
        // free-for-all room no row counts as a team start, so each row is recorded for its own
        // team.
        if (team != 0 && (teamStarts || m_freeForAll))
            m_teams[static_cast<size_t>(team)].firstSlot = static_cast<uint8_t>(i);
        m_teamTitles[i]->SetVisible(teamStarts);
        y += kRowHeight;
    }
}

// Called after a settings change. The ready marks of all but the creator are cleared, since the
// others agreed to the old settings. The result shows here at once, while Execute sends it after
// the delay.
void PreGameScreen::CommitSettings()
{
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
        if (static_cast<int32_t>(slot) != m_creatorSlot)
            m_slots.ready[slot] = false;
    }
    // Copies are needed because ApplyGameState writes to both sources and compares the old slots
    // with the ones passed in.
    const GameParamsHeader header = RoomHeader();
    const PreGamePlayerSlots slots = m_slots;
    ApplyGameState(header, slots);
    m_settingsStamp = GameNow();
}

// The first click on a player picks him up and the second puts him down. Clicking slot 2 and then
// slot 5 requests a move from 2 to 5, while clicking slot 2 twice only puts him back. The request
// leaves m_slots alone, so the rows change when new state arrives. An empty slot clicked without a
// drag is opened or closed.
void PreGameScreen::OnSlotClick(int32_t slot)
{
    if (slot < 0 || !m_isCreator)
        return;
    if (m_draggedSlot != kNoSlot) {
        if (slot != m_draggedSlot)
            SendPreGameSlot(static_cast<int8_t>(m_draggedSlot), static_cast<int8_t>(slot));
        CancelDrag();
        return;
    }
    if (!HasPlayer(slot)) {
        ToggleSlot(slot);
        return;
    }
    // In a free-for-all room the creator's own slot stays put.
    if (!m_freeForAll || slot != m_creatorSlot) {
        m_draggedSlot = slot;
        SetDragSlot(slot);
    }
}

// The press already counts as the click. The slot is remembered so that the release that belongs
// to it can be told apart from a drop elsewhere.
void PreGameScreen::OnSlotPressed(int32_t slot)
{
    if (!m_isCreator)
        return;
    Shared.pressedSlot = slot;
    OnSlotClick(slot);
}

// Lets a move be made in one pull as well as in two clicks. Pressing on 2 and releasing on 5
// counts as a click on 5 and moves the player. Releasing on 2 itself does nothing, so he stays
// picked up for a second click.
void PreGameScreen::OnSlotReleased(int32_t slot)
{
    if (!m_isCreator)
        return;
    if (slot != Shared.pressedSlot)
        OnSlotClick(slot);
    Shared.pressedSlot = kNotPressed;
}

// Kick and ban use the same request and differ in the last argument: false kicks, true bans.
void PreGameScreen::OnKick(int32_t slot)
{
    if (HasPlayer(slot))
        SendPreGameText(m_slots.player[static_cast<size_t>(slot)]->nick, false);
}

// Bans the player who is being dragged. The drag is cancelled only after his nick has been read,
// because cancelling resets m_draggedSlot.
void PreGameScreen::OnBan()
{
    if (m_draggedSlot == kNoSlot)
        return;
    if (HasPlayer(m_draggedSlot))
        SendPreGameText(m_slots.player[static_cast<size_t>(m_draggedSlot)]->nick, true);
    CancelDrag();
    PlaySound(kRoomBanSound);
}

void PreGameScreen::OnWhois(int32_t slot)
{
    if (HasPlayer(slot))
        SendWhois(m_slots.player[static_cast<size_t>(slot)]->nick);
}

// Ignored during a drag, where the right button means cancel. On a player it puts his nick and a
// space into the chat box; on an empty slot it lets the creator open or close it.
void PreGameScreen::OnSlotRightClick(int32_t slot)
{
    if (m_draggedSlot != kNoSlot)
        return;
    if (HasPlayer(slot)) {
        if (m_inputBox)
            m_inputBox->InsertText(m_slots.player[static_cast<size_t>(slot)]->nick + " ", 0);
        PlaySound(kRoomClickSound);
        return;
    }
    if (!m_isCreator || !PreGamePlayerSlots::IsValidSlotIndex(slot))
        return;
    PlaySound(kRoomClickSound);
    ToggleSlot(slot);
}

// Only asks to leave; the screen is not taken off the stack here.
void PreGameScreen::OnQuit()
{
    SendLeaveGame(false);
}

// The creator starts the game instead of declaring himself ready, except with auto balance, where
// he declares it like the others. Both buttons go off until RefreshReadyButtons enables them
// again, so a quick second press cannot send another choice. m_ownReady is not changed here; it
// follows the slots.
void PreGameScreen::OnReady()
{
    if (m_isCreator && !IsAutoBalance())
        return;
    EnableRoomPart(m_equipButton, false);
    EnableRoomPart(m_readyButton, false);
    SendGameMenuChoice(m_ownReady ? kWithdrawReady : kDeclareReady);
}

// Tests only for the creator. That all are ready is enforced by RefreshReadyButtons, which enables
// the button.
void PreGameScreen::OnStart()
{
    if (!m_isCreator)
        return;
    EnableRoomPart(m_equipButton, false);
    SendPreGameReady();
}

void PreGameScreen::OnEquip()
{
    ScreenManager::Instance()->Push(MakeCounted<UnitStorageScreen>(0), 0, true);
}

// The box is emptied only if SendTypedChat reports success, so text that was not accepted stays
// there to be edited.
void PreGameScreen::OnSay()
{
    if (m_inputBox && SendTypedChat(m_inputBox->GetText()))
        m_inputBox->SetText("");
}

// Builds the picture that follows the mouse, or removes it for kNoSlot. It does not set
// m_draggedSlot: the caller must do that first, because the RefreshSlots at the end greys the
// dragged row by it.
void PreGameScreen::SetDragSlot(int32_t slot)
{
    if (m_dragNode) {
        // The put sound plays only when a picture goes away and none takes its place.
        if (slot == kNoSlot)
            PlaySound(kRoomPutSound);
        DropDragNode();
    }
    bool banAllowed = false;
    if (HasPlayer(slot)) {
        // The outer node takes the mouse position, so moving it leaves the alignment of the
        // picture inside untouched.
        m_dragNode = MakeCounted<SceneNode>();
        if (IntrusivePtr<SceneNode> picture = NodeTemplateCache::Instance()->Spawn(kRoomDragLook, 0)) {
            auto text = MakeCounted<SceneNode>();
            const std::string line = RoomNickLine(*m_slots.player[static_cast<size_t>(slot)]);
            BuildTextBlock(line, text, kRoomNickFont, kRoomDragTextColour, 0, kRoomShadowColour);
            text->SetPosition(0, kRoomDragTextY, -1);
            picture->Attach(text);
            picture->AlignAt(Vector2(0, 0), 0, 0, false);
            m_dragNode->Attach(picture);
        }
        // One layer above the screen, so that the picture is drawn over the rows.
        m_dragNode->SetLayer(GetLayer() + 1, true);
        m_dragNode->SetPosition(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY), 0);
        SceneGraph::Instance()->RegisterNode(m_dragNode, true, true);
        PlaySound(kRoomGetSound);
        // The creator can pick up his own slot in a team room but cannot ban himself.
        banAllowed = slot != m_creatorSlot;
    }
    if (m_banButton) {
        m_banButton->SetEnabled(banAllowed);
        m_banButton->SetHint(banAllowed ? std::string() : Text("Screen.PreGame.banplayer"));
        ShowRoomPart(m_banButton->FindChild("hint", false), banAllowed);
    }
    RefreshSlots();
}

void PreGameScreen::DropDragNode()
{
    if (!m_dragNode)
        return;
    if (HierarchyNode* parent = m_dragNode->GetParent())
        parent->Detach(m_dragNode, true);
    KillNode(m_dragNode);
}

// Does nothing without a drag, so ProcessInput can call it at every release of the right button
// without a redraw or a sound.
void PreGameScreen::CancelDrag()
{
    if (m_draggedSlot == kNoSlot)
        return;
    m_draggedSlot = kNoSlot;
    SetDragSlot(kNoSlot);
}

// Works out all team and level figures afresh from m_slots. Players of levels 12 and 30 give a
// total of 42, a lowest of 12 and a highest of 30.
void PreGameScreen::RefreshSlots()
{
    const GameParamsHeader& header = RoomHeader();
    GameClient* client = GameClient::Instance();
    const bool banIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameJoin];
    for (TeamRecord& team : m_teams) {
        team.levelSum = 0;
        team.players.clear();
    }
    m_opponentSlot = kNoSlot;
    m_creatorTeam = 0;
    m_levelTotal = 0;
    m_lowestLevel = kNoLevel;
    m_highestLevel = 0;
    // Outside a tournament's match phase there is no opponent to look for, and m_opponentSlot
    // stays at kNoSlot.
    const IntrusivePtr<PlayerTag>& opponent
        = client->IsTournamentMatchPhase() ? client->tournament->matchState.opponent : nullptr;
    int32_t players = 0;
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
        const IntrusivePtr<PlayerTag>& player = m_slots.player[slot];
        if (!player)
            continue;
        ++players;
        if (opponent && !opponent->nick.empty() && opponent->nick == player->nick)
            m_opponentSlot = static_cast<int32_t>(slot);
        const int8_t team = GetTeamOfSlot(static_cast<int8_t>(slot), m_layout);
        // A negative team is counted in record 0, which keeps the index within the array.
        TeamRecord& record = m_teams[static_cast<size_t>(std::max<int8_t>(team, 0))];
        record.levelSum = static_cast<int16_t>(record.levelSum + player->level);
        record.players.push_back(player);
        m_levelTotal += player->level;
        m_lowestLevel = std::min<int32_t>(m_lowestLevel, player->level);
        m_highestLevel = std::max<int32_t>(m_highestLevel, player->level);
        if (player->nick == header.creatorNick) {
            m_creatorSlot = static_cast<int32_t>(slot);
            m_creatorTeam = team;
        }
        // Asked again at every redraw while the ignored player stays.
        if (banIgnored && client->IsInPlayerList(GameClient::kListIgnore, player->nick))
            SendPreGameText(player->nick, true);
    }
    // Compares with the count of the last redraw, so it must come before m_playerCount is updated.
    // A player changing slots makes no sound, nor does one leaving while another joins in the same
    // update. The window flashes only if the application is in the background.
    if (players > m_playerCount) {
        PlaySound(kRoomJoinSound);
        if (!Application::Instance()->IsActive())
            client->SetFlashWindow(true);
    }
    ShowTeamTitles();
    // Must be set before ShowSlotRows, which counts down from it, and RefreshReadyButtons in turn
    // needs the result of that count.
    m_playerCount = players;
    ShowSlotRows();
    RefreshReadyButtons();
    ShowRoomPart(m_banButton, m_isCreator && m_draggedSlot != m_creatorSlot);
}

// Writes on the first row of each team only. A team 2 with levels 12 and 30 gets its number
// followed by the level text for 42. The level part is left out for a sum of zero and with auto
// balance.
void PreGameScreen::ShowTeamTitles()
{
    if (m_freeForAll)
        return;
    for (size_t team = 0; team + 1 < kTeamRecords; ++team) {
        const TeamRecord& record = m_teams[team];
        if (record.firstSlot >= PreGamePlayerSlots::kSlotCount || !m_teamTitles[record.firstSlot])
            continue;
        std::string caption = FormatText(Text("Screen.PreGame.teamnumber"), { static_cast<int32_t>(team) });
        if (record.levelSum != 0 && !IsAutoBalance())
            caption += FormatText(Text("Screen.PreGame.teamlevel"), { static_cast<int32_t>(record.levelSum) });
        m_teamTitles[record.firstSlot]->SetCaption(caption);
    }
}

// A null mouseIn removes the look under the mouse; the resting look is required.
void PreGameScreen::SetSlotLooks(GUIComponent& row, const char* mouseIn, const char* mouseOut)
{
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    row.BindEvent(GUIComponent::kMouseIn,
        mouseIn ? MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(mouseIn)) : nullptr);
    row.BindEvent(GUIComponent::kMouseOut, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(mouseOut)));
}

// First resets every row, including those beyond the room's size, and then fills in those in use.
// Without the reset, captions, hints and buttons of players who have left would remain.
void PreGameScreen::ShowSlotRows()
{
    const std::string ownNick = RoomOwnNick();
    // The clamp matters in both directions: a limit above the array size would read past its end,
    // and a negative one would turn into a huge unsigned count.
    const auto slotCount = static_cast<size_t>(std::clamp<int32_t>(RoomSlotCount(), 0, PreGamePlayerSlots::kSlotCount));
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    for (size_t k = 0; k < PreGamePlayerSlots::kSlotCount; ++k) {
        const IntrusivePtr<GUIComponent>& row = m_slotComponents[k];
        if (!row)
            continue;
        row->SetCaption("");
        row->SetHint("");
        row->SetEnabled(m_isCreator);
        row->SetCursor(m_isCreator ? 1 : 0);
        row->BindEvent(GUIComponent::kMouseIn, nullptr);
        row->BindEvent(GUIComponent::kMouseOut, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(kLookFree)));
        m_kickButtons[k]->SetVisible(false);
        m_infoButtons[k]->SetVisible(false);
    }
    // Collects the identity keys held by more than one player. Keys 7, 9 and 7 make the third
    // insert fail, so 7 is a duplicate. This needs a pass of its own, or the first holder of 7
    // would already be drawn before the second was found.
    std::set<uint32_t> seen;
    std::set<uint32_t> duplicates;
    for (size_t k = 0; k < slotCount; ++k) {
        if (m_slots.player[k] && !seen.insert(m_slots.identityKey[k]).second)
            duplicates.insert(m_slots.identityKey[k]);
    }
    ShowRoomPart(m_suspiciousSign, !duplicates.empty());
    // Starts from all players and drops by one for each who is ready: 5 players with 3 ready leave
    // 2.
    int32_t notReady = m_playerCount;
    for (size_t k = 0; k < slotCount; ++k) {
        const IntrusivePtr<GUIComponent>& row = m_slotComponents[k];
        if (!row)
            continue;
        const auto slot = static_cast<int32_t>(k);
        const IntrusivePtr<PlayerTag>& player = m_slots.player[k];
        if (player) {
            if (m_isCreator) {
                SetSlotLooks(*row, kLookTakenHover, kLookTaken);
                // This row cannot be picked up, as OnSlotClick refuses it, so it gets neither the
                // relocation hint nor the active cursor.
                if (m_freeForAll && slot == m_creatorSlot)
                    row->SetCursor(0);
                else
                    row->SetHint(Text("Screen.PreGame.clicktorelocate"));
            }
            // Must follow the binding of the looks, as it plays the event that was just bound.
            row->PlayEvent(kMouseOutEvent);
            // The own ready state is taken from the slots, and OnReady relies on it to choose
            // between declaring and withdrawing.
            if (player->nick == ownNick)
                m_ownReady = m_slots.ready[k];
            const bool dragged = slot == m_draggedSlot;
            const uint32_t readyColour = m_slots.ready[k] ? kRoomReadyColour : kRoomNotReadyColour;
            row->SetCaptionColor(dragged ? kRoomDraggedColour : readyColour, false);
            row->SetCaptionShadow(dragged ? CaptionStyle::kNoShadow : 0, kRoomShadowColour, false);
            if (duplicates.contains(m_slots.identityKey[k]))
                player->flags |= kSuspiciousTag;
            row->SetCaption(RoomNickLine(*player));
            if (m_slots.ready[k])
                --notReady;
            continue;
        }
        const bool closed = m_slots.GetSlotState(slot) == PreGamePlayerSlots::kStateClosed;
        // Only the creator can act on empty rows, so they light up for him alone. In a
        // free-for-all room they stay dark while a player is being dragged.
        if (m_isCreator && (!m_freeForAll || m_draggedSlot == kNoSlot))
            row->BindEvent(GUIComponent::kMouseIn,
                MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(closed ? kLookClosedHover : kLookFreeHover)));
        if (closed) {
            row->SetCaption(Text("Screen.PreGame.slotclosed"));
            row->BindEvent(
                GUIComponent::kMouseOut, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(kLookClosed)));
        }
        row->PlayEvent(kMouseOutEvent);
        // The hints appear only when a click would do what they say. During a drag a click means a
        // move, and a slot that ToggleSlot would refuse to close gets no hint.
        if (m_isCreator && m_draggedSlot == kNoSlot) {
            if (closed)
                row->SetHint(Text("Screen.PreGame.clicktoopen"));
            else if (m_slots.CanCloseSlot(slot, m_layout))
                row->SetHint(Text("Screen.PreGame.clicktoclose"));
        }
    }
    m_notReadyCount = notReady;
    for (size_t k = 0; k < slotCount; ++k) {
        if (!m_slots.player[k])
            continue;
        // The creator can kick anyone but himself, while the info button is shown to everybody.
        m_kickButtons[k]->SetVisible(m_isCreator && static_cast<int32_t>(k) != m_creatorSlot);
        m_infoButtons[k]->SetVisible(true);
    }
}

// Needs at least two teams with players before a start is possible. Three ready players in one
// team give no one to wait for, yet start stays off and the message asks for another player. The
// creator gets the start button, or the ready button like the rest under auto balance.
void PreGameScreen::RefreshReadyButtons()
{
    const int32_t notReady = m_notReadyCount;
    const bool waiting = m_slots.CountOccupiedTeams(m_layout) < 2;
    const bool allReady = notReady == 0 && !waiting;
    if (!m_isCreator || IsAutoBalance()) {
        EnableRoomPart(m_readyButton, true);
        // Equipment is locked while the own player is ready and opens again once he withdraws.
        EnableRoomPart(m_equipButton, !m_ownReady);
        if (m_readyButton) {
            const char* box = m_ownReady ? kRoomReadyBox : kRoomNotReadyBox;
            const char* key = IsAutoBalance() ? "Screen.PreGame.readyauto" : "Screen.PreGame.ready";
            m_readyButton->SetCaption(box + Text(key));
            ShowRoomPart(m_readyButton->FindChild("readyhint", false), !m_ownReady);
        }
    } else {
        EnableRoomPart(m_startButton, allReady);
        if (m_startButton)
            ShowRoomPart(m_startButton->FindChild("starthint", false), allReady);
    }
    if (!m_notReadyMessage)
        return;
    // Players who are not ready take precedence over a missing opposing team, so the waiting text
    // appears only when the count is zero.
    if (notReady > 0)
        m_notReadyMessage->SetCaption(FormatText(Text("Screen.PreGame.countnotready"), { notReady }));
    else
        m_notReadyMessage->SetCaption(waiting ? Text("Screen.PreGame.waitforplayer") : std::string());
}

// Sends true to open a closed slot and false to close an open one. A slot that may not be closed
// under the present layout is left alone, without a message.
void PreGameScreen::ToggleSlot(int32_t slot)
{
    const int32_t state = m_slots.GetSlotState(slot);
    if (state == PreGamePlayerSlots::kStateClosed)
        SendPreGameFlag(static_cast<int8_t>(slot), true);
    else if (state == PreGamePlayerSlots::kStateOpen && m_slots.CanCloseSlot(slot, m_layout))
        SendPreGameFlag(static_cast<int8_t>(slot), false);
}

// Checks the index before touching the array, so callers can pass kNoSlot or a component's tag
// without a test of their own.
bool PreGameScreen::HasPlayer(int32_t slot) const
{
    return PreGamePlayerSlots::IsValidSlotIndex(slot) && m_slots.player[static_cast<size_t>(slot)];
}

bool PreGameScreen::IsAutoBalance() const
{
    return (RoomHeader().flags & GameParamsHeader::kFlagBalance) != 0;
}

SwitchToPreGameAction::SwitchToPreGameAction(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
    : m_header(header)
    , m_slots(slots)
{
}

// Builds the room only when the transition runs the action, from the state handed over when the
// switch was requested.
void SwitchToPreGameAction::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<PreGameScreen>(m_header, m_slots), 0, true);
}

// Incoming messages are paused before the transition is pushed, so that updates for the room do
// not arrive while there is no screen to apply them. The first ProcessInput of the room ends the
// pause.
void SwitchToPreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
{
    BattleController::Instance()->ClosePopups();
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToPreGameAction>(header, slots));
    ScreenManager::Instance()->Push(transition, 0, true);
}
