#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "media/SceneNode.h"
#include "model/world/GameListHelpers.h"
#include "model/world/GameParamsHeader.h"
#include "model/world/LocationArea.h"
#include "model/world/PreGamePlayerSlots.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The mouse and keys as the previous input pass of any pre-game room saw them; the slot pressed last, -10 for none.
struct PreGameSharedInput {
    int32_t mouseX { 0 };
    int32_t mouseY { 0 };
    bool rightDown { false };
    int32_t scannedKey { 0 };
    int32_t pressedSlot { -10 };
};

// The pre-game room: the players of a game by team, the ready, start, leave and equip buttons and the room chat.
// Its game header is the battle controller's; the room keeps the slots.
class PreGameScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/pregamescreen.xml";
    static constexpr const char* kCombatMusic = "/sound/combatmusic.xml";
    static constexpr const char* kMenuMusic = "/sound/menumusic.xml";
    static constexpr int64_t kSettingsDelayMs = 300;
    static constexpr int32_t kNoSlot = -1;
    static constexpr int32_t kNotPressed = -10;
    static constexpr uint8_t kNoFirstSlot = 255;
    static constexpr size_t kTeamRecords = 11;
    // The body of message 503.
    static constexpr int8_t kDeclareReady = 2;
    static constexpr int8_t kWithdrawReady = 0;
    // Row placement: the room's rows start this low in a free-for-all room, a team's first row this much lower.
    static constexpr float kFreeForAllTop = 20;
    static constexpr float kTeamGap = 20;
    static constexpr float kRowHeight = 32;
    static constexpr float kRowDepth = -10.1f;
    static constexpr float kInfoButtonLeft = 201;
    static constexpr float kInfoButtonRise = 1.1f;

    static constexpr size_t kGameTypeButtons = 4;
    static constexpr size_t kTeamCountButtons = 10;
    static constexpr int16_t kTurnTimeStep = 20;
    // The largest team level sum may exceed the smallest by this factor, a float carried in double.
    static constexpr double kBalanceFactor = static_cast<double>(1.65f);
    // The level total up to which the teams are never unbalanced.
    static constexpr int32_t kBalanceMinTotal = 10;

    struct TeamRecord {
        uint8_t firstSlot { kNoFirstSlot };
        int16_t levelSum { 0 };
        std::vector<IntrusivePtr<PlayerTag>> players;
    };

    // What the room's checks found; the screen's signs and buttons show it.
    struct RoomChecks {
        bool overloaded { false };
        bool unbalanced { false };
        bool removeItems { false };
        bool blocked { false };
        std::string tournamentConditions;
        std::string fameConditions;
        // The extra experience's factor (0..1), points and bonus percentages.
        double expFactor { 0 };
        int32_t expPoints { 0 };
        int32_t currentBonus { 0 };
        int32_t largestBonus { 0 };
    };

    // The extra experience bonus in percent for a level's rate and a factor: floor(U·f/(1-U)·100 + 0.5), U three
    // times the rate.
    static int32_t ExtraExperienceBonus(int32_t level, double factor);

    static inline PreGameSharedInput Shared;

    PreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
    ~PreGameScreen() override;

    // Sends the changed settings once they rest for the delay, and runs the chat.
    void Execute() override;
    // The first pass lets the server's messages through again.
    void ProcessInput() override;
    void OnBecameTop() override;

    void ApplyGameState(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
    // After a settings change of the creator: the others are no longer ready; the change waits to be sent.
    void CommitSettings();
    // The start and ready buttons for the room as it stands.
    void RefreshGameInfo();

    // The creator's click on a slot: drops a dragged player there, picks a player up, or opens or closes the slot.
    void OnSlotClick(int32_t slot);
    // Puts the slot's nick into the chat line; the creator toggles a free or closed slot.
    void OnSlotRightClick(int32_t slot);
    void OnWhois(int32_t slot);
    // The creator's settings; each commits the changed header.
    void OnGameType(int32_t type);
    void OnTeamCount(int32_t count);
    void OnBalance(int32_t tag);
    void OnTurnTime(int32_t tag);
    void OnLevelLimit(int32_t tag);
    void OnSlotPressed(int32_t slot);
    void OnSlotReleased(int32_t slot);
    void OnKick(int32_t slot);
    // Bans the dragged player.
    void OnBan();
    void OnQuit();
    void OnReady();
    void OnStart();
    void OnEquip();
    void OnSay();
    // Picks up the player of a slot, or drops the picture for kNoSlot.
    void SetDragSlot(int32_t slot);
    void CancelDrag();

    const PreGamePlayerSlots& GetSlots() const { return m_slots; }
    const TeamCounters& GetTeamLayout() const { return m_layout; }
    const std::array<TeamRecord, kTeamRecords>& GetTeams() const { return m_teams; }
    bool IsCreator() const { return m_isCreator; }
    bool IsFreeForAll() const { return m_freeForAll; }
    bool IsOwnReady() const { return m_ownReady; }
    int32_t GetCreatorSlot() const { return m_creatorSlot; }
    int32_t GetDraggedSlot() const { return m_draggedSlot; }
    const IntrusivePtr<SceneNode>& GetDragNode() const { return m_dragNode; }
    bool IsSettingsChangePending() const { return m_settingsStamp.has_value(); }
    IntrusivePtr<GUIComponent> GetSlotComponent(size_t slot) const { return m_slotComponents.at(slot); }
    IntrusivePtr<GUIComponent> GetTeamTitle(size_t slot) const { return m_teamTitles.at(slot); }
    IntrusivePtr<GUIComponent> GetInfoButton(size_t slot) const { return m_infoButtons.at(slot); }
    IntrusivePtr<GUIComponent> GetKickButton(size_t slot) const { return m_kickButtons.at(slot); }
    IntrusivePtr<GUIComponent> GetGameTypeButton(size_t type) const { return m_gameTypeButtons.at(type); }
    IntrusivePtr<GUIComponent> GetTeamCountButton(size_t index) const { return m_teamCountButtons.at(index); }
    const RoomChecks& GetChecks() const { return m_checks; }
    int32_t GetOpponentSlot() const { return m_opponentSlot; }
    int32_t GetPlayerCount() const { return m_playerCount; }
    int32_t GetLevelTotal() const { return m_levelTotal; }

private:
    // Shows or hides a part of the room the layout may lack.
    static void ShowRoomPart(const IntrusivePtr<GUIComponent>& component, bool shown);

    void BindButtons();
    void BuildSlotRows();
    void BuildGameTypeButtons(const LocationArea& area);
    void BuildTeamCountButtons();
    void BindSettingsButtons();
    // The game type and team count buttons for the header and the area.
    void RefreshSettingsButtons();
    void CheckTournament();
    void CheckClanFame();
    void CheckExtraExperience();
    void ShowTurnTime();
    void ShowLevelRange();
    void ShowBalance();
    void BindChat();
    void PlaceSlotRows();
    // The slots as the room shows them; asks to ban ignored players while the option says so.
    void RefreshSlots();
    // Captions, colours and buttons of the rows: a player's nick line, a closed slot's notice.
    void ShowSlotRows();
    void ShowTeamTitles();
    void RefreshReadyButtons();
    void DropDragNode();
    // Opens a closed slot; closes an open one only when two teams keep a usable slot without it.
    void ToggleSlot(int32_t slot);
    bool HasPlayer(int32_t slot) const;
    bool IsAutoBalance() const;
    // Binds the slot's looks: the mouse-in look (none for null) and the resting look, which it plays.
    void SetSlotLooks(GUIComponent& row, const char* mouseIn, const char* mouseOut);

    TeamCounters m_layout {};
    IntrusivePtr<GUIEditBox> m_inputBox;
    IntrusivePtr<GUIComponent> m_sayButton;
    IntrusivePtr<GUIComponent> m_overloadedMessage;
    IntrusivePtr<GUIComponent> m_readyButton;
    IntrusivePtr<GUIComponent> m_startButton;
    IntrusivePtr<GUIComponent> m_notReadyMessage;
    int32_t m_creatorSlot { 0 };
    bool m_ownReady { false };
    bool m_freeForAll { false };
    bool m_isCreator { false };
    PreGamePlayerSlots m_slots;
    int32_t m_draggedSlot { kNoSlot };
    IntrusivePtr<SceneNode> m_dragNode;
    // Game-timer time of the last settings change not yet sent.
    std::optional<int64_t> m_settingsStamp;
    IntrusivePtr<GUIComponent> m_equipButton;
    IntrusivePtr<GUITab> m_chatTabs;
    std::array<TeamRecord, kTeamRecords> m_teams {};
    IntrusivePtr<GUIEditBox> m_messageList;
    bool m_inputStarted { false };
    int32_t m_mouseX { 0 };
    int32_t m_mouseY { 0 };
    IntrusivePtr<GUIComponent> m_banButton;
    std::array<IntrusivePtr<GUIComponent>, PreGamePlayerSlots::kSlotCount> m_teamTitles {};
    std::array<IntrusivePtr<GUIComponent>, PreGamePlayerSlots::kSlotCount> m_slotComponents {};
    std::array<IntrusivePtr<GUIComponent>, PreGamePlayerSlots::kSlotCount> m_infoButtons {};
    std::array<IntrusivePtr<GUIComponent>, PreGamePlayerSlots::kSlotCount> m_kickButtons {};
    std::array<IntrusivePtr<GUIComponent>, kGameTypeButtons> m_gameTypeButtons {};
    std::array<IntrusivePtr<GUIComponent>, kTeamCountButtons> m_teamCountButtons {};
    IntrusivePtr<GUIComponent> m_balanceTitle;
    std::array<IntrusivePtr<GUIComponent>, 2> m_balanceButtons {};
    IntrusivePtr<GUIComponent> m_clanWarSign;
    IntrusivePtr<GUIComponent> m_extraExpSign;
    IntrusivePtr<GUIComponent> m_suspiciousSign;
    IntrusivePtr<GUIComponent> m_tournamentSign;
    int32_t m_opponentSlot { kNoSlot };
    int32_t m_playerCount { 0 };
    // Players of the shown slots not ready, from the last redraw.
    int32_t m_notReadyCount { 0 };
    int32_t m_creatorTeam { 255 };
    int32_t m_levelTotal { 0 };
    int32_t m_lowestLevel { 0 };
    int32_t m_highestLevel { 0 };
    RoomChecks m_checks;
};

// Pushes the room at a transition's switch point; the room lets the held messages through.
class SwitchToPreGameAction : public Action {
public:
    SwitchToPreGameAction(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
    void Execute() override;

private:
    GameParamsHeader m_header;
    PreGamePlayerSlots m_slots;
};

// Holds the server's messages and fades to a new pre-game room.
void SwitchToPreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
