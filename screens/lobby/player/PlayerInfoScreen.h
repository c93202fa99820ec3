#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIScreen.h"
#include "model/lobby/Player.h"
#include "model/world/Unit.h"
#include "rules/Stuff.h"

#include <array>
#include <cstdint>
#include <string>

// A player's profile as message 107 brings it.
struct PlayerInfoData {
    static constexpr uint8_t kOffline = 4;
    // Trading is offered only in this state.
    static constexpr uint8_t kInLocation = 0;

    IntrusivePtr<Player> player;
    std::array<IntrusivePtr<Unit>, Player::kUnitCount> units;
    std::array<OutfitInfo, Player::kUnitCount> outfits {};
    uint8_t locationState { kOffline };
    // Empty when the player is in no game.
    std::string combatName;
    // 0 when the player may be attacked, else why not.
    int32_t attackError { 0 };
    // The own item that names this player as a target; found by the refresh, never sent.
    IntrusivePtr<Stuff> attackItem;
};

// The profile window of a player, the own one or another: two pages behind two sheets, the actions towards the
// player, the own profile's settings and an administrator panel. Message 107 opens it or refreshes the open one.
class PlayerInfoScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/playerinfoscreen.xml";
    static constexpr int32_t kPageCount = 2;
    static constexpr int32_t kAwardColumns = 9;
    static constexpr float kAwardSpacing = 32.0f;
    static constexpr int32_t kAwardSize = 24;

    // The tags of the action buttons: what a press asks and sends.
    enum EAction : int32_t {
        FriendAdd = 0,
        FriendRemove = 1,
        IgnoreAdd = 2,
        IgnoreRemove = 3,
        ClanInvite = 4,
        ClanDismiss = 5,
        ClanLeave = 6,
        ClanLeaderGive = 7,
        GiveMoney = 8,
        Trade = 9,
    };

    static constexpr int32_t kActionCount = 10;
    // The allowance that bounds the info message.
    static constexpr int32_t kAbilityInfoLength = 10;
    static constexpr const char* kAdminPagePath = "/features/admin/playerinfo.php";

    // The page shown last: every new window opens on it.
    static inline int32_t currentPage { 0 };

    PlayerInfoScreen();
    ~PlayerInfoScreen() override;

    // Takes the record and fills both pages for the viewer at hand.
    void Refresh(const PlayerInfoData& shown);
    void ShowPage(int32_t page);

    const IntrusivePtr<Player>& GetPlayer() const { return data.player; }

    IntrusivePtr<GUIComponent> sayButton;
    IntrusivePtr<GUIComponent> friendButton;
    IntrusivePtr<GUIComponent> ignoreButton;
    IntrusivePtr<GUIComponent> tradeButton;
    IntrusivePtr<GUIComponent> clanButton;
    IntrusivePtr<GUIComponent> clanLeaderButton;
    IntrusivePtr<GUIComponent> giveMoneyButton;
    IntrusivePtr<GUIComponent> attackButton;
    IntrusivePtr<GUIComponent> awardRoot;
    PlayerInfoData data;
    // The viewer has the highest moderator bit.
    bool isAdmin { false };
    std::array<IntrusivePtr<GUIComponent>, kPageCount> sheets;
    std::array<IntrusivePtr<GUIComponent>, kPageCount> pages;
    IntrusivePtr<GUIComponent> unhideStatsButton;
    IntrusivePtr<GUIComponent> unhideAwardButton;
    IntrusivePtr<GUIComponent> infoEditButton;
    IntrusivePtr<GUIComponent> dropQuitStatButton;
    IntrusivePtr<GUIComponent> adminPanel;
    IntrusivePtr<GUIComponent> skillButton;
    IntrusivePtr<GUIComponent> accountInfoButton;
    IntrusivePtr<GUIComponent> traceButton;
    IntrusivePtr<GUIComponent> watchButton;
    IntrusivePtr<GUIComponent> expFarmButton;
    IntrusivePtr<GUIComponent> payDisableButton;

