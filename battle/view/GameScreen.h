#pragma once

#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIList.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "media/SceneNode.h"
#include "model/world/GameUnit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ClanFeatures;
class PlayerItem;

// What one toolbar button stands for.
struct ToolbarSlot {
    enum EKind : int32_t { kItem = -1, kKamikaze = 0, kTrapDisarm = 1, kClanBonusPanel = 2 };

    // Prototype id of the item the button uses; 0 for the other kinds.
    uint16_t itemId { 0 };
    // A medkit that may go to an adjacent team mate.
    bool mateTarget { false };
    int32_t kind { kItem };
};

// The battle's head-up display over the map view: chat, toolbar, weapon slots, the turn buttons, the player list
// with the turn timer, the battle's remaining time, the clan bonus panel, the minimap and the announcements.
class GameScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/gamescreen.xml";
    static constexpr int32_t kToolbarButtons = 20;
    // Minimap and timers run at most this often, on the core clock.
    static constexpr int64_t kThrottleMs = 20;
    static constexpr int64_t kTurnTimerStepMs = 1000;
    static constexpr int64_t kRestTimerStepMs = 900;
    // The rest timer shows only below this.
    static constexpr int64_t kRestShownBelowMs = 3600000;
    // The own turn counts its last seconds aloud from here, and beeps from kBeepFromSeconds.
    static constexpr int32_t kCountFromSeconds = 15;
    static constexpr int32_t kBeepFromSeconds = 5;
    static constexpr const char* kBeepSound = "/sound/beep.ogg";
    static constexpr const char* kMenuMusic = "/sound/menumusic.xml";
    static constexpr const char* kOverdueTurnPrefix = "#{!0xFFFF4400}? ";
    static constexpr float kMinimapSpan = 120.0f;
    static constexpr float kMinimapRotation = -0.785398f;
    static constexpr uint32_t kMinimapFrameColour = 0xFFBBBBBB;
    static constexpr uint32_t kPlayerListBackground = 0x00FFFFFF;
    static constexpr uint32_t kPlayerListSelector = 0x99FFFF99;
    static constexpr int32_t kTutorialKind = 0;
    // The bottom-left corner the map takes no clicks in.
    static constexpr float kHudCornerWidth = 200.0f;
    static constexpr float kHudCornerHeight = 100.0f;
    // Arrow keys scroll this far per frame; edge scrolling is cut to kEdgeScrollLimit and moves kEdgeScrollFactor
    // times that, not at all up to kEdgeScrollDeadZone.
    static constexpr float kArrowScrollStep = 30.0f;
    static constexpr float kEdgeScrollLimit = 20.0f;
    static constexpr float kEdgeScrollFactor = 7.0f;
    static constexpr float kEdgeScrollDeadZone = 3.0f;
    // A participant without living units is listed in this colour.
    static constexpr uint32_t kDefeatedRowColour = 0xBB000000;
    // The own turn lights the turn player's row.
    static constexpr const char* kOwnTurnRowPrefix = "#[!0x77FFFFFF]";
    static constexpr const char* kDisconnectedPrefix = "(disconnected) ";
    // The second weapon's frame slides to these heights within kSecondWeaponSlideMs; the switch's hint, which tells
    // of the second weapon, stands over the frame and fades in between kSecondWeaponHintFromMs and
    // kSecondWeaponHintToMs after the pointer arrived.
    static constexpr const char* kSecondWeaponSound = "/sound/window_moves_in.ogg";
    static constexpr float kSecondWeaponShownY = -2.0f;
    static constexpr float kSecondWeaponHiddenY = -82.0f;
    static constexpr float kSecondWeaponFrameDepth = 5.0f;
    static constexpr int64_t kSecondWeaponSlideMs = 150;
    static constexpr int64_t kSecondWeaponHintFromMs = 500;
    static constexpr int64_t kSecondWeaponHintToMs = 700;
    // A click on a clan feature holds the battle's actions this long.
    static constexpr int32_t kClanBonusLockMs = 500;
    // The clan bonus panel's buttons: one every kClanBonusStep pixels, at least kClanBonusMinColumns to a row,
    // as many as fit beside kClanBonusSideRoom pixels of the screen.
    static constexpr int32_t kClanBonusStep = 66;
    static constexpr int32_t kClanBonusButtonSize = 62;
    static constexpr int32_t kClanBonusMinColumns = 3;
    static constexpr float kClanBonusSideRoom = 210.0f;
    static constexpr const char* kClanBonusFrame = "/-gui/component/frametemplate3.xml";
    static constexpr uint32_t kClanBonusFill = 0xFFC5AC99;
    static constexpr uint32_t kClanBonusEnabledCaption = 0xFFFFFFFF;
    static constexpr uint32_t kClanBonusDisabledCaption = 0xFF777777;
    // Announcements: lines kAnnouncementStep apart, shown kAnnouncementFadeFromMs, gone at kAnnouncementLifetimeMs;
    // a text is wrapped at kAnnouncementWidth in kAnnouncementFont, a word longer than kAnnouncementWordLimit cut.
    static constexpr float kAnnouncementStep = 14.0f;
    static constexpr float kAnnouncementWidth = 600.0f;
    static constexpr int32_t kAnnouncementFont = 0;
    static constexpr size_t kAnnouncementWordLimit = 50;
    static constexpr int64_t kAnnouncementFadeFromMs = 7000;
    static constexpr int64_t kAnnouncementLifetimeMs = 8000;
    // A battle notice grows for kNoticeScaleMs from its delay, and shrinks in the last kNoticeScaleMs of
    // kNoticeLifetimeMs.
    static constexpr int64_t kNoticeScaleMs = 300;
    static constexpr int64_t kNoticeLifetimeMs = 3000;
    static constexpr int32_t kNoticeLayer = 20;
    // The count of the own turn's last seconds, the highest layer that the battle draws on.
    static constexpr int32_t kCountLayer = 50;

    // The toolbar and the references to the unit panel, the chat input line, the player list and the minimap.
    class Toolbar {
    public:
        // Takes the "toolbar" component and makes its hidden buttons with their looks, sound and handlers.
        void Build(const IntrusivePtr<GUIComponent>& toolbarComponent, const GUIComponent::Handler& onClick,
            const GUIComponent::Handler& onMouseMove);
        // The panel for the unit: shown only for a living own unit, the switch hint with its cost, the end button
        // on the own turn, both weapon slots, the second weapon's hint and icon, then the buttons.
        void Refresh(const IntrusivePtr<GameUnit>& unit);
        // The buttons for the unit's items and actions; none at all without a weapon in the first slot.
        void RebuildSlots(const IntrusivePtr<GameUnit>& unit);
        // Each fills the next free button; nothing once all are used. A count of -1 shows none.
        void AddItemButton(const GameUnit& unit, const IntrusivePtr<Stuff>& stuff, int32_t stackCount, bool installed);
        void AddActionButton(const GameUnit& unit, int32_t kind, int32_t cost, IntrusivePtr<SceneNode> icon);
        void AddClanBonusButton();
        // A copy of the slot, or an empty one outside the buttons in use.
        ToolbarSlot GetSlot(int32_t index) const;

        IntrusivePtr<GUIComponent> component;
        IntrusivePtr<GUIComponent> apRow;
        IntrusivePtr<GUIComponent> apCounter;
        IntrusivePtr<GUIComponent> weaponSlot1;
        IntrusivePtr<GUIComponent> weaponSlot2;
        IntrusivePtr<GUIComponent> weaponSlot2Hint;
        IntrusivePtr<GUIComponent> secondWeaponIcon;
        IntrusivePtr<GUIComponent> endButton;
        IntrusivePtr<GUIComponent> swapWeaponButton;
        IntrusivePtr<GUIComponent> inventoryButton;
        IntrusivePtr<GUIComponent> nextUnitButton;
        int32_t count { 0 };
        std::array<ToolbarSlot, kToolbarButtons> slots {};
        std::array<IntrusivePtr<GUIComponent>, kToolbarButtons> buttons {};
        std::array<IntrusivePtr<GUIComponent>, kToolbarButtons> iconHolders {};
        IntrusivePtr<GUIComponent> inputBox;
        IntrusivePtr<GUIComponent> cinema;
        IntrusivePtr<GUIList> playerList;
        IntrusivePtr<SceneNode> minimapBase;
        IntrusivePtr<SceneNode> minimapContent;
        IntrusivePtr<SceneNode> minimapFrame;
        // Tutorial callouts beside the buttons; null while not shown.
        IntrusivePtr<SceneNode> inventoryCallout;
        IntrusivePtr<SceneNode> apCallout;
        IntrusivePtr<SceneNode> switchCallout;
        IntrusivePtr<SceneNode> endTurnCallout;
    };

    GameScreen();
    ~GameScreen() override;

    void Execute() override;
    // The widgets' input, then the map's: scrolling, the cursor cell, clicks on the map and the battle's keys.
    void ProcessInput() override;
    // The battle draws its notices and counts above the screen's own layer: popups go above them.
    int32_t GetTopLayer() const override { return std::max(GetLayer(), kCountLayer); }
    // The pointer is over the bottom-left corner, a visible component or another screen's approve area.
    bool IsPointerOverHud() const;
    // The map cell under a screen point of the minimap; off the map outside it.
    CellPoint MinimapPointToCell(const Vector2& point) const;
    // Shows or hides the chat window; the announcements go and the input line opens to the whole battle.
    void ToggleChatWindow();

    // The lobby's music and backdrop belong to the screens above the battle; the handlers install these.
    static inline std::function<void(const std::string& path)> onMusicRequested;
    static inline std::function<void()> onAreaBackdropHideRequested;
    // A hint callout round the text with its pointer on the side (0..3), the text shifted by -1, 0 or 1.
    static inline std::function<IntrusivePtr<SceneNode>(const std::string& text, int32_t side, int32_t shift)>
        onButtonCalloutRequested;
    // A text that rises from a screen point and fades.
    static inline std::function<void(const Vector3& position, const std::string& text)> onFloatingTextRequested;

    void SetOwnTurn(bool own);
    // The unit panel (toolbar, weapon slots, action points) for the unit; none hides the toolbar.
    void RefreshUnitPanel(const IntrusivePtr<GameUnit>& unit);
    // A framed text in the middle of the screen that grows in after the delay and shrinks away, on the core clock
    // so that a held game timer does not stop it. Nothing for an empty text.
    void ShowBattleNotice(const std::string& text, int32_t delayMs);
    // The text wrapped to the announcements' width, one more line of the announcements at the left edge for each
    // of its rows, above the earlier ones; of more rows than fit on the screen, the first. Each line fades after its
    // own time; beyond what fits, the oldest go. Dropped while the chat window is open.
    void ShowAnnouncement(const std::string& text);
    // Rows already wrapped to the announcements' width, shown as ShowAnnouncement shows a text's rows.
    void ShowAnnouncementRows(std::vector<std::string> rows);
    // How many announcement lines fit on the screen.
    static size_t GetAnnouncementRoom();
    // The turn's objective for a player new to the game; shown in place of the debug label.
    void ShowObjective(const std::string& text) { m_objective = text; }
    // The participants' list beside the map, in the turn order, with the turn player's row noted.
    void UpdatePlayerList();
    // The input line's prompt follows the chat window and the channel it goes to.
    void UpdateChatPrompt();
    // Enter: opens the line (to the own team with Ctrl), or sends the open one; nothing with Shift.
    void OnChatButtonClicked();
    // The second weapon's frame slides in beside the switch button with the switch cost previewed, or back out;
    // only while an own unit is selected.
    void ShowSecondWeapon(bool show);
    bool IsSecondWeaponShown() const { return m_secondWeaponShown; }
    // The action-point row for the unit with the points a pending action would spend marked: mode 0 an action
    // (main points only), 1 a move (bonus points first); other modes mark nothing.
    void ShowActionPoints(const IntrusivePtr<GameUnit>& unit, int32_t mode, int32_t pendingCost);
    // The row of icon codes for the pools and the pending cost.
    static std::string BuildActionPointRow(int8_t main, int8_t bonus, int8_t missing, int32_t mode, int32_t pendingCost);
    // The last preview asked for.
    int32_t GetShownApMode() const { return m_apMode; }
    int32_t GetShownApCost() const { return m_apPendingCost; }

    // The fixed buttons' click handlers.
    void OnMenuClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnCloseChatClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnCancelClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnBonusPanelCloseClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnPetButtonClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnEndTurnClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    // The end-turn popup's yes; the popup may outlive the screen.
    static void OnEndTurnConfirmed(GUIScreen& popup);
    void OnNextUnitClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnInventoryClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnSwapWeaponClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    void OnWeaponSlot1Clicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    // A toolbar button by its tag: the item, the kamikaze question, the clan bonus panel or the ability.
    void OnToolbarButtonClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    // The button's AP cost beside the pointer.
    void OnToolbarMouseMove(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
    // The kamikaze popup's yes; the popup may outlive the screen.
    static void OnKamikazeConfirmed(GUIScreen& popup);
    // Rebuilds the clan bonus panel while it is shown in the own turn: the usable battle features first, then
    // the passive ones and those that cannot be used; hides it outside the own turn.
    void ShowClanBonusPanel();
    // A feature button: arms the feature, enters its action mode or sends it; a refusal floats up from the button.
    void OnClanBonusClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);

    int32_t GetPlayerListUpdateCount() const { return m_playerListUpdates; }
    const IntrusivePtr<GameUnit>& GetPanelUnit() const { return m_panelUnit; }
    int32_t GetPanelRefreshCount() const { return m_panelRefreshes; }
    const std::string& GetNotice() const { return m_notice; }
    // The last battle notice's node; null before the first.
    const IntrusivePtr<SceneNode>& GetNoticeNode() const { return m_noticeNode; }
    // The last count of a turn's last seconds; null before the first.
    const IntrusivePtr<SceneNode>& GetCountNode() const { return m_countNode; }
    // The minimap shown on the screen; the marks hang their dots on it.
    const IntrusivePtr<SceneNode>& GetMinimapBase() const { return toolbar.minimapBase; }
    void SetMinimapBase(const IntrusivePtr<SceneNode>& minimap) { toolbar.minimapBase = minimap; }
    // The texts of the announcement lines shown, oldest first.
    std::vector<std::string> GetAnnouncements() const;
    const std::string& GetObjective() const { return m_objective; }
    bool IsOwnTurn() const { return m_ownTurn; }
    // The last second of an own turn that was counted aloud; one value for the program's life.
    static int32_t GetLastCountShown() { return s_lastCountShown; }
    static int32_t GetCountsShown() { return s_countsShown; }

    Toolbar toolbar;
    Vector2 mousePos;
    IntrusivePtr<GUIComponent> debugLabel;
    IntrusivePtr<GUIComponent> restTimerLabel;
    CellPoint minimapCell { -1, -1 };
    IntrusivePtr<GUIComponent> chatButton;
    IntrusivePtr<GUIComponent> chatRoot;
    IntrusivePtr<GUIComponent> petButton;
    IntrusivePtr<GUIComponent> clanBonusPanel;
    IntrusivePtr<GUITab> chatTabs;
    IntrusivePtr<GUIEditBox> messageList;
    IntrusivePtr<GUIEditBox> editBox;
    // Milliseconds of the battle left; the next-turn message sets it, the rest timer counts it down.
    int64_t restTimeMs { 0 };
    // The chat line goes to the whole battle, else to the own team.
    bool sayToAll { true };
    // Core-clock times of the last turn-timer step, throttled run and rest-timer step.
    int64_t lastTurnTick { 0 };
    int64_t lastRun { 0 };
    int64_t lastRestTick { 0 };
    int32_t announcementCount { 0 };
    Vector3 minimapCentre;
    float edgeLeft { 0 };
    float edgeRight { 0 };
    float edgeTop { 0 };
    float edgeBottom { 0 };
    // The player list's rows as last built, and the turn player's row; -1 for none.
    std::vector<std::string> playerRows;
    int32_t turnRow { -1 };
    IntrusivePtr<SceneNode> announcementRoot;

