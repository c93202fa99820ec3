#pragma once

#include "core/app/LoaderSelfUpdate.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/NickAlphabet.h"

#include <array>
#include <cstdint>
#include <string>

// Constant texts that several areas of the client share. Indexed tables keep their order: callers rely on it.

// The names screens carry and are found by on the screen stack.
enum EScreenName : int32_t {
    kLoginScreen,
    kPopupScreen,
    kGameMenuScreen,
    kGameFinishScreen,
    kLocationScreen,
    kMakeTeamScreen,
    kPlayerInfoScreen,
    kClanInfoScreen,
    kGameScreen,
    kPreGameScreen,
    kChangeStuffScreen,
    kUnitInventoryScreen,
    kUnitStorageScreen,
    kTradeScreen,
    kUnitPercScreen,
    kUnitPercAddScreen,
    kShopScreen,
    kCheckOutScreen,
    kMapScreen,
    kSelectTeamScreen,
    kOptionsScreen,
    kCreditsScreen,
    kLevelupScreen,
    kAwardScreen,
    kRewardScreen,
    kApproveScreen,
    kHintScreen,
    kTournamentScreen,
    kTourTimeScreen,
    kMarketScreen,
    kAwardArrangeScreen,
    kScreenNameCount,
};

inline constexpr std::array<const char*, kScreenNameCount> ScreenNames = {
    "LoginScreen", "PopupScreen", "GameMenuScreen", "GameFinishScreen", "LocationScreen", "MakeTeamScreen",
    "PlayerInfoScreen", "ClanInfoScreen", "GameScreen", "PreGameScreen", "ChangeStuffScreen",
    "UnitInventoryScreen", "UnitStorageScreen", "TradeScreen", "UnitPercScreen", "UnitPercAddScreen",
    "ShopScreen", "CheckOutScreen", "MapScreen", "SelectTeamScreen", "OptionsScreen", "CreditsScreen",
    "LevelupScreen", "AwardScreen", "RewardScreen", "ApproveScreen", "HintScreen", "TournamentScreen",
    "TourTimeScreen", "MarketScreen", "AwardArrangeScreen",
};

// The main menu is made by code and found by no one.
inline constexpr const char* kMainMenuScreenName = "MainMenuScreen";

inline constexpr std::array<const char*, 5> ActionPointMarks = {
    "#{ap_common}", "#{ap_common_h}", "#{ap_move}", "#{ap_move_h}", "#{ap_void}",
};

// Component layouts of the equipment slots, by slot; the last is the locked slot.
inline constexpr int32_t kLockedSlotLayout = 4;
inline constexpr std::array<const char*, 5> SlotLayoutFiles = {
    "/-object/slotstuff-armor.xml", "/-object/slotstuff-weapon1.xml", "/-object/slotstuff-weapon2.xml",
    "/-object/slotstuff-luck.xml", "/-object/slotstuff-locked.xml",
};

// Check box captions by state: 0 off, 1 on.
inline constexpr std::array<const char*, 2> CheckboxCaptions = {
    "#{checkbox}", "#{checkbox}#{<-32}#{btn_ok}",
};
inline constexpr std::array<const char*, 2> CheckboxCaptionsAlt = {
    "#{checkbox}", "#{checkbox2}",
};

// Caption colour tags: yellow over white, red over white.
inline constexpr std::array<const char*, 2> CaptionGradients = {
    "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}",
    "#{!0xFFFF3333!0xFFFF3333!0xFFFFFFFF!0xFFFFFFFF}",
};

// The launcher's file name; the authorization server list's address is AddressFileUrl() of the start-up.
inline constexpr const char* LauncherFileName = kLoaderExecutableName;

// Language keys of the weapon attachments, in the order of a preset item's upgrade positions.
inline constexpr std::array<const char*, 5> AttachmentTextKeys = {
    "stuff.silencer", "stuff.optic.suboptic", "stuff.weapon.subgrenadelauncher", "stuff.weapon.subsword",
    "stuff.laser",
};

// The shop address builder leaves out affiliate and referrer values equal to this.
inline constexpr const char* kNoAffiliateValue = "0";

// The give-money page address of message 115, kept until its popup opens it.
inline std::string GiveMoneyUrl;

// The characters allowed in logins: the nick characters and those of an e-mail address.
inline const std::string kLoginCharacters = std::string(kNickCharacters).append("@.");

// A clan rank tab 1..5 as its clan top category 2, 4 .. 10; 0 for any other tab.
constexpr int32_t IndexToEvenCount(int32_t index)
{
    return index >= 1 && index <= 5 ? index * 2 : 0;
}
