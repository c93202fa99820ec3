/*
 * Fills and drives the lobby's game list and the controls for creating a game. UpdateGameInfo
 * rebuilds the grid from gameList, and each row carries its game's id, which the selection, join
 * and right-click handlers read back. Joining looks the game up again by that id, so a game that
 * has left the list is ignored. For a new game, the type buttons write into m_newGame and
 * OnCreateGame adds the checked name, stores the choices in the user's settings and sends the
 * request. UpdateGameTypeButtons lays out the types that the area allows and then lets
 * UpdateGameTypeSwitch mark the chosen one.
 */
#include "screens/lobby/location/LocationGameList.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "client/messages/PreGameRequests.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "media/SpriteGeometry.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/GameListHelpers.h"
#include "model/world/LocationArea.h"
#include "screens/lobby/location/LocationScreen.h"

#include <set>

namespace {

constexpr int32_t kGameRowFont = 0;
constexpr uint32_t kGameRowColor = 0xFFFFFFFF;
constexpr int32_t kGameRowShadowType = -1;
constexpr uint32_t kGameRowShadowColor = 0xFF000000;
constexpr float kGameRowTextY = -9.0f;
constexpr float kGameRowTextZ = -0.2f;
constexpr float kCreatorNickWidth = 150.0f;
constexpr const char* kGameSeparatorTexture = "/texture/gui/screen/dot.png";
constexpr float kGameSeparatorY = 9.0f;
// Markup put in front of a started game's whole line to set its colour.
constexpr const char* kStartedColor = "#{!0xFF639BBB}";
constexpr uint16_t kFlagGambleBalance = GameParamsHeader::kFlagGamble | GameParamsHeader::kFlagBalance;
// The moderators who may copy a game's id into the chat line.
constexpr uint16_t kCopiesGameIds = Player::kFlagAdministrator | Player::kFlagModerator;
constexpr uint32_t kAllMarkup = 0xFFFF;
// The type switch is parked at this x instead of being hidden.
constexpr float kOutOfSight = -10000.0f;
constexpr float kGameTypeStep = 100.0f;
constexpr float kGameTypeY = -6.0f;
constexpr float kGameTypeZ = -1.0f;
// Added to z so that the switch does not share the depth of the button it marks.
constexpr float kSwitchRaise = 0.1f;

// Gives 0 without an own player, so every flag test then fails and no staff feature appears.
uint16_t OwnFlags()
{
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    return own ? own->flags : 0;
}

bool OwnIsModerator()
{
    // Any one of the staff bits is enough.
    return (OwnFlags() & Player::kFlagsStaff) != 0;
}

bool IsStarted(const GameParamsHeader& game)
{
    return (game.flags & GameParamsHeader::kFlagStarted) != 0;
}

// Null both when the location has no player list and when the nick is not in it, so callers need a
// fallback for a creator who is elsewhere.
IntrusivePtr<PlayerTag> FindInLocation(const std::string& nick)
{
    const IntrusivePtr<PlayerTagSortedBlock>& players = GameClient::Instance()->playerLists[GameClient::kListLocation];
    return players ? players->FindByNick(nick) : nullptr;
}

// The order of the tests is the order of the icons: a duel in a tournament gives "#{dip1}
// #{tournament16} ". The warning icon is for staff alone.
std::string FlagIcons(uint16_t flags)
{
    std::string icons;
    if ((flags & GameParamsHeader::kFlagWarning) != 0 && OwnIsModerator())
        icons += "#{warning16}";
    if ((flags & GameParamsHeader::kFlagDuel) != 0)
        icons += "#{dip1} ";
    // Gamble and balance share one icon, so a game with both flags shows it once.
    if ((flags & kFlagGambleBalance) != 0)
        icons += "#{gamble16} ";
    if ((flags & GameParamsHeader::kFlagTopFame) != 0)
        icons += "#{top_fame16} ";
    if ((flags & GameParamsHeader::kFlagTournament) != 0)
        icons += "#{tournament16} ";
    return icons;
}

// Levels 3 to 7 give "3-7"; equal bounds of 5 give "5".
std::string LevelPart(const GameParamsHeader& game)
{
    std::string level = std::to_string(game.level_min);
    if (game.level_max != game.level_min)
        level += "-" + std::to_string(game.level_max);
    return level;
}

// The line above the first started game; its hot spot sits at the row's centre.
IntrusivePtr<SceneNode> MakeGameSeparator()
{
    // On a screen 1024 wide the line is 826 wide and its anchor x is 413 - 15 = 398.
    const float width = ScreenWidth - 198.0f;
    auto line = MakeCounted<SceneNode>();
    line->SetTextureFile(kGameSeparatorTexture);
    SpriteGeometry geometry;
    geometry.Init(width, 1.0f, width, 1.0f);
    geometry.anchorX = width * 0.5f - 15.0f;
    geometry.anchorY = kGameSeparatorY;
    line->SetGeometry(geometry);
    return line;
}

// A game list's row: the game's line, under the separator above the first started game.
IntrusivePtr<SceneNode> MakeGameRow(const std::string& line, float textX, bool separated)
{
    auto row = MakeCounted<SceneNode>();
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(line, text, kGameRowFont, kGameRowColor, kGameRowShadowType, kGameRowShadowColor);
    text->SetPosition(textX, kGameRowTextY, kGameRowTextZ);
    // Text and separator are children of one row node, so they move together.
    row->Attach(text);
    if (separated)
        row->Attach(MakeGameSeparator());
    return row;
}

// Puts the started notice first, then the creator's hint, then the game's id for staff. The middle
// part stays empty when the creator is not in the location.
std::string GameRowHint(const GameParamsHeader& game)
{
    std::string hint;
    if (IntrusivePtr<PlayerTag> creator = FindInLocation(game.creatorNick))
        hint = creator->FormatHint();
    if (IsStarted(game))
        hint = Text("Screen.NewGame.gamealreadystarted") + "\n" + hint;
    if (OwnIsModerator())
        hint += "\n#[*0]GameID: " + std::to_string(game.gameId);
    return hint;
}

void ShowNameRefused(const char* key)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(Text(key), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

}

std::string FormatGameListLine(const GameParamsHeader& game, const LocationArea* area)
{
    std::string creator;
    if (IntrusivePtr<PlayerTag> tag = FindInLocation(game.creatorNick))
        creator = tag->FormatNickLine(kGameRowFont, kCreatorNickWidth, 0, 0);
    else
        creator = FormatRankIcons(0, 0) + EscapeMarkup(game.creatorNick);
    // Only the title is cleaned and escaped; the icons before it are markup and have to stay so.
    const std::string title = FlagIcons(game.flags) + EscapeMarkup(StripPercentSigns(game.gametitle));
    const auto maxPlayers = static_cast<uint8_t>(area ? area->max_players_in_game : 0);
    const std::string line = FormatText(Text("Screen.Main.gamelistformat"),
        { title, GetGameTypeText(game.gametype), GetTeamCountText(static_cast<int8_t>(game.teamCount), maxPlayers),
            creator, LevelPart(game), int32_t { game.listValue } });
    return IsStarted(game) ? kStartedColor + line : line;
}

// Returns an empty string for a name made of spaces, which OnCreateGame then refuses.
std::string CleanGameName(const std::string& typed)
{
    const size_t start = typed.find_first_not_of(' ');
    std::string name = start == std::string::npos ? std::string() : typed.substr(start);
    name = StripPercentSigns(StripMarkup(name, kAllMarkup));
    // Cut last, so that removed markup and percent signs do not use up the permitted length.
    if (name.size() > kMaxGameNameLength)
        name.resize(kMaxGameNameLength);
    return name;
}

void LocationScreen::BindGameList()
{
    m_gameTypeSwitch = GetComponent("gametypeswitch");
    SetHandler("joingamebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnJoinGame(); });
    SetHandler("newgamebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnCreateGame(); });
    // Nothing is selected yet; OnGameRowSelected enables the button.
    if (m_joinGameButton)
        m_joinGameButton->SetEnabled(false);
}

// Gives the ids in row order, as last built by UpdateGameInfo, so games hidden by the ignore
// setting are missing. Without a grid the result is empty.
std::vector<int64_t> LocationScreen::GetShownGameIds() const
{
    std::vector<int64_t> ids;
    for (int32_t row = 0; m_gameGrid && row < m_gameGrid->GetItemCount(); ++row)
        ids.push_back(m_gameGrid->GetItem(row)->GetValue());
    return ids;
}

// Null when there is no grid or selection, or when the list no longer holds the row's game.
IntrusivePtr<GameParamsHeader> LocationScreen::GetSelectedGame() const
{
    IntrusivePtr<GUIGridItem> item = m_gameGrid ? m_gameGrid->GetItem(m_gameGrid->GetSelected()) : nullptr;
    return item ? gameList->FindGameById(item->GetValue()) : nullptr;
}

void LocationScreen::UpdateGameInfo()
{
    ++gameInfoUpdates;
    if (!m_gameGrid)
        return;
    // The selected item and the scroll position are read before Clear removes the rows; the game's
    // id is what finds the selection again, since its row number may change.
    IntrusivePtr<GUIGridItem> selected = m_gameGrid->GetItem(m_gameGrid->GetSelected());
    // The selected game's id; none when nothing is selected.
    const int64_t selectedId = selected ? selected->GetValue() : 0;
    const int32_t scroll = m_gameGrid->GetScrollPos();
    m_gameGrid->BeginUpdate();
    m_gameGrid->Clear();
    if (m_joinGameButton)
        m_joinGameButton->SetEnabled(false);

    const GameClient* client = GameClient::Instance();
    const bool hideIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameCreate];
    // At a screen width of 1024 this gives 784 * -0.5 - 7 = -399.
    const float textX = (ScreenWidth - 240.0f) * -0.5f - 7.0f;
    bool separatorPlaced = false;
    // Stays -1, meaning no selection, when the selected game is gone or is now hidden.
    int32_t newSelection = -1;
    for (const IntrusivePtr<GameParamsHeader>& game : gameList->GetHeaders()) {
        if (hideIgnored && client->IsInPlayerList(GameClient::kListIgnore, game->creatorNick))
            continue;
        // Counts the rows added so far, not the headers visited, so skipped games leave no gaps.
        const int32_t row = m_gameGrid->GetItemCount();
        if (selected && selectedId == game->gameId)
            newSelection = row;
        bool separated = false;
        // Only the first started game can carry the separator. If it is the very first row there
        // is nothing above to divide, so no line is drawn, and the flag is still set to keep later
        // rows free of it. For open, open, started, started the line is on the third row.
        if (!separatorPlaced && IsStarted(*game)) {
            separated = row > 0;
            separatorPlaced = true;
        }
        // The 64-bit id is handed over as two 32-bit halves: 0x100000005 gives low 5 and high 1.
        // Both are needed, because GetValue is later used as the full game id.
        const auto id = static_cast<uint64_t>(game->gameId);
        auto item = MakeCounted<GUIGridItem>(nullptr, GameRowHint(*game), static_cast<int32_t>(id & 0xFFFFFFFF),
            static_cast<int32_t>(id >> 32));
        // The line is formatted now and captured by value, so making the node later needs neither
        // the game nor the client's state.
        item->makeNode = [line = FormatGameListLine(*game, client->currentArea.Get()), textX, separated] {
            return MakeGameRow(line, textX, separated);
        };
        m_gameGrid->AddItem(item);
    }
    // Restored only after the rows are back, and before EndUpdate closes the batch begun above.
    m_gameGrid->SetScrollPos(scroll);
    m_gameGrid->Select(newSelection);
    m_gameGrid->EndUpdate();
}

void LocationScreen::OnGameRowSelected()
{
    if (!m_joinGameButton)
        return;
    // Disabled first, so that a row whose game cannot be found leaves the button off.
    m_joinGameButton->SetEnabled(false);
    IntrusivePtr<GameParamsHeader> game = GetSelectedGame();
    // A started game can be entered by staff only; an open one by everybody.
    if (game)
        m_joinGameButton->SetEnabled(!IsStarted(*game) || OwnIsModerator());
}

// Works on the clicked row, which need not be the selected one.
void LocationScreen::OnGameRowRightClick(int32_t row)
{
    IntrusivePtr<GUIGridItem> item = m_gameGrid ? m_gameGrid->GetItem(row) : nullptr;
    if (!item || !m_inputBox || (OwnFlags() & kCopiesGameIds) == 0)
        return;
    // The space at the end separates the id from whatever is typed next.
    m_inputBox->InsertText(std::to_string(item->GetValue()) + " ", 0);
}

void LocationScreen::OnJoinGame()
{
    if (GameClient::Instance()->IsActionPaused())
        return;
    IntrusivePtr<GameParamsHeader> game = GetSelectedGame();
    if (!game)
        return;
    // A started game is entered by a slash command, while an open one has its own join request.
    if (IsStarted(*game))
        SendChatText("", "/entergame " + std::to_string(game->gameId), true);
    else
        SendJoinGame(game->gameId, "");
}

// The button's tag is the game type. It is stored in the settings at once, not just when a game is
// created.
void LocationScreen::OnGameType(const IntrusivePtr<GUIComponent>& button)
{
    if (!button)
        return;
    m_newGame.header.gametype = static_cast<int32_t>(button->GetTag());
    UserConfig::Instance()->settings.gameType = m_newGame.header.gametype;
    UpdateGameTypeSwitch();
}

void LocationScreen::UpdateGameTypeSwitch()
{
    // Moved away before the choice is examined, so the switch stays out of sight if no type button
    // is shown.
    if (m_gameTypeSwitch) {
        const Vector3 at = m_gameTypeSwitch->GetPosition();
        m_gameTypeSwitch->SetPosition(kOutOfSight, at.y, at.z);
    }
    auto shown = [this](int32_t type) {
        // The range is tested before the type is used as an index, since the header may hold a
        // value that matches no button.
        if (type < 0 || type >= kGameTypeCount)
            return false;
        const IntrusivePtr<GUIComponent>& button = m_gameTypeButtons[static_cast<size_t>(type)];
        return button && button->IsOwnVisible();
    };
    // A reference, so a replacement chosen below also changes the type of the game to be created.
    int32_t& selected = m_newGame.header.gametype;
    if (!shown(selected)) {
        for (int32_t type = 0; type < kGameTypeCount; ++type) {
            // The loop does not stop at the first match, so the highest shown type wins: with 1
            // and 3 shown, 3 is chosen.
            if (shown(type))
                selected = type;
        }
    }
    for (int32_t type = 0; type < kGameTypeCount; ++type) {
        // The chosen type's button is disabled because a click on it would change nothing; the
        // others are enabled.
        if (const IntrusivePtr<GUIComponent>& button = m_gameTypeButtons[static_cast<size_t>(type)])
            button->SetEnabled(type != selected);
    }
    if (!m_gameTypeSwitch || !shown(selected))
        return;
    Vector3 at = m_gameTypeButtons[static_cast<size_t>(selected)]->GetPosition();
    at.z += kSwitchRaise;
    m_gameTypeSwitch->SetPositionVec(at);
}

void LocationScreen::UpdateGameTypeButtons()
{
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    // Without an area, or in a blockpost, the buttons and the chosen type stay as they are.
    if (!area || area->blockpost)
        return;
    std::set<int64_t> allowed;
    area->GetGameTypes(allowed);
    // Half of each 100-wide step is taken to the left, so the row grows evenly to both sides:
    // three types start at -172, -72 and 28.
    float x = static_cast<float>(allowed.size()) * -50.0f - 22.0f;
    for (int32_t type = 0; type < kGameTypeCount; ++type) {
        const IntrusivePtr<GUIComponent>& button = m_gameTypeButtons[static_cast<size_t>(type)];
        if (!button)
            continue;
        if (allowed.count(type) == 0) {
            button->SetVisible(false);
            continue;
        }
        button->SetPosition(x, kGameTypeY, kGameTypeZ);
        button->SetVisible(true);
        button->SetHint(Text("Screen.NewGame.GameTypeHint" + std::to_string(type)));
        // Advances only past a button that was placed, so types that are not allowed leave no
        // holes.
        x += kGameTypeStep;
    }
    // The set is ordered, so the lowest allowed type is taken: with 2 and 5 allowed and 3 chosen,
    // the choice becomes 2. This must come before the switch is updated, which would otherwise
    // settle on the highest shown type.
    if (!allowed.empty() && allowed.count(m_newGame.header.gametype) == 0)
        m_newGame.header.gametype = static_cast<int32_t>(*allowed.begin());
    UpdateGameTypeSwitch();
}

void LocationScreen::OnCreateGame()
{
    if (GameClient::Instance()->IsActionPaused() || !m_gameNameBox)
        return;
    // Cleaned before the checks, so the tests for an empty name and for banned words see exactly
    // the name that is sent.
    const std::string name = CleanGameName(m_gameNameBox->GetText());
    if (name.empty()) {
        ShowNameRefused("Screen.Main.gamenamerequire");
        return;
    }
    if (ContainsBannedWord(name)) {
        ShowNameRefused("Screen.Main.gamenamereinvalid");
        return;
    }
    GameParamsHeader& header = m_newGame.header;
    header.gametitle = name;
    m_newGame.text.clear();
    UserSettings& settings = UserConfig::Instance()->settings;
    // The choices are stored before the request goes out, so they are kept whatever becomes of the
    // game.
    settings.gameTitle = header.gametitle;
    settings.gameType = header.gametype;
    settings.timeout = header.timeout;
    settings.levelMin = header.level_min;
    settings.levelMax = header.level_max;
    SendCreateGame(m_newGame);
}