private:
    void BindComponents();
    void BindChat();
    void UpdateMinimap();
    void BuildMinimapBase();
    void StepTurnTimer(int64_t now);
    void StepRestTimer(int64_t now);
    void ShowLastSecondsCount(int32_t seconds);
    void HideChat();
    // Takes off the announcement lines that have ended and the oldest beyond the kept count: their nodes go now.
    void DropAnnouncements(size_t kept);
    // The steps of ProcessInput after the widgets'.
    void ScrollMap(bool arrowsHeld, bool overMinimap, bool leftDown);
    // A battle key pressed while the input line is hidden.
    void RunBattleKey(int32_t key);
    bool IsInputLineShown() const;
    // The point lies on the bottom bar that holds the unit panel and the buttons.
    bool IsOverBottomBar(const Vector2& point) const;
    // The open line goes out; a refused line stays as typed.
    void SendChatLine(bool toTeam);
    // The feature's action for the unit; false when it cannot be used on it.
    bool UseClanFeature(size_t feature, const IntrusivePtr<GameUnit>& unit);
    void ShowClanBonusText(const Vector3& position, const char* key) const;
    void FillClanBonusButtons(const std::vector<size_t>& features, const ClanFeatures& levels, int32_t columns);
    // The row of one participant; empty when it is not listed.
    std::string FormatPlayerRow(const PlayerItem& participant, bool seesSpectators, bool mayAbort) const;

    IntrusivePtr<GameUnit> m_panelUnit;
    int32_t m_panelRefreshes { 0 };
    int32_t m_playerListUpdates { 0 };
    std::string m_notice;
    IntrusivePtr<SceneNode> m_noticeNode;
    IntrusivePtr<SceneNode> m_countNode;
    struct Announcement {
        IntrusivePtr<SceneNode> node;
        std::string text;
    };
    // The lines shown, oldest first; they end in this order.
    std::deque<Announcement> m_announcements;
    std::string m_objective;
    bool m_ownTurn { false };
    bool m_secondWeaponShown { false };
    int32_t m_apMode { 0 };
    int32_t m_apPendingCost { 0 };

    static inline int32_t s_lastCountShown { -1 };
    // The input's state on the last call, for the program's life.
    static inline Vector2 s_lastMouse { 1000, 1000 };
    static inline CellPoint s_lastCell { -1, -1 };
    static inline bool s_lastLeft { false };
    static inline bool s_lastRight { false };
    static inline bool s_lastMiddle { false };
    static inline int s_lastModifier { 0 };
    static inline int s_lastKey { 0 };
    static inline int32_t s_countsShown { 0 };
};