private:
    struct Viewer;

    void BindButtons();
    void OnSheetClick(const IntrusivePtr<GUIComponent>& sheet);

    // The steps of a refresh, each on what the layout has.
    void FindAttackItem();
    void ShowTitle(const Viewer& viewer);
    void ShowActionButtons(const Viewer& viewer);
    void ShowRankAndClan();
    void ShowStatistics(const Viewer& viewer);
    void ShowAttackButton(const Viewer& viewer);
    void ShowProfileButtons(const Viewer& viewer);
    void ShowQuitStatistics(const Viewer& viewer);
    void ShowStatus(const Viewer& viewer);
    void ShowUnits(const Viewer& viewer);
    void ShowSocialButtons(const Viewer& viewer);
    void ShowInfoMessage();
    void ShowAwards(const Viewer& viewer);

    // Each question keeps what its yes does; the yes acts only while a profile is open, and closes it unless said.
    static void PushQuestion(const std::string& text, GUIScreen::ClosedHandler onYes);
    static void PushRefusal(const char* key);
    static IntrusivePtr<PlayerInfoScreen> FindOpen();
    static void OnActionConfirmed(const std::string& command);
    static void OnStatsVisibleConfirmed();
    static void OnAwardsVisibleConfirmed();
    // Flips the flag in the open profile's record, tells the server and shows the new state; the window stays.
    static void ToggleShownFlag(uint16_t flag, const char* commandSetting, const char* commandClearing);
    static void OnInfoMessageConfirmed(const std::string& typed);
    static void OnDropQuitStatConfirmed(const std::string& nick);
    static void OnRenameConfirmed(int32_t unitIndex, const std::string& typed);
    // The own player's flags have the administrator bit.
    static bool ViewerIsAdmin();
    // What a command sent for the shown player carries; empty when the nick is not one word.
    std::string CommandNick() const;
    bool IsValidUnitName(const std::string& name) const;
    // The administrator's command: the prefix and the nick, then the profile closes.
    void SendAdminCommand(const char* prefix);

    // The handlers of the actions towards the player, of the profile's settings and of the administrator panel.
    void OnSayClick(const IntrusivePtr<GUIComponent>& button);
    void OnActionClick(const IntrusivePtr<GUIComponent>& button);
    void OnAttackClick(const IntrusivePtr<GUIComponent>& button);
    void OnClanInfoClick(const IntrusivePtr<GUIComponent>& button);
    void OnStatsVisibleClick(const IntrusivePtr<GUIComponent>& button);
    void OnAwardsVisibleClick(const IntrusivePtr<GUIComponent>& button);
    void OnDropQuitStatClick(const IntrusivePtr<GUIComponent>& button);
    void OnInfoEditClick(const IntrusivePtr<GUIComponent>& button);
    void OnSkillClick(const IntrusivePtr<GUIComponent>& button);
    void OnAccountInfoClick(const IntrusivePtr<GUIComponent>& button);
    void OnTraceClick(const IntrusivePtr<GUIComponent>& button);
    void OnWatchClick(const IntrusivePtr<GUIComponent>& button);
    void OnDamageInfoClick(const IntrusivePtr<GUIComponent>& button);
    void OnPayDisableClick(const IntrusivePtr<GUIComponent>& button);
    void OnRenameClick(const IntrusivePtr<GUIComponent>& button);
};

// The question of each action, by action code; a trade asks none.
inline constexpr std::array<const char*, PlayerInfoScreen::kActionCount> PlayerActionAskKeys = {
    "msg.friendlist_ask_add",
    "msg.friendlist_ask_del",
    "msg.ignorelist_ask_add",
    "msg.ignorelist_ask_del",
    "msg.clan_ask_add",
    "msg.clan_ask_del",
    "msg.clan_ask_leave",
    "msg.clanleader_give",
    "msg.givemoney_ask",
    "",
};
