// Pictures one screen of the client headless: the engine on SDL's dummy video driver at 800 x 600 with the
// project's data, frames on the manual clock, and the tests' scripted peer as the servers where a screen needs a
// session. It works in a temporary folder of its own, so it runs from anywhere; tools/screenshot.sh calls it.
//   screen_picture <screen> <output.png>
//   screen_picture --list        every screen: its name, a tab and what its picture shows
//   screen_picture --check [<part>/<parts>]
//       every screen (or every parts-th from the part on, counting from 0) opened in a child forked after one
//       start-up, its last frame drawn: names those that do not open as described, whose texts show a code that
//       no icon or link answers, or whose layout shows a fault (tools/LayoutFindings.h); exits with 1 when there
//       is any
//   screen_picture --check-layout <layout.xml>...
//       the same layout rules over each layout file, opened alone; exits with 1 when one shows a fault
//   A leading --language <name> ("Russian") pictures or checks the screens in that language instead of English.
// A picture whose texts show such a code is saved, and the program exits with 3.
#include "BuildStamp.h"
#include "battle/control/BattleController.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/GameFinishScreen.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/GameScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/view/LevelupScreen.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualMap.h"
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ResourcePath.h"
#include "core/util/FileTime.h"
#include "core/util/file/BaseFile.h"
#include "core/util/file/StreamOperators.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextRun.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/GlobalMapManager.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/Player.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/PrizeNotify.h"
#include "model/lobby/ShopAssortment.h"
#include "model/world/LocationManager.h"
#include "model/world/Map.h"
#include "model/world/MapDynamicObject.h"
#include "model/world/MapItem.h"
#include "model/world/MapRepository.h"
#include "model/world/UnitFaceSet.h"
#include "model/world/UnitStatusBlock.h"
#include "platform/CodePage.h"
#include "platform/HGE.h"
#include "platform/WallClock.h"
#include "rules/GameRules.h"
#include "rules/UnitFaceRepository.h"
#include "screens/commerce/MapScreen.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/commerce/TourSettingsScreen.h"
#include "screens/commerce/TourTimeScreen.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/AwardScreen.h"
#include "screens/lobby/CheckOutScreen.h"
#include "screens/lobby/CreditsScreen.h"
#include "screens/lobby/IntroScreen.h"
#include "screens/lobby/LoaderScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "screens/lobby/clan/AwardArrangeScreen.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/team/MakeTeamScreen.h"
#include "screens/team/PercAddScreen.h"
#include "screens/team/TradeScreen.h"
#include "screens/team/UnitInventoryScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/AccountWire.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/Bytes.h"
#include "support/ClanInfoWire.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/LoginRoad.h"
#include "support/ManualClock.h"
#include "support/MapItemsWire.h"
#include "support/NamedScreen.h"
#include "support/PlayerInfoWire.h"
#include "support/PreGameWire.h"
#include "support/ProjectData.h"
#include "support/RankingWire.h"
#include "support/SceneGraphSetUp.h"
#include "support/ScriptedPeer.h"
#include "support/ShopWire.h"
#include "support/TempFolder.h"
#include "support/TournamentWire.h"
#include "tools/LayoutFindings.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kFrameMs = 20;
// Long enough for a screen's opening looks and a pushed screen's first frames.
constexpr int64_t kSettleMs = 1000;
// Presses are ignored for a while after a button of the login screen.
constexpr int64_t kClickLockMs = 600;
// Manual time given to the client for a request or a reply to cross the loopback connection.
constexpr int64_t kExchangeMs = 400;
constexpr int kExchangeTries = 25;
constexpr int kUsageError = 2;
// The picture is saved, but a text in it shows a code as plain characters.
constexpr int kUnresolvedCodes = 3;
constexpr const char* kTitleStart = "Tarvex (build ";
constexpr uint16_t kLoginReply = 7;
constexpr uint16_t kEnterRequest = 13;
constexpr uint16_t kAccountUpdate = 104;
constexpr uint8_t kWrongPassword = 6;
constexpr const char* kAccountHash = "gallery-account-hash";
constexpr int64_t kServerTime = 133000000000000000LL;

// One picture's client: the frames of the main loop on the manual clock and the scripted servers.
class Stage {
public:
    // Without drawn frames the tasks run alone and only the last frame is drawn.
    explicit Stage(ManualClock& clock, bool drawFrames = true)
        : m_clock(clock)
        , m_drawFrames(drawFrames)
    {
    }

    // The task list lets go of the removed screens in its next pass, before the log ends at exit.
    ~Stage()
    {
        ScreenManager::Instance()->RemoveAll();
        BattleController::Instance()->EndBattle();
        AutorizationClient::Instance()->Disconnect();
        GameClient::Instance()->Disconnect();
        Application::Instance()->GetTaskManager()->Update();
    }

    // Frames for the given time, each a pass of the tasks and a drawn frame, as the main loop runs them.
    void Run(int64_t ms)
    {
        SceneGraph* graph = SceneGraph::Instance();
        for (int64_t passed = 0; passed < ms; passed += kFrameMs) {
            m_clock.AdvanceMilliseconds(kFrameMs);
            Application::Instance()->GetTaskManager()->Update();
            // A session's task replays the battle's messages; a picture without a server runs its update itself.
            if (m_battleUpdates)
                GameClient::Instance()->Update();
            if (!m_drawFrames)
                continue;
            graph->BeginFrame();
            graph->Render();
            graph->EndFrame();
        }
    }

    void Draw()
    {
        SceneGraph* graph = SceneGraph::Instance();
        graph->BeginFrame();
        graph->Render();
        graph->EndFrame();
    }

    void Push(const IntrusivePtr<Screen>& screen) { ScreenManager::Instance()->Push(screen, 0, true); }

    // The battle's messages handed to the client from now on are replayed in the frames, as a session replays them.
    void ReplayBattleMessages() { m_battleUpdates = true; }

    // Pushes the screen and runs frames for the given time; false when its layout did not load.
    bool Show(const IntrusivePtr<GUIScreen>& screen, int64_t ms = kSettleMs)
    {
        if (!screen->IsLoaded())
            return false;
        Push(screen);
        Run(ms);
        return true;
    }

    // The authorization server that the client's requests go to.
    ScriptedPeer& Auth()
    {
        if (!m_auth) {
            m_auth = std::make_unique<ScriptedPeer>();
            AutorizationClient::Instance()->host = "127.0.0.1";
            AutorizationClient::Instance()->port = m_auth->GetPort();
        }
        return *m_auth;
    }

    // The game server that the authorization server's list names.
    ScriptedPeer& Game()
    {
        if (!m_game)
            m_game = std::make_unique<ScriptedPeer>();
        return *m_game;
    }

    // Waits, frame by frame, for the client's request on the peer, then sends the replies; false without one.
    bool Answer(ScriptedPeer& peer, const std::vector<IntrusivePtr<DataGram>>& replies)
    {
        for (int tries = 0; tries < kExchangeTries && peer.GetMessages().empty(); ++tries) {
            Run(kExchangeMs);
            if (peer.IsConnected() || peer.Accept(0))
                peer.Pump();
        }
        if (peer.GetMessages().empty())
            return false;
        peer.ClearReceived();
        for (const IntrusivePtr<DataGram>& reply : replies) {
            if (!peer.Send(reply))
                return false;
        }
        Run(kExchangeMs);
        return true;
    }

    // The main menu before sign-in and the login screen that it opens at once.
    IntrusivePtr<LoginScreen> OpenLogin()
    {
        Push(MakeCounted<MainMenuScreen>());
        Run(kSettleMs);
        return LoginScreen::Find();
    }

    // The login sent with the login page's boxes and button; the reply is the authorization server's.
    IntrusivePtr<LoginScreen> SendLogin(const std::string& login)
    {
        Auth();
        IntrusivePtr<LoginScreen> screen = OpenLogin();
        if (!screen)
            return nullptr;
        for (const auto& [box, text] : { std::pair { "editlogin", login }, { "editpassword", "secret-password" } }) {
            if (IntrusivePtr<GUIEditBox> edit = screen->GetObject<GUIEditBox>(box))
                edit->SetText(text);
        }
        Click(screen, "loginbutton");
        return screen;
    }

    void Click(const IntrusivePtr<GUIScreen>& screen, const char* button)
    {
        if (IntrusivePtr<GUIComponent> component = screen->GetComponent(button))
            component->Click(true);
        Run(kClickLockMs);
    }

    bool Save(const std::string& path)
    {
        SceneGraph* graph = SceneGraph::Instance();
        graph->BeginFrame();
        graph->Render();
        bool saved = graph->GetEngine()->System_Snapshot(path);
        graph->EndFrame();
        return saved;
    }

private:
    ManualClock& m_clock;
    bool m_drawFrames { true };
    bool m_battleUpdates { false };
    std::unique_ptr<ScriptedPeer> m_auth;
    std::unique_ptr<ScriptedPeer> m_game;
};

IntrusivePtr<DataGram> NicksReply(Stage& stage, const std::vector<WireNick>& nicks, int servers)
{
    std::vector<WireServer> list;
    const char* names[] = { "Northern front", "Southern front" };
    for (int index = 0; index < servers; ++index)
        list.push_back({ stage.Game().GetPort(), static_cast<int8_t>(index + 1), names[index % 2] });
    return Message(kLoginReply, LoginReplyWire(true, nicks, list));
}

// The second nick has no character yet.
const std::vector<WireNick> kTwoNicks = { { "Kestrel", 1, 3 }, { "Wren", 0, 0 } };

bool OpenLayout(Stage& stage, const std::string& layout, int32_t popupKind = kPopupNone, const char* question = "")
{
    auto screen = MakeCounted<GUIScreen>();
    if (!screen->Load(layout))
        return false;
    stage.Push(screen);
    if (popupKind != kPopupNone) {
        auto popup = MakeCounted<PopupScreen>(popupKind, "");
        if (!popup->IsLoaded())
            return false;
        popup->SetMessageText(question, 0, 0);
        stage.Push(popup);
    }
    stage.Run(kSettleMs);
    return true;
}

// Clan emblems come from the server: the GUI's own pictures stand in for them, the flag for the one clan and the
// team mark for the others. False when the icon set does not load.
bool StandInClanEmblems(const std::vector<uint16_t>& clanIds, uint16_t flagged)
{
    static int sets = 0;
    const std::string path = "clan-emblems-" + std::to_string(++sets) + ".xml";
    {
        std::ofstream emblems(path);
        emblems << "<icons>\n";
        for (uint16_t id : clanIds) {
            emblems << "<icon name=\"clan" << id << "\" fixedsize=\"true\" fixedcolor=\"true\"><node><texture>"
                    << "/-gui/art/" << (id == flagged ? "list_flag" : "list_team")
                    << ".png</texture><mesh width=\"12\" height=\"12\"/></node></icon>\n";
        }
        emblems << "</icons>\n";
    }
    return IconManager::Instance()->LoadIconSet(path);
}

// The edit-box sample's icon and link codes: the sample's own icon set, and its link kind drawn as a web link.
bool UseEditBoxSampleCodes()
{
    LinkManager* links = LinkManager::Instance();
    GameClient::Instance();
    IntrusivePtr<LinkHandler> web = links->GetHandler("www");
    if (!web || !IconManager::Instance()->LoadIconSet("/-gui/samples/editbox-icons.xml"))
        return false;
    links->RegisterHandler("sample", web);
    return true;
}

// The project's world map in a 640 x 360 view in the middle of the frame: a level 10 party of three between the
// first two areas, the third and fourth locked for its level.
bool OpenGlobalMap(Stage& stage)
{
    constexpr int32_t kViewWidth = 640;
    constexpr int32_t kViewHeight = 360;
    LocationManager::Instance()->Load(kLocationsFileName);
    if (GlobalMapStorage::Instance()->width == 0)
        return false;
    GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    GameClient::Instance()->ownPlayer->level = 10;
    auto parent = MakeCounted<SceneNode>();
    auto view = MakeCounted<GlobalMapManager>(parent, kViewWidth, kViewHeight);
    SceneGraph::Instance()->RegisterNode(parent, true, true);
    GlobalMapManager::Team team;
    for (size_t i = 0; i < team.size(); ++i) {
        team[i] = MakeCounted<Unit>(1, static_cast<int64_t>(i + 1));
        team[i]->face.FixDefaults(i != 1);
    }
    view->ArrangeUnitFaces(team, {});
    view->SetPartyPosition(Vector2(3, 3));
    view->SetViewCentre(Vector2(4, 3));
    view->ShowSelectorAtParty(true);
    stage.Run(kSettleMs);
    view->Update();
    stage.Run(kSettleMs);
    // The view lives as long as the picture's stage.
    static IntrusivePtr<GlobalMapManager> kept;
    kept = view;
    return true;
}

// The chat sample with a location, a trade and a private tab, a few lines in the location channel.
bool OpenChat(Stage& stage)
{
    auto screen = MakeCounted<GUIScreen>();
    if (!screen->Load("/-gui/samples/chat.xml"))
        return false;
    stage.Push(screen);
    // The own player's lines are drawn in the own colours.
    GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    GameClient::Instance()->ownPlayer->SetNick("Kestrel");
    static MessageManager chat;
    chat.ownNick = "Kestrel";
    chat.currentAreaTitle = [] { return std::string("Harbour"); };
    chat.BindGui(screen->GetObject<GUITab>("tabs"), screen->GetObject<GUIEditBox>("view"),
        screen->GetObject<GUIEditBox>("input"));
    chat.CreateChannel("", true, true);
    chat.CreateChannel("$t", true, false);
    const char* lines[][3] = {
        { "", "", "Welcome to the harbour." },
        { "Ann", "", "anyone for a quick battle?" },
        { "Kestrel", "", "me, give me a minute" },
        { "Ann", "$t", "selling a scope" },
        { "Bob", "Kestrel", "psst, behind you" },
    };
    for (const auto& line : lines)
        chat.DeliverMessage(MakeCounted<MSGData>(line[0], line[1], line[2]));
    stage.Run(kSettleMs);
    return true;
}

// The own player "Kestrel", a man of that level.
Player& MakeOwnPlayer(int64_t id, int16_t level)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    Player& own = *client->ownPlayer;
    own.id = id;
    own.SetNick("Kestrel");
    own.level = level;
    own.flags = Player::kFlagMale;
    return own;
}

// Starts a battle on the yard between the given sides; the caller checks what it needs of the controller.
BattleController* StartYardBattle(std::vector<BattleStartSpec::Participant> participants,
    std::vector<BattleStartSpec::BattleUnit> units)
{
    constexpr uint16_t kYard = 3;
    constexpr uint32_t kSeed = 12345;
    BattleStartSpec spec;
    spec.params.header.gametype = 1;
    spec.params.settingId = kYard;
    spec.params.seed = kSeed;
    spec.participants = std::move(participants);
    spec.units = std::move(units);
    spec.mapCheck = GeneratedMapCheck(kYard, kSeed, 0);
    BattleController* battle = BattleController::Instance();
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();
    return battle;
}

// The gallery's battle on the yard: "Kestrel" with three soldiers against "Wren" with three, each in the look and the
// outfit that the server sends (men against women), put on the map by its update, in Kestrel's turn with his first
// soldier selected: a rifle with a scope, a grenade launcher and a bayonet, a vest, hand grenades, binoculars and
// medkits, 8 main and 4 bonus action points of 10 and 4. The second rival soldier is wounded.
constexpr int64_t kYardOwnId = 700;
constexpr int64_t kYardRivalId = 701;
constexpr int64_t kYardLeader = 7001;
constexpr int64_t kYardWounded = 7012;
constexpr int64_t kYardGrenades = 330;
constexpr uint16_t kYardLauncher = 59010;

struct YardSoldier {
    int64_t owner;
    int64_t unitId;
    CellPoint cell;
    int8_t direction;
    UnitFaceSet look;
    uint16_t weapon;
    uint16_t armour;
};

const std::vector<YardSoldier>& YardSoldiers()
{
    static const std::vector<YardSoldier> soldiers = {
        { kYardOwnId, kYardLeader, { 12, 13 }, 1, SoldierLook(true, 131, { { 3, 300 } }), kRifleProto, kVestProto },
        { kYardOwnId, 7002, { 10, 14 }, 1, SoldierLook(true, 143, { { 8, 520 } }), kSecondRifleProto, kVestProto },
        { kYardOwnId, 7003, { 11, 16 }, 0, SoldierLook(true, 122, { { 3, 301 }, { 11, 540 } }), kRifleProto, 0 },
        { kYardRivalId, 7011, { 16, 11 }, 5, SoldierLook(false, 242, { { 11, 540 } }), kRifleProto, kVestProto },
        { kYardRivalId, kYardWounded, { 17, 9 }, 5, SoldierLook(false, 232, { { 3, 302 } }), kSecondRifleProto, 0 },
        { kYardRivalId, 7013, { 18, 12 }, 4, SoldierLook(false, 221, {}), kRifleProto, kVestProto },
    };
    return soldiers;
}

int8_t TeamOf(const YardSoldier& soldier)
{
    return soldier.owner == kYardOwnId ? 1 : 2;
}

// The first own soldier's bag and slots: the outfit the server shows of him comes from them.
IntrusivePtr<GameContainer> LeaderBag(Unit::EquipSlots& slots)
{
    auto bag = MakeCounted<GameContainer>(kYardLeader, 30);
    IntrusivePtr<Stuff> rifle = MakeItem(301, kRifleProto);
    rifle->upgrades[1] = 50111;
    rifle->upgrades[2] = kYardLauncher;
    rifle->upgrades[3] = 58910;
    bag->AddStuff(rifle);
    bag->AddStuff(MakeItem(302, kVestProto));
    int64_t id = 310;
    for (const auto& [proto, count] : { std::pair<uint16_t, int16_t> { 59001, 1 }, { 59001, 1 }, { 30001, 1 },
             { 20001, 3 }, { 20001, 1 }, { kAmmoProto, 30 } }) {
        IntrusivePtr<Stuff> item = MakeItem(id++, proto);
        item->count = count;
        bag->AddStuff(item);
    }
    IntrusivePtr<Stuff> grenades = MakeItem(kYardGrenades, 49003);
    grenades->count = 4;
    bag->AddStuff(grenades);
    slots = { 302, 301, 310 };
    return bag;
}

BattleController* OpenYardSoldiers(Stage& stage)
{
    constexpr uint16_t kLevel = 5;
    constexpr int16_t kFullHp = 20;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kYardOwnId, 8);
    own.counters[Player::kCounterExperience] = 30000;
    own.unitIds = { kYardLeader, 7002, 7003 };
    std::vector<BattleStartSpec::BattleUnit> units;
    for (const YardSoldier& soldier : YardSoldiers()) {
        const int8_t team = TeamOf(soldier);
        const int16_t hp = soldier.unitId == kYardWounded ? 9 : kFullHp;
        units.push_back({ soldier.owner, soldier.unitId, team, 0, hp, kLevel, soldier.look });
    }
    BattleController* battle = StartYardBattle(
        { { kYardOwnId, "Kestrel", 1, 0, 0, Player::kFlagMale }, { kYardRivalId, "Wren", 2, 1, 0, 0 } }, units);
    if (!battle->IsRunning() || !battle->unitManager)
        return nullptr;
    stage.ReplayBattleMessages();
    std::vector<MapItemRecord> places;
    for (const YardSoldier& soldier : YardSoldiers()) {
        IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(soldier.unitId);
        if (!unit || !unit->unit)
            return nullptr;
        OutfitInfo outfit = MakeOutfitInfo(soldier.weapon, soldier.armour);
        if (soldier.unitId == kYardLeader) {
            unit->container = LeaderBag(unit->unit->equipSlots);
            client->unitContainers[0] = unit->container;
            outfit = BuildOutfitInfo(unit->unit->equipSlots, unit->container);
        }
        client->Dispatch(ReceivedMessage(506, BattleRoad::UnitOutfitWire(soldier.unitId, outfit)));
        const auto team = static_cast<uint8_t>(TeamOf(soldier));
        places.push_back(UnitRecord(soldier.unitId, soldier.cell, soldier.direction, team));
    }
    client->Dispatch(ReceivedMessage(511, MapItemsWire(places)));
    for (int64_t unitId : own.unitIds)
        client->Dispatch(ReceivedMessage(507, BattleRoad::ActionPointsWire(unitId, 12)));
    client->Dispatch(ReceivedMessage(512, BattleRoad::TurnWire(kYardOwnId, 90000, 540000)));
    stage.Run(2 * kSettleMs);
    const IntrusivePtr<GameUnit> leader = battle->unitManager->FindUnit(kYardLeader);
    leader->bonus.stats[0] = 40;
    leader->bonus.stats[2] = kFullHp;
    leader->bonus.stats[4] = 10;
    leader->bonus.stats[5] = 4;
    leader->bonus.skills.fill(100);
    leader->status.commonAp = 8;
    leader->status.moveAp = 4;
    battle->SelectUnit(kYardLeader, false);
    // The view between the two sides.
    const Vector3 middle = MapView::Instance()->CellToScreen(CellPoint(14, 11), false);
    MapView::Instance()->ScrollTo(Vector2(-middle.x, -middle.y + 40), false);
    battle->gameScreen->RefreshUnitPanel(leader);
    battle->gameScreen->ShowActionPoints(leader, 0, 0);
    // Until the turn's notice in the middle has gone.
    stage.Run(GameScreen::kNoticeLifetimeMs - kSettleMs);
    return battle->turnPlayerId == kYardOwnId && battle->selectedUnitId == kYardLeader ? battle : nullptr;
}

// The mouse on the map's cell, as the player points at it.
void PointAtCell(const CellPoint& cell)
{
    const Vector3 at = MapView::Instance()->CellToScreen(cell, true);
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(kWidth / 2.0f + at.x, kHeight / 2.0f + at.y);
}

// The walk's preview: the mouse on a free cell beyond the selected soldier's points.
bool OpenBattleWalk(Stage& stage)
{
    BattleController* battle = OpenYardSoldiers(stage);
    if (!battle)
        return false;
    PointAtCell(CellPoint(8, 9));
    stage.Run(kSettleMs);
    return battle->pathNode != nullptr;
}

// The mouse on the wounded rival soldier: the attack hint with the shot's damage, the hit chance and her health.
bool OpenBattleAttack(Stage& stage)
{
    BattleController* battle = OpenYardSoldiers(stage);
    if (!battle)
        return false;
    PointAtCell(YardSoldiers()[4].cell);
    stage.Run(kSettleMs);
    return battle->cursorCell == YardSoldiers()[4].cell;
}

// The grenade that the server's shot (510) sends from the leader's launcher at the rival soldier beside the
// wounded one, the given time into its flight.
BattleController* OpenBattleShot(Stage& stage, int64_t flownMs)
{
    BattleController* battle = OpenYardSoldiers(stage);
    if (!battle)
        return nullptr;
    // The mouse rests on the minimap, away from the map's cells.
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(100.0f, 130.0f);
    ShotRecord shot;
    shot.unitId = kYardLeader;
    shot.from = YardSoldiers()[0].cell;
    shot.to = YardSoldiers()[3].cell;
    shot.weaponProtoId = kYardLauncher;
    shot.itemId = kYardGrenades;
    IntrusivePtr<MemoryFile> record = MakeCounted<MemoryFile>();
    *record << shot.unitId << shot.from << shot.to << shot.weaponProtoId;
    shot.weaponModifications.Write(*record);
    *record << shot.flags << shot.extra << shot.value << shot.itemId;
    GameClient::Instance()->Dispatch(ReceivedMessage(510, Content(record)));
    stage.Run(flownMs);
    return battle;
}

// Where the grenade lands: the hit soldier's loss and her wounded neighbour's death (508), their numbers rising, the
// dead soldier's grave and soul.
bool OpenBattleDeath(Stage& stage)
{
    constexpr int32_t kHit = 0x2;
    constexpr int8_t kShot = 4;
    BattleController* battle = OpenBattleShot(stage, 2 * kSettleMs);
    if (!battle)
        return false;
    for (const auto& [unitId, hp] : { std::pair<int64_t, int16_t> { 7011, 6 }, { kYardWounded, 0 } }) {
        UnitStatusBlock status = battle->unitManager->FindUnit(unitId)->status;
        status.hp = hp;
        IntrusivePtr<MemoryFile> block = MakeCounted<MemoryFile>();
        WriteUnitStatusRecord(*block, status);
        Wire damage;
        damage << unitId << Content(block) << kHit << kShot << int8_t { 0 };
        GameClient::Instance()->Dispatch(ReceivedMessage(508, damage.Get()));
    }
    stage.Run(kSettleMs);
    return battle->unitManager->FindLivingUnit(kYardWounded) == nullptr;
}

// The mouse on the leader, the map scrolled so that he stands just over the bottom bar: his hint, with his skills and
// his perks (the sharpshooter's third grade among them), lies over the bar and the chat button.
bool OpenBattleSoldierHint(Stage& stage)
{
    BattleController* battle = OpenYardSoldiers(stage);
    if (!battle)
        return false;
    const IntrusivePtr<GameUnit> leader = battle->unitManager->FindUnit(kYardLeader);
    for (int16_t perk : { 1, 2, 3, 20, 30, 50, 60 })
        leader->unit->stats->AddPerk(perk);
    const CellPoint cell = YardSoldiers()[0].cell;
    const Vector3 at = MapView::Instance()->CellToScreen(cell, false);
    MapView::Instance()->ScrollTo(Vector2(-at.x - 60, -at.y + 204), false);
    stage.Run(kSettleMs);
    PointAtCell(cell);
    stage.Run(kSettleMs);
    const IntrusivePtr<SceneNode> hint = ScreenManager::Instance()->GetGameMouse()->GetHintNode();
    return battle->cursorCell == cell && hint && hint->HasChildren();
}

// The pointer on the weapon switch of the battle screen's unit panel: one hint, the second weapon's.
bool OpenBattleSwitchHint(Stage& stage)
{
    BattleController* battle = OpenYardSoldiers(stage);
    if (!battle)
        return false;
    const IntrusivePtr<GUIComponent> button = battle->gameScreen->toolbar.swapWeaponButton;
    if (!button)
        return false;
    const Vector3& at = button->GetNode()->GetWorldPosition();
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(kWidth / 2.0f + at.x, kHeight / 2.0f + at.y);
    stage.Run(kSettleMs);
    return button->IsHovered();
}

// The server's map update (511) for the units, applied at once: each on its cell, facing its way.
bool PlaceUnits(BattleController& battle, const std::vector<MapItemRecord>& units)
{
    IntrusivePtr<MemoryFile> body = Stream(MapItemsWire(units));
    body->Seek(0, BaseFile::kSeekBegin);
    uint16_t count = 0;
    *body >> count;
    std::vector<IntrusivePtr<MapDynamicObject>> objects;
    for (uint16_t index = 0; index < count; ++index) {
        auto object = MakeCounted<MapDynamicObject>();
        if (!object->Read(*body))
            return false;
        objects.push_back(object);
    }
    return battle.OnMapItemsUpdate(objects);
}

// The battle screen on the yard in the own turn, the own unit selected with a rifle in each weapon slot, 4 main and
// 2 bonus points of 5 and 3, the pointer on the switch button: the second weapon's frame is down, the switch's hint
// with the second rifle stands over it and the switch's point is marked in the row. The enemy stands off to the
// right and up, so that the callout over him lies clear of the weapon's hint in either language.
bool OpenBattleUnitPanel(Stage& stage)
{
    constexpr int64_t kOwnId = 700;
    constexpr int64_t kOwnUnit = 7001;
    constexpr int64_t kRivalUnit = 7011;
    constexpr int32_t kStatHp = 2;
    constexpr int32_t kStatApCommon = 4;
    constexpr int32_t kStatApMove = 5;
    GameClient& client = *GameClient::Instance();
    client.ownPlayer = MakeCounted<Player>();
    client.ownPlayer->id = kOwnId;
    client.ownPlayer->SetNick("Kestrel");
    client.ownPlayer->unitIds = { kOwnUnit, 0, 0 };
    client.units[0] = MakeCounted<::Unit>(kOwnId, kOwnUnit);
    BattleController& battle = *StartYardBattle({ { kOwnId, "Kestrel", 1, 0, 0, 0 }, { 701, "Wren", 2, 3, 0, 0 } },
        { { kOwnId, kOwnUnit, 1 }, { 701, kRivalUnit, 2 } });
    const IntrusivePtr<GameScreen> screen = battle.gameScreen;
    const IntrusivePtr<GameUnit> own = battle.unitManager ? battle.unitManager->FindUnit(kOwnUnit) : nullptr;
    if (!screen || !screen->IsLoaded() || !own
        || !PlaceUnits(battle, { UnitRecord(kOwnUnit, { 12, 13 }, 4, 1), UnitRecord(kRivalUnit, { 20, 9 }, 0, 2) }))
        return false;
    stage.Run(kSettleMs);
    own->bonus.stats[kStatHp] = 40;
    own->bonus.stats[kStatApCommon] = 5;
    own->bonus.stats[kStatApMove] = 3;
    own->status.hp = 40;
    own->status.commonAp = 4;
    own->status.moveAp = 2;
    own->container = MakeCounted<GameContainer>(kOwnUnit, 30);
    own->container->AddStuff(MakeItem(301, kRifleProto));
    own->container->AddStuff(MakeItem(302, kSecondRifleProto));
    own->unit->equipSlots = { 0, 301, 302 };
    battle.turnPlayerId = kOwnId;
    battle.selectedUnitId = kOwnUnit;
    screen->SetOwnTurn(true);
    screen->RefreshUnitPanel(own);
    // The open middle of the yard behind the bar.
    MapView::Instance()->SetScrollPosition(Vector2(0, 150));
    const Vector3& swap = screen->toolbar.swapWeaponButton->GetNode()->GetWorldPosition();
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(kWidth / 2.0f + swap.x, kHeight / 2.0f + swap.y);
    stage.Run(kSettleMs);
    return screen->IsSecondWeaponShown();
}

// The results of a won battle of a level 3 player in the first area, counted out: the experience took him to level 4.
// With the players' page, its tab is chosen.
bool OpenGameFinish(Stage& stage, bool playersPage)
{
    constexpr int64_t kCountedOutMs = 20000;
    GameClient::Instance()->ownPlayer = MakeCounted<Player>();
    Player& own = *GameClient::Instance()->ownPlayer;
    own.SetNick("Kestrel");
    own.level = 3;
    own.counters[Player::kCounterExperience] = 8000;
    own.SetLocation(1);
    LastGameResult = GameResult();
    LastGameResult.unitsKilled = 3;
    LastGameResult.unitsLost = 1;
    LastGameResult.damageTaken = 145;
    LastGameResult.damageGiven = 320;
    LastGameResult.outcome = GameResult::kOutcomeWon;
    LastGameResult.experience = 1250;
    LastGameResult.elapsed = 754000;
    LastGameResult.money = 120;
    // Double experience and the team bonus.
    LastGameResult.expModifier = (1 << 13) | (1 << 14);
    const struct {
        const char* nick;
        uint16_t score;
        uint16_t experience;
        uint16_t marks;
    } rows[] = { { "Kestrel", 12, 625, (1 << 13) | (1 << 14) }, { "Wren", 9, 480, 1 << 13 }, { "Ann", 4, 0, 1 << 7 },
        { "Bob", 2, 0, (1 << 7) | (1 << 4) } };
    LastGameResultItems.clear();
    for (const auto& row : rows) {
        auto item = MakeCounted<GameResultItem>();
        item->player = MakeCounted<PlayerTag>(row.nick);
        item->player->level = 3;
        item->rowValue = row.score;
        item->rawExperience = row.experience;
        item->marks = row.marks;
        LastGameResultItems.push_back(item);
    }
    auto screen = MakeCounted<GameFinishScreen>();
    if (!stage.Show(screen, kCountedOutMs))
        return false;
    if (screen->GetDoneTime() == 0)
        return false;
    if (playersPage) {
        IntrusivePtr<GUITab> tabs = screen->GetObject<GUITab>("tabs");
        if (!tabs || !tabs->Select(1))
            return false;
        stage.Run(kSettleMs);
    }
    return true;
}

// The level-up popup for a rise from level 2 to 8: four gains, the second area and two new perks.
bool OpenLevelup(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->level = 8;
    client->previousLevel = 2;
    auto screen = MakeCounted<LevelupScreen>();
    return stage.Show(screen);
}

// The reward screen for a prize notice that the game server sent (message 114): a personal award of the second
// level with a rifle of the storage as its prize, or an online prize of ten percent extra experience.
bool OpenReward(Stage& stage, bool award)
{
    constexpr int64_t kPrizeRifle = 201;
    GameRules::Instance();
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->storage = MakeCounted<GameContainer>(700, 40);
    client->storage->AddStuff(MakeItem(kPrizeRifle, kRifleProto));
    Wire notice;
    if (award)
        notice << int16_t { 0 } << int32_t { 3 } << int32_t { 2 } << int64_t { kPrizeRifle } << int16_t { -1 };
    else
        notice << int16_t { 4 } << int32_t { 0 } << int32_t { 0 } << int64_t { 0 } << int16_t { 1 };
    notice << uint16_t { 10 } << int32_t { 0 } << uint16_t { 0 };
    if (!client->Dispatch(ReceivedMessage(114, notice.Get())))
        return false;
    IntrusivePtr<PrizeNotify> prize = PrizeNotifyQueue::Instance()->Pop();
    return prize && stage.Show(MakeCounted<RewardScreen>(prize));
}

// The item change screen over a battle on the yard: the acting unit of a level 3 player with a rifle in its first
// weapon slot, a vest worn and a medkit, on the right an opened bag on the map with two ammunition stacks and a
// grenade.
bool OpenChangeStuff(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    constexpr int64_t kActor = 7001;
    constexpr int64_t kBag = 34;
    constexpr uint16_t kArmedLevel = 5;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 3);
    own.counters[Player::kCounterExperience] = 8000;
    own.unitIds = { kActor, 0, 0 };
    BattleController* battle = StartYardBattle({ { kOwn, "Kestrel", 1, 0, 0, 0 }, { 701, "Rival", 2, 1, 0, 0 } },
        { { kOwn, kActor, 1, 0, 20, kArmedLevel }, { 701, 7011, 2, 0, 20, kArmedLevel } });
    if (!battle->IsRunning() || !battle->visualMap || !battle->visualMap->GetMap())
        return false;
    stage.Run(kSettleMs);

    client->units[0] = MakeCounted<Unit>(kOwn, kActor);
    client->units[0]->face.FixDefaults(true);
    client->units[0]->equipSlots = { 102, 101, 0 };
    auto carried = MakeCounted<GameContainer>(kActor, 12);
    carried->AddStuff(MakeItem(101, kRifleProto));
    carried->AddStuff(MakeItem(102, kVestProto));
    carried->AddStuff(MakeItem(103, kMedkitProto));
    client->unitContainers[0] = carried;
    IntrusivePtr<MapObjectProto> bagProto = MapRepository::Instance()->GetMapObjectProto("bag");
    if (!bagProto)
        return false;
    auto bag = MakeCounted<MapItem>(CellPoint(2, 2), bagProto);
    bag->id = kBag;
    // The state that shows the bag.
    bag->SetState(1, 0);
    battle->visualMap->GetMap()->AddItem(bag, 0);
    auto opened = MakeCounted<GameContainer>(kBag, 6);
    for (int64_t id : { 201, 202 }) {
        IntrusivePtr<Stuff> ammo = MakeItem(id, kAmmoProto);
        ammo->count = 25;
        opened->AddStuff(ammo);
    }
    opened->AddStuff(MakeItem(203, 59001));

    auto screen = MakeCounted<ChangeStuffScreen>(false);
    if (!screen->IsLoaded())
        return false;
    stage.Push(screen);
    screen->Fill(0, ChangeStuffScreen::kNoSlot, opened);
    stage.Run(kSettleMs);
    return screen->GetGrid(1) && screen->GetGrid(1)->GetItemCount() == 3 && screen->GetRightNode();
}

// The own player's three units "Rook", "Wren" and "Flint" with default faces and empty twelve-cell bags.
void MakeNamedUnits(const Player& own)
{
    GameClient* client = GameClient::Instance();
    const std::array<const char*, 3> names = { "Rook", "Wren", "Flint" };
    for (size_t slot = 0; slot < names.size(); ++slot) {
        client->units[slot] = MakeCounted<Unit>(own.id, own.unitIds[slot]);
        client->units[slot]->name = names[slot];
        client->units[slot]->face.FixDefaults(true);
        client->unitContainers[slot] = MakeCounted<GameContainer>(own.unitIds[slot], 12);
    }
}

// The unit storage of a level 5 player with the shop enabled: the first of three units wears a vest and holds a rifle
// and a medkit; the storage holds weapons, traps, medkits, ammunition and a grenade, one medkit offered on the market.
bool OpenUnitStorage(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 5);
    own.counters[Player::kCounterCoins1] = 1250;
    own.unitIds = { 7001, 7002, 7003 };
    client->account.flags = AccountInfo::kFlagShopEnabled;
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    MakeNamedUnits(own);
    for (size_t slot = 0; slot < own.unitIds.size(); ++slot)
        client->units[slot]->stats->skills.fill(20);
    client->units[0]->equipSlots = { 102, 101, 0 };
    client->unitContainers[0]->AddStuff(MakeItem(101, kRifleProto));
    client->unitContainers[0]->AddStuff(MakeItem(102, kVestProto));
    client->unitContainers[0]->AddStuff(MakeItem(103, kMedkitProto));
    client->storage = MakeCounted<GameContainer>(kOwn, 60);
    const std::array<uint16_t, 8> stored = { kSecondRifleProto, 60201, kMedkitProto, kAmmoProto, 60201, 59001,
        kVestProto, kAmmoProto };
    for (size_t i = 0; i < stored.size(); ++i) {
        IntrusivePtr<Stuff> item = MakeItem(static_cast<int64_t>(201 + i), stored[i]);
        if (stored[i] == kAmmoProto)
            item->count = 30;
        client->storage->AddStuff(item);
    }
    client->marketIds = { 203 };
    auto screen = MakeCounted<UnitStorageScreen>(0);
    if (!stage.Show(screen))
        return false;
    return screen->GetGrid(1) && screen->GetGrid(1)->GetItemCount() == 8;
}

// The storage above on the slot machine's page: the worn rifle, "durable dangerous" of rank 3, in the artefact slot,
// two gamble coins in the storage, the price in money.
bool OpenUnitStorageSlotMachine(Stage& stage)
{
    constexpr int64_t kArtefact = 101;
    // The slot machine is offered only over the lobby.
    stage.Push(MakeCounted<NamedScreen>("LocationScreen"));
    GameRules::Instance()->gambleenabled = true;
    UnitStorageScreen::Shared.page = UnitStorageScreen::kPageSlotMachine;
    if (!OpenUnitStorage(stage))
        return false;
    GameClient* client = GameClient::Instance();
    client->unitContainers[0]->FindById(kArtefact)->modifications.ids = { 1, 5, 0 };
    for (int64_t coin : { 301, 302 })
        client->storage->AddStuff(MakeItem(coin, UnitStorageScreen::kGambleCoinProto));
    UnitStorageScreen::Shared.artItemId = kArtefact;
    auto* screen = dynamic_cast<UnitStorageScreen*>(ScreenManager::Instance()->FindByName("UnitStorageScreen").Get());
    if (!screen)
        return false;
    screen->Refresh();
    stage.Run(kSettleMs);
    return screen->GetArtItem() && screen->GetArtItem()->id == kArtefact && screen->GetCoinCount() == 2;
}

// The lobby's units page for a level 12 player: the card with rank and statistics, the experience gauge, the
// extra-experience icon and three units, the second with skill points to spend, so the star twinkles over skills.
bool OpenUnitsPage(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    client->state = GameClient::kStateLobby;
    Player& own = MakeOwnPlayer(kOwn, 12);
    own.locationId = 1;
    own.counters = { 41500, 210, 95, 48200, 51300, 37, 12 };
    own.AddAbility(1, 3);
    own.awards.fresh[0] = 1;
    own.unitIds = { 7001, 7002, 7003 };
    for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
        list = MakeCounted<PlayerTagSortedBlock>();
    const GameRules& rules = *GameRules::Instance();
    for (size_t slot = 0; slot < own.unitIds.size(); ++slot) {
        client->units[slot] = MakeCounted<Unit>(kOwn, own.unitIds[slot]);
        client->units[slot]->face.FixDefaults(true);
        client->units[slot]->stats->skills[0] = rules.TotalSkillPoints(own.level);
        client->unitContainers[slot] = MakeCounted<GameContainer>(own.unitIds[slot], 12);
    }
    client->units[1]->stats->skills[0] = 0;
    LocationManager::Instance()->Load(kLocationsFileName);
    LocationScreen::Shared = LocationSharedState();
    LocationScreen::Shared.firstInputPending = false;
    LocationScreen::Shared.currentPage = 4;
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    SwitchToLocationAction().Execute();
    stage.Run(kSettleMs);
    auto* location = dynamic_cast<LocationScreen*>(ScreenManager::Instance()->FindByName("LocationScreen").Get());
    if (!location)
        return false;
    location->SelectPage(4);
    stage.Run(kSettleMs);
    return location->starPage == 4;
}

// A trade of a level 5 player with "Rival": twelve items kept, three offered (a minute ago the last), the partner's
// offer of three items; one kept medkit is on the market.
bool OpenTrade(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->id = kOwn;
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->level = 5;
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    client->storage = MakeCounted<GameContainer>(kOwn, 60);
    const std::array<uint16_t, 15> stored = { kRifleProto, kVestProto, kMedkitProto, kAmmoProto, 60201,
        kSecondRifleProto, 59001, kMedkitProto, kAmmoProto, kVestProto, 60201, kMedkitProto, kRifleProto,
        kAmmoProto, 59001 };
    for (size_t i = 0; i < stored.size(); ++i) {
        IntrusivePtr<Stuff> item = MakeItem(static_cast<int64_t>(201 + i), stored[i]);
        if (stored[i] == kAmmoProto)
            item->count = 25;
        client->storage->AddStuff(item);
    }
    client->marketIds = { 203 };
    auto screen = MakeCounted<TradeScreen>("Rival");
    if (!stage.Show(screen))
        return false;
    for (int32_t position : { 0, 4, 9 })
        screen->QuickMove(TradeScreen::kOwnItems, position);
    auto offer = MakeCounted<GameContainer>(900, 40);
    for (const auto& [id, proto] : { std::pair { 501, kSecondRifleProto }, { 502, kVestProto }, { 503, kAmmoProto } })
        offer->AddStuff(MakeItem(id, proto));
    offer->GetAt(2)->count = 30;
    screen->ShowPartnerProposal(MakeCounted<PlayerTag>("Rival"), offer, 20);
    stage.Run(kSettleMs);
    return screen->GetGrid(TradeScreen::kOwnOffer)->GetItemCount() == 3
        && screen->GetGrid(TradeScreen::kPartnerOffer)->GetItemCount() == 3;
}

// The trade above, after the partner has asked for the deal: both answers, the own side frozen, a few lines of the
// private chat with "Rival".
bool OpenTradeDeal(Stage& stage)
{
    if (!OpenTrade(stage))
        return false;
    auto* screen = dynamic_cast<TradeScreen*>(ScreenManager::Instance()->FindByName("TradeScreen").Get());
    if (!screen)
        return false;
    MessageManager& chat = GameClient::Instance()->messages;
    chat.ownNick = "Kestrel";
    const char* lines[][3] = { { "Rival", "Kestrel", "the rifle and the vest for your three?" },
        { "Kestrel", "Rival", "deal, ask for it" }, { "Rival", "Kestrel", "done, your turn" } };
    for (const auto& line : lines)
        chat.DeliverMessage(MakeCounted<MSGData>(line[0], line[1], line[2]));
    screen->SetTradeState(TradeScreen::kStatePartnerConfirmed);
    stage.Run(kSettleMs);
    return screen->GetComponent("agreebutton")->IsVisible() && screen->GetComponent("disagreebutton")->IsVisible();
}

// The unit inventory over a battle on the yard in the own turn: the first of three units, with 5 action points,
// wears a vest and holds a rifle, a second rifle, a medkit and ammunition; the second unit has fallen.
bool OpenUnitInventory(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    constexpr std::array<int64_t, 3> kUnits = { 7001, 7002, 7003 };
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 5);
    own.counters[Player::kCounterExperience] = 8000;
    own.unitIds = kUnits;
    BattleController* battle = StartYardBattle({ { kOwn, "Kestrel", 1, 0, 0, 0 }, { 701, "Rival", 2, 1, 0, 0 } },
        { { kOwn, kUnits[0], 1, 0, 20, 5 }, { kOwn, kUnits[1], 1, 0, 20, 5 }, { kOwn, kUnits[2], 1, 0, 20, 5 },
            { 701, 7011, 2, 0, 20, 5 } });
    if (!battle->IsRunning() || !battle->unitManager)
        return false;
    stage.Run(kSettleMs);
    MakeNamedUnits(own);
    for (size_t slot = 0; slot < kUnits.size(); ++slot) {
        IntrusivePtr<GameUnit> fighter = battle->unitManager->FindUnit(kUnits[slot]);
        if (!fighter)
            return false;
        fighter->status.commonAp = 5;
        fighter->bonus.stats[0] = 30;
        fighter->bonus.skills.fill(50);
    }
    battle->unitManager->FindUnit(kUnits[1])->status.hp = 0;
    client->units[0]->equipSlots = { 102, 101, 0 };
    for (const auto& [id, proto] : { std::pair<int64_t, uint16_t> { 101, kRifleProto }, { 102, kVestProto },
             { 103, kSecondRifleProto }, { 104, kMedkitProto }, { 105, kAmmoProto } })
        client->unitContainers[0]->AddStuff(MakeItem(id, proto));
    client->unitContainers[0]->FindById(105)->count = 30;
    battle->turnPlayerId = kOwn;
    battle->selectedUnitId = kUnits[0];
    auto screen = MakeCounted<UnitInventoryScreen>(0);
    if (!stage.Show(screen))
        return false;
    return screen->IsEditable() && screen->GetGrid() && screen->GetGrid()->GetItemCount() == 5;
}

// The same inventory with the second rifle picked up and held over the second weapon slot: both weapon slots lit
// for it, the throw-away button enabled.
bool OpenUnitInventoryHeld(Stage& stage)
{
    if (!OpenUnitInventory(stage))
        return false;
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName("UnitInventoryScreen");
    auto* screen = dynamic_cast<UnitInventoryScreen*>(found.Get());
    IntrusivePtr<GUIComponent> slot = screen ? screen->GetComponent("weaponslot2") : nullptr;
    if (!slot)
        return false;
    const Vector3 at = slot->GetWorldPosition();
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(kWidth / 2.0f + at.x + 30, kHeight / 2.0f + at.y + 10);
    stage.Run(kSettleMs);
    constexpr int32_t kSecondRifleCell = 2;
    screen->PickOrDrop(-1, kSecondRifleCell);
    stage.Run(kSettleMs);
    return screen->GetHeldItem() && screen->GetHeldItem()->protoId == kSecondRifleProto;
}

// The skills and perks screen of a level 5 player who may take two skill points back: the first unit has spent its
// points, the second has four skill points left and is shown with two of them spent on shotguns but not sent, the
// third has spent them; the first wears a vest and holds a rifle.
bool OpenUnitPerc(Stage& stage)
{
    constexpr int64_t kOwn = 800;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 5);
    const GameRules& rules = *GameRules::Instance();
    own.counters[Player::kCounterExperience] = ExpForLevel(5, rules.e_base, rules.e_factor) + 2500;
    own.unitIds = { 8001, 8002, 8003 };
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    own.abilities->values[UnitPercScreen::kAbilityBackSkill] = 2;
    MakeNamedUnits(own);
    for (size_t slot = 0; slot < own.unitIds.size(); ++slot) {
        client->units[slot]->stats->skills = { 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        client->units[slot]->stats->AddPerk(1);
        client->units[slot]->stats->AddPerk(20);
    }
    client->units[1]->stats->skills[1] = 4;
    client->units[0]->equipSlots = { 102, 101, 0 };
    client->unitContainers[0]->AddStuff(MakeItem(101, kRifleProto));
    client->unitContainers[0]->AddStuff(MakeItem(102, kVestProto));
    auto screen = MakeCounted<UnitPercScreen>();
    if (!stage.Show(screen))
        return false;
    // Two of the four points spent and not yet sent.
    client->units[1]->stats->skills[2] = 2;
    screen->Refresh();
    stage.Run(kSettleMs);
    return screen->GetSelectedUnit() == 1 && screen->GetGauge() && screen->HasUnsavedChanges();
}

// The skills and perks screen of a level 30 player on the first unit: its skill points spent up to the caps, the
// sharpshooter's second rank and the sapper taken, the runner taken and not yet sent.
IntrusivePtr<UnitPercScreen> ShowPerkUnit(Stage& stage)
{
    constexpr int64_t kOwn = 810;
    constexpr int16_t kLevel = 30;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, kLevel);
    const GameRules& rules = *GameRules::Instance();
    own.counters[Player::kCounterExperience] = ExpForLevel(kLevel, rules.e_base, rules.e_factor) + 4000;
    own.unitIds = { 8101, 8102, 8103 };
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    MakeNamedUnits(own);
    for (const IntrusivePtr<Unit>& unit : client->units) {
        int32_t left = rules.TotalSkillPoints(kLevel);
        for (int32_t skill : { 1, 8, 11, 0, 4, 5 }) {
            const int32_t points = std::min<int32_t>(left, rules.GetSkillPercent(skill, kLevel));
            unit->stats->skills[static_cast<size_t>(skill)] = static_cast<int16_t>(points);
            left -= points;
        }
        for (int16_t perk : { 1, 2, 20 })
            unit->stats->AddPerk(perk);
    }
    auto screen = MakeCounted<UnitPercScreen>(0);
    if (!stage.Show(screen))
        return nullptr;
    constexpr int16_t kRunner = 60;
    screen->AddPerk(kRunner);
    stage.Run(kSettleMs);
    return screen->GetUnit(0)->stats->HasPerk(kRunner) ? screen : nullptr;
}

// The same screen with the runner's cell selected: its details in the gauge's place and the delete button.
bool OpenUnitPercPerks(Stage& stage)
{
    IntrusivePtr<UnitPercScreen> screen = ShowPerkUnit(stage);
    if (!screen)
        return false;
    screen->GetPerkGrid()->Select(1);
    stage.Run(kSettleMs);
    return screen->GetSelectedPerk() == 60 && screen->GetComponent("delperkbutton")->IsVisible();
}

// The perk picker over that screen: the perks the unit could take next by category, the strongman selected with
// what it gives and what it still needs.
bool OpenPercAdd(Stage& stage)
{
    IntrusivePtr<UnitPercScreen> screen = ShowPerkUnit(stage);
    if (!screen)
        return false;
    screen->OnAddPerkClick(screen->GetComponent("addperkbutton"), 0, 0);
    stage.Run(kSettleMs);
    auto* picker = dynamic_cast<PercAddScreen*>(ScreenManager::Instance()->Top().Get());
    if (!picker)
        return false;
    constexpr int16_t kStrongman = 30;
    for (int32_t i = 0; i < picker->GetList()->GetItemCount(); ++i) {
        if (picker->GetList()->GetItem(i)->valueLow == kStrongman)
            picker->GetList()->Select(i);
    }
    stage.Run(kSettleMs);
    return picker->GetSelectedPerk() == kStrongman;
}

// The battle menu over a team battle of six players that began ten minutes ago: both switches shown, the abort
// wish ticked.
bool OpenGameMenu(Stage& stage)
{
    constexpr int64_t ownId = 1;
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->id = ownId;
    BattleStartSpec spec;
    spec.params.header.gametype = 1;
    spec.elapsedMs = 600000;
    for (int8_t i = 0; i < 6; ++i) {
        const int64_t id = ownId + i;
        spec.participants.push_back({ id, "Player" + std::to_string(i + 1), static_cast<uint8_t>(1 + i % 2), i });
        spec.units.push_back({ id, 100 + id, static_cast<int8_t>(1 + i % 2) });
    }
    BattleController* battle = BattleController::Instance();
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();
    if (!battle->IsRunning())
        return false;
    stage.Run(kSettleMs);
    if (IntrusivePtr<PlayerItem> own = battle->turnManager->FindPlayer(ownId))
        own->byte1 |= GameMenuScreen::kAbortWishBit;
    auto menu = MakeCounted<GameMenuScreen>();
    if (!menu->IsLoaded() || !menu->GetSwitchBox(0))
        return false;
    stage.Push(menu);
    stage.Run(kSettleMs);
    return true;
}

// The battle screen on the yard in the own turn, its toolbar filled for a unit with a rifle carrying a bayonet, a
// grenade launcher with two grenades and a scope, a hand grenade in its second slot, binoculars, three more hand
// grenades, a trap and four medkits, the kamikaze perk and the clan bonus.
bool OpenBattleToolbar(Stage& stage)
{
    constexpr int64_t kOwnId = 700;
    constexpr int64_t kOwnUnit = 7001;
    constexpr uint16_t kClan = 12;
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->id = kOwnId;
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->unitIds = { kOwnUnit, 0, 0 };
    client->ownPlayer->clanId = kClan;
    client->units[0] = MakeCounted<::Unit>(kOwnId, kOwnUnit);
    client->clanData = MakeCounted<ClanData>();
    client->clanData->id = kClan;
    if (!StandInClanEmblems({ kClan }, kClan))
        return false;
    BattleController* battle = StartYardBattle({ { kOwnId, "Kestrel", 1, 0, 0, 0 }, { 701, "Wren", 2, 1, 0, 0 } },
        { { kOwnId, kOwnUnit, 1 }, { 701, 7011, 2 } });
    if (!battle->gameScreen || !battle->unitManager
        || !PlaceUnits(*battle, { UnitRecord(kOwnUnit, { 12, 13 }, 4, 1), UnitRecord(7011, { 13, 10 }, 0, 2) }))
        return false;
    stage.Run(kSettleMs);
    const IntrusivePtr<GameUnit> unit = battle->unitManager->FindUnit(kOwnUnit);
    if (!unit || !unit->unit)
        return false;
    unit->status.hp = 40;
    unit->bonus.stats[2] = 40;
    unit->status.commonAp = 8;
    unit->bonus.stats[4] = 10;
    unit->bonus.skills.fill(100);
    unit->bonus.features[6] = 1;
    unit->bonus.features[7] = 1;
    unit->container = MakeCounted<GameContainer>(kOwnUnit, 30);
    IntrusivePtr<Stuff> rifle = MakeItem(301, 50001);
    rifle->upgrades[1] = 50111;
    rifle->upgrades[2] = 59010;
    rifle->upgrades[3] = 58910;
    unit->container->AddStuff(rifle);
    int64_t id = 310;
    for (const auto& [proto, count] : { std::pair<uint16_t, int16_t> { 59001, 1 }, { 59001, 1 }, { 59001, 1 },
             { 59001, 1 }, { 49003, 2 }, { 30001, 1 }, { 60201, 1 }, { 20001, 3 }, { 20001, 1 } }) {
        IntrusivePtr<Stuff> item = MakeItem(id++, proto);
        item->count = count;
        unit->container->AddStuff(item);
    }
    unit->unit->equipSlots = { 0, 301, 310 };
    battle->clanFeaturesEnabled = true;
    if (IntrusivePtr<PlayerItem> own = battle->turnManager ? battle->turnManager->FindPlayer(kOwnId) : nullptr)
        own->clanFeatures.entries[5].level = 1;
    battle->turnPlayerId = kOwnId;
    battle->selectedUnitId = kOwnUnit;
    battle->gameScreen->SetOwnTurn(true);
    battle->gameScreen->RefreshUnitPanel(unit);
    battle->gameScreen->ShowActionPoints(unit, 0, 0);
    stage.Run(kSettleMs);
    return battle->gameScreen->toolbar.count > 0;
}

// The battle screen on the yard in the own turn with two own units, one of them down: the clan bonus panel open
// with five usable features, a passive one and teleport greyed for want of a second living unit; two announcements
// at the left edge in the language's words, the chat line opened to the team and a notice in the middle. The enemy
// stands up and to the right of the notice, so that the callout over him lies clear of it and of the window's edges
// in either language.
bool OpenBattleClanBonus(Stage& stage)
{
    constexpr int64_t kOwnId = 700;
    constexpr int64_t kOwnUnit = 7001;
    constexpr int64_t kFallenUnit = 7002;
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->id = kOwnId;
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->unitIds = { kOwnUnit, kFallenUnit, 0 };
    client->units[0] = MakeCounted<::Unit>(kOwnId, kOwnUnit);
    client->units[1] = MakeCounted<::Unit>(kOwnId, kFallenUnit);
    BattleController* battle = StartYardBattle({ { kOwnId, "Kestrel", 1, 0, 0, 0 }, { 701, "Wren", 2, 1, 0, 0 } },
        { { kOwnId, kOwnUnit, 1 }, { kOwnId, kFallenUnit, 1 }, { 701, 7011, 2 } });
    const IntrusivePtr<GameScreen> screen = battle->gameScreen;
    const IntrusivePtr<PlayerItem> own = battle->turnManager ? battle->turnManager->FindPlayer(kOwnId) : nullptr;
    const IntrusivePtr<PlayerItem> rival = battle->turnManager ? battle->turnManager->FindPlayer(701) : nullptr;
    const IntrusivePtr<GameUnit> unit = battle->unitManager ? battle->unitManager->FindUnit(kOwnUnit) : nullptr;
    if (!screen || !screen->IsLoaded() || !own || !rival || !unit
        || !PlaceUnits(*battle, { UnitRecord(kOwnUnit, { 12, 13 }, 4, 1), UnitRecord(7011, { 15, 5 }, 0, 2) }))
        return false;
    stage.Run(kSettleMs);
    unit->status.hp = 40;
    unit->bonus.stats[2] = 40;
    unit->status.commonAp = 8;
    for (const auto& [feature, level] : { std::pair<size_t, int8_t> { 5, 3 }, { 6, 1 }, { 7, 2 }, { 8, 1 },
             { 13, 1 }, { 14, 1 }, { 15, 1 } })
        own->clanFeatures.entries[feature].level = level;
    battle->turnPlayerId = kOwnId;
    battle->selectedUnitId = kOwnUnit;
    screen->SetOwnTurn(true);
    screen->clanBonusPanel->SetVisible(true);
    screen->ShowClanBonusPanel();
    const std::string ownTurn = BattleController::TurnAnnouncement(*own, true);
    screen->ShowAnnouncement(BattleController::TurnAnnouncement(*rival, false));
    screen->ShowAnnouncement(ownTurn);
    screen->sayToAll = false;
    screen->toolbar.inputBox->SetVisible(true);
    screen->UpdateChatPrompt();
    screen->editBox->SetText("satellite first");
    screen->ShowBattleNotice(ownTurn, 0);
    MapView::Instance()->SetScrollPosition(Vector2(300, 150));
    stage.Run(kSettleMs);
    return screen->clanBonusPanel->IsOwnVisible();
}

// The tournament screen over an empty lobby on its bracket tab: eight players in three rounds, the own player
// "Eve" in the second round's open match, "Ash" found by the search.
bool OpenTournament(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Eve");
    BracketSpec bracket = EightPlayerBracket();
    bracket.startTime = MakeFileTime(2012, 6, 18, 18, 0, 0);
    IntrusivePtr<MemoryFile> stream = Stream(BracketWire(bracket));
    stream->Seek(0, BaseFile::kSeekBegin);
    uint8_t open = 0;
    *stream >> open;
    auto tournament = MakeCounted<Tournament>();
    if (!tournament->Read(*stream))
        return false;
    client->tournament = tournament;
    auto screen = MakeCounted<TournamentScreen>();
    if (!stage.Show(screen))
        return false;
    IntrusivePtr<GUIComponent> tab = screen->GetComponent("tab2");
    if (!tab)
        return false;
    tab->Click(true);
    if (IntrusivePtr<GUIEditBox> search = screen->GetObject<GUIEditBox>("searcheditbox"))
        search->SetText("Ash");
    stage.Run(kSettleMs);
    return TournamentScreen::GetCurrentTab() == TournamentScreen::kTabTree && screen->GetMarker()
        && screen->GetMarker()->IsOwnVisible();
}

// The time choice of round 2 of a tournament that started on 18 June 2012 at 18:00: slots 1, 3 and 5 chosen.
bool OpenTourTime(Stage& stage)
{
    auto tournament = MakeCounted<Tournament>();
    tournament->settings.startTime = MakeFileTime(2012, 6, 18, 18, 0, 0);
    tournament->matchState.state = TournamentMatchState::kStateMatch;
    tournament->matchState.round = 2;
    GameClient::Instance()->tournament = tournament;
    auto screen = MakeCounted<TourTimeScreen>();
    if (!stage.Show(screen))
        return false;
    for (int32_t slot : { 1, 3, 5 }) {
        IntrusivePtr<GUIComponent> time = screen->GetComponent("time" + std::to_string(slot));
        screen->OnSlotClick(time ? time->FindChild("switch", false) : nullptr);
    }
    stage.Run(kSettleMs);
    return screen->GetMask() == 21;
}

// The moderator's settings of a new tournament on 18 June 2012 at noon: levels 20 to 30 in the third area, artefacts
// allowed, 48 hours a round, two prizes.
bool OpenTourSettings(Stage& stage)
{
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 0));
    LocationManager::Instance()->Load(kLocationsFileName);
    auto tournament = MakeCounted<Tournament>();
    TournamentSettings& settings = tournament->settings;
    settings.minLevel = 20;
    settings.maxLevel = 30;
    settings.areaId = 3;
    settings.flags = 0x100;
    settings.roundHours = 48;
    settings.startTime = MakeFileTime(2012, 6, 20, 19, 0, 0);
    settings.prizes[0].money = 50000;
    settings.prizes[0].parameters = { 3, 10, 20 };
    settings.prizes[1].money = 20000;
    GameClient::Instance()->tournament = tournament;
    auto screen = MakeCounted<TourSettingsScreen>();
    if (!stage.Show(screen))
        return false;
    stage.Run(kSettleMs);
    return screen->GetSettings().areaId == 3;
}

// The market of a level 13 player who has one deal, on its search tab, its first query sent to no server.
bool OpenMarket(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->level = 13;
    client->marketRecord = MakeCounted<MarketPage>();
    client->marketPage2 = MakeCounted<MarketPage>();
    auto deal = MakeCounted<MarketItem>();
    deal->stuff = MakeCounted<Stuff>();
    deal->stuff->id = 700;
    client->marketPage2->AddItem(deal);
    auto screen = MakeCounted<MarketScreen>();
    if (!stage.Show(screen))
        return false;
    IntrusivePtr<GUIComponent> deals = screen->GetTab(MarketScreen::kTabDeals);
    return MarketScreen::currentTab == MarketScreen::kTabSearch && deals && deals->IsOwnVisible();
}

// The market's search tab with a result page of ten lots sorted by kind, 250 found in all: the own offer marked, two
// auctions in yellow, the one with a bid selected with its proposed bid, a modification search asked for.
bool OpenMarketSearch(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(700, 13);
    own.counters[Player::kCounterCoins1] = 4200;
    client->marketIds = { 305 };
    client->marketPage2 = MakeCounted<MarketPage>();
    auto page = MakeCounted<MarketPage>();
    page->found = 250;
    page->total = 1840;
    page->filter = MakeCounted<MarketFilter>();
    const struct {
        uint16_t protoId;
        int32_t price;
        bool auction;
        int32_t bid;
    } lots[] = { { kRifleProto, 1500, false, 0 }, { kSecondRifleProto, 900, true, 1250 }, { kVestProto, 700, false, 0 },
        { kMedkitProto, 120, false, 0 }, { 58001, 450, true, 0 }, { kRifleProto, 2100, false, 0 },
        { 52001, 3800, false, 0 }, { 58901, 300, false, 0 }, { kVestProto, 650, false, 0 }, { 60201, 260, false, 0 } };
    int64_t id = 300;
    for (const auto& lot : lots) {
        auto offer = MakeCounted<MarketItem>();
        offer->stuff = MakeItem(++id, lot.protoId);
        offer->price = lot.price;
        offer->auction = lot.auction;
        offer->bid = lot.bid;
        page->AddItem(offer);
    }
    client->marketRecord = page;
    MarketScreen::shownFirst = 1;
    MarketScreen::shownLast = 10;
    MarketScreen::searchFilter.type = 0x0F1F;
    MarketScreen::searchFilter.modFilter = true;
    MarketScreen::searchFilter.modification = 5;
    auto screen = MakeCounted<MarketScreen>();
    if (!stage.Show(screen))
        return false;
    IntrusivePtr<GUIGrid> grid = screen->GetBrowseGrid();
    if (!grid)
        return false;
    for (int32_t index = 0; index < grid->GetItemCount(); ++index) {
        if (grid->GetItem(index)->GetValue() == 302)
            grid->Select(index);
    }
    stage.Run(kSettleMs);
    IntrusivePtr<GUIComponent> info = screen->GetComponent("infopanel");
    return grid->GetItemCount() == 10 && info && info->IsOwnVisible();
}

// The market's deals tab of a level 13 player: a purchase paid in full, one paid in part and selected with its time
// left and the charge page's button, a won auction and an auction on which the player bids.
bool OpenMarketDeals(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    MakeOwnPlayer(700, 13);
    client->storage = MakeCounted<GameContainer>(1, 40);
    client->marketRecord = MakeCounted<MarketPage>();
    client->marketPage2 = MakeCounted<MarketPage>();
    const int64_t now = GetFileTimeNow(true);
    const int64_t minute = 600000000LL;
    // Minutes before now; 0 for none.
    const struct {
        int64_t id;
        uint16_t protoId;
        int32_t price;
        bool auction;
        int32_t bid;
        int64_t boughtAgo;
        int64_t bidAgo;
        int32_t paid;
    } deals[] = { { 401, kRifleProto, 1500, false, 0, 50, 0, 1500 }, { 402, kVestProto, 700, false, 0, 90, 0, 250 },
        { 403, 52001, 3000, true, 3400, 400, 0, 0 }, { 404, kSecondRifleProto, 900, true, 1250, 0, 75, 0 } };
    for (const auto& d : deals) {
        auto deal = MakeCounted<MarketItem>();
        deal->stuff = MakeItem(d.id, d.protoId);
        deal->price = d.price;
        deal->auction = d.auction;
        deal->bid = d.bid;
        deal->boughtTime = d.boughtAgo != 0 ? now - d.boughtAgo * minute : 0;
        deal->bidTime = d.bidAgo != 0 ? now - d.bidAgo * minute : 0;
        deal->paid = d.paid;
        client->marketPage2->AddItem(deal);
    }
    MarketScreen::currentTab = MarketScreen::kTabDeals;
    auto screen = MakeCounted<MarketScreen>();
    if (!stage.Show(screen))
        return false;
    IntrusivePtr<GUIGrid> grid = screen->GetDealGrid();
    if (!grid)
        return false;
    for (int32_t index = 0; index < grid->GetItemCount(); ++index) {
        if (grid->GetItem(index)->GetValue() == 402)
            grid->Select(index);
    }
    stage.Run(kSettleMs);
    IntrusivePtr<GUIComponent> panel = screen->GetComponent("buypanel");
    return MarketScreen::currentTab == MarketScreen::kTabDeals && grid->GetItemCount() == 4 && panel
        && panel->IsOwnVisible();
}

// The clan window that message 123 opens for the own clan, whose leader "Eve" is: three members, the last one
// online a week ago, on the award tab.
bool OpenClanInfo(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Eve");
    client->allClans = MakeCounted<ClanTagBlock>();
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = 8;
    clan->name = "Grey Wolves";
    client->allClans->Add(clan);
    if (!StandInClanEmblems({ 8 }, 8))
        return false;
    const int64_t now = GetFileTimeNow(true);
    const int64_t day = 864000000000LL;
    const std::vector<ClanMemberSpec> members = { { .nick = "Eve", .rank = 7, .lastOnline = now },
        { .nick = "Ann", .rank = 3, .lastOnline = now - day },
        { .nick = "Bob", .state = 4, .lastOnline = now - 7 * day } };
    if (!client->Dispatch(ReceivedMessage(123, ClanInfoWire(8, members, "Grey Wolves", "We hunt together."))))
        return false;
    stage.Run(kSettleMs);
    auto screen = IntrusivePtr<ClanInfoScreen>(
        dynamic_cast<ClanInfoScreen*>(ScreenManager::Instance()->FindByName("ClanInfoScreen").Get()));
    return screen && screen->IsLoaded() && ClanInfoScreen::Shared.currentTab == 0 && !screen->clanInactive;
}

// The own clan's window of OpenClanInfo with fourteen awards of the three kinds arranged in three rows, one of them
// hidden, and a slogan of two lines under the award tab's title.
IntrusivePtr<ClanInfoScreen> OpenClanAwardsWindow(Stage& stage)
{
    if (!OpenClanInfo(stage))
        return nullptr;
    auto screen = IntrusivePtr<ClanInfoScreen>(
        dynamic_cast<ClanInfoScreen*>(ScreenManager::Instance()->FindByName("ClanInfoScreen").Get()));
    const std::vector<int16_t> orders = { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, -1 };
    std::vector<IntrusivePtr<ClanMedal>>& medals = screen->clanData->medals->medals;
    const int64_t now = GetFileTimeNow(true);
    for (int16_t order : orders) {
        const auto id = static_cast<uint32_t>(medals.size() + 1);
        const auto kind = static_cast<uint16_t>(1 + id % 3);
        medals.push_back(MakeCounted<ClanMedal>(id, kind, now - id * 864000000000LL, order));
    }
    screen->clanData->description = "We hunt together, we hold the bridge together, and nobody is left behind "
                                    "in the mud of the northern marshes.";
    screen->UpdateAwardsPage();
    stage.Run(kSettleMs);
    return screen;
}

bool OpenClanAwards(Stage& stage)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenClanAwardsWindow(stage);
    return screen && screen->GetAwardListRoot()->GetChildren().size() == 13;
}

// The arrangement screen over that window: the cursor before the first award of the second row, the hidden award in
// the strip.
bool OpenAwardArrange(Stage& stage)
{
    IntrusivePtr<ClanInfoScreen> window = OpenClanAwardsWindow(stage);
    if (!window)
        return false;
    auto screen = MakeCounted<AwardArrangeScreen>(window->clanData->medals, window->clanData->GetId());
    stage.Push(screen);
    stage.Run(kSettleMs);
    if (screen->GetShownComponents().size() != 13)
        return false;
    IntrusivePtr<GUIComponent> second = screen->GetShownComponents()[7];
    second->FireEvent(GUIComponent::kRightClick, 0, 0);
    stage.Run(kSettleMs);
    return screen->GetCursor()->IsOwnVisible() && screen->GetHiddenGrid()->GetItemCount() == 1;
}

// The sign-in road's lobby for "Kestrel", leader of the clan "Grey Wolves", with the greetings answered; then the
// scripted game server sends message 107 for "Ann" of the area's list, a clan member with her statistics shown,
// ten awards and a word about herself. The window opens over the lobby on the page given.
bool OpenPlayerInfo(Stage& stage, int32_t page)
{
    constexpr uint16_t kClan = 8;
    PlayerInfoScreen::currentPage = 0;
    stage.SendLogin("player");
    stage.Answer(stage.Auth(), { NicksReply(stage, { { "Kestrel", 1, 3 } }, 1) });
    // Message 105 with the player record only.
    Player own;
    own.id = 700;
    own.SetNick("Kestrel");
    own.level = 14;
    own.clanId = kClan;
    own.clanRank = 7;
    own.flags = Player::kFlagMale;
    bool entered = stage.Answer(stage.Game(),
        { Message(kEnterRequest, EnterReplyWire("Kestrel", kAccountHash, kServerTime)),
            Message(kAccountUpdate, AccountUpdateWire("Kestrel", kAccountHash, 77, 14)), Message(105, Concat({ { 1 }, PlayerWire(own) })),
            Message(201, LoginRoad::LobbyEntryWire("Kestrel")), Message(205, LoginRoad::LobbyOnlineWire()) });
    ScreenManager* screens = ScreenManager::Instance();
    for (int tries = 0; entered && tries < kExchangeTries; ++tries) {
        stage.Run(kExchangeMs);
        IntrusivePtr<Screen> top = screens->Top();
        if (!top || !screens->FindByName("LocationScreen") || top->name == "LocationScreen")
            continue;
        if (auto* popup = dynamic_cast<PopupScreen*>(top.Get()); popup && !popup->IsClosing())
            popup->OnYesClick(nullptr, 0, 0);
        else if (auto* hint = dynamic_cast<HintScreen*>(top.Get()); hint && !hint->IsClosing())
            hint->Close(nullptr);
    }
    if (!entered || !screens->Top() || screens->Top()->name != "LocationScreen")
        return false;
    GameClient* client = GameClient::Instance();
    client->account.flags = static_cast<int8_t>(client->account.flags | 0x02);
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = kClan;
    clan->name = "Grey Wolves";
    client->allClans = MakeCounted<ClanTagBlock>();
    client->allClans->Add(clan);
    if (!StandInClanEmblems({ kClan }, kClan))
        return false;

    Player ann;
    ann.id = 701;
    ann.SetNick("Ann");
    ann.level = 12;
    ann.clanId = kClan;
    ann.locationId = LoginRoad::kLobbyArea;
    ann.flags = 0x0010;
    ann.infoMessage = "Scout of the Grey Wolves. Ask me about the north blockpost, and bring a medkit.";
    ann.counters[Player::kCounterExperience] = 18450;
    ann.counters[Player::kCounterGamesWon] = 130;
    ann.counters[Player::kCounterGamesLost] = 70;
    ann.counters[Player::kCounterUnitsKilled] = 410;
    ann.counters[Player::kCounterUnitsLost] = 190;
    ann.counters[Player::kCounterDamageGiven] = 52300;
    ann.counters[Player::kCounterDamageTaken] = 47100;
    for (size_t kind = 0; kind < 10; ++kind)
        ann.awards.fresh[kind * 17 % 18] = static_cast<uint8_t>(kind % 4 + 1);
    PlayerInfoSpec spec;
    spec.unitNames = { "Lark", "Moth", "Sable" };
    spec.accountFlags = 0x02;
    spec.face.FixDefaults(false);
    if (!stage.Game().Send(Message(107, PlayerInfoWire(ann, spec))))
        return false;
    stage.Run(kSettleMs);
    auto screen = IntrusivePtr<PlayerInfoScreen>(
        dynamic_cast<PlayerInfoScreen*>(screens->FindByName("PlayerInfoScreen").Get()));
    if (!screen || screens->Top() != screen)
        return false;
    if (page == 1)
        stage.Click(screen, "sheet2");
    stage.Run(kSettleMs);
    return PlayerInfoScreen::currentPage == page && screen->pages[static_cast<size_t>(page)]->IsOwnVisible();
}

// The gallery's profile road, then the window opened anew by another message 107: "Kestrel"'s own profile, with his
// statistics hidden, a word about himself and the allowance to rename his units; or "Ann"'s profile seen by
// "Kestrel" as an administrator, with her last address, her country and her referrer.
bool OpenProfileAs(Stage& stage, bool own)
{
    if (!OpenPlayerInfo(stage, 0))
        return false;
    ScreenManager* screens = ScreenManager::Instance();
    auto first = IntrusivePtr<PlayerInfoScreen>(
        dynamic_cast<PlayerInfoScreen*>(screens->FindByName("PlayerInfoScreen").Get()));
    Player shown = *first->GetPlayer();
    screens->Remove(first);
    stage.Run(kSettleMs);
    Player& self = *GameClient::Instance()->ownPlayer;
    constexpr int32_t kAbilityRenameUnit = 8;
    if (own) {
        self.infoMessage = "Leader of the Grey Wolves. We train on Tuesdays.";
        self.counters = shown.counters;
        self.awards = shown.awards;
        self.abilities->Add(kAbilityRenameUnit, 1);
        shown = self;
    } else {
        self.flags = static_cast<uint16_t>(self.flags | Player::kFlagAdministrator);
        shown.country = 3;
        shown.referrer = "north-forum";
        shown.addresses.entries[0].ip = 0x0A02A8C0;
    }
    PlayerInfoSpec spec;
    spec.unitNames = own ? std::array<std::string, Player::kUnitCount> { "Rook", "Pike", "Flint" }
                         : std::array<std::string, Player::kUnitCount> { "Lark", "Moth", "Sable" };
    spec.accountFlags = 0x02;
    spec.country = shown.country;
    spec.face.FixDefaults(own);
    if (!stage.Game().Send(Message(107, PlayerInfoWire(shown, spec))))
        return false;
    stage.Run(kSettleMs);
    auto screen = IntrusivePtr<PlayerInfoScreen>(
        dynamic_cast<PlayerInfoScreen*>(screens->FindByName("PlayerInfoScreen").Get()));
    return screen && screen != first && screens->Top() == screen && screen->adminPanel->IsOwnVisible() == !own
        && screen->unhideStatsButton->IsOwnVisible() == own;
}

// The map screen over the project's areas at 12:00:20 on the server: players in the ordinary areas, the own clan
// holding the bridge blockpost twice and another clan the north one, the second area selected.
bool OpenMap(Stage& stage)
{
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 20));
    GameClient* client = GameClient::Instance();
    client->timeSync = MakeCounted<TimeSynchronizer>(MakeFileTime(2012, 6, 18, 12, 0, 20));
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->level = 15;
    client->ownPlayer->clanId = 5;
    client->ownPlayer->locationId = 1;
    client->allClans = MakeCounted<ClanTagBlock>();
    for (const auto& [id, name] : { std::pair<uint16_t, const char*> { 5, "Wolves" }, { 7, "Ravens" } }) {
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = id;
        clan->name = name;
        client->allClans->Add(clan);
    }
    LocationManager* areas = LocationManager::Instance();
    areas->Load(kLocationsFileName);
    const struct {
        int16_t id;
        int16_t online;
        uint16_t clan;
        uint16_t count;
    } counts[] = { { 1, 23, 0, 0 }, { 2, 8, 0, 0 }, { 3, 4, 7, 1 }, { 6, 11, 5, 2 } };
    for (const auto& c : counts) {
        IntrusivePtr<LocationArea> area = areas->GetArea(c.id);
        if (!area)
            return false;
        area->onlineCount = c.online;
        area->topClanId = c.clan;
        area->topClanCount = c.count;
    }
    if (!StandInClanEmblems({ 5, 7 }, 5))
        return false;
    auto screen = MakeCounted<MapScreen>();
    if (!screen->IsLoaded() || !screen->GetAreaGrid())
        return false;
    screen->GetAreaGrid()->Select(1);
    stage.Push(screen);
    stage.Run(kSettleMs);
    return screen->GetBlockpostGrid()->GetItemCount() == 3;
}

// The award screen of a player holding six awards at different levels, packed into the first slots, with the
// stars of the second burst over them.
bool OpenAwards(Stage& stage)
{
    struct Held {
        size_t index;
        uint8_t level;
        uint16_t counter;
    };
    constexpr Held kHeld[] = {
        { 0, 2, 120 }, { 3, 1, 30 }, { 5, 1, 15 }, { 9, 4, 1000 }, { 14, 3, 700 }, { 17, 2, 0 },
    };
    // The award settings come with the rules preset.
    GameRules::Instance();
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    for (const Held& held : kHeld) {
        client->ownPlayer->awards.fresh[held.index] = held.level;
        client->ownPlayer->awards.counters[held.index] = held.counter;
    }
    std::srand(3);
    auto screen = MakeCounted<AwardScreen>();
    if (!stage.Show(screen, 2 * kSettleMs))
        return false;
    const IntrusivePtr<GUIComponent>& last = screen->GetSlots()[std::size(kHeld) - 1];
    return last && last->IsVisible();
}

// The lobby of the first area for a level 3 player, with another player's friendship request (message 211) waiting
// for an answer in the dialog beside it.
bool OpenApprove(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->state = GameClient::kStateLobby;
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->level = 3;
    client->ownPlayer->locationId = 1;
    for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
        list = MakeCounted<PlayerTagSortedBlock>();
    LocationManager::Instance()->Load(kLocationsFileName);
    LocationScreen::Shared.firstInputPending = false;
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    SwitchToLocationAction().Execute();
    stage.Run(kSettleMs);
    Wire request;
    request << int32_t { 7 } << int64_t { 0 } << WireText("Ann") << uint16_t { 0 } << int32_t { 0 }
            << int32_t { 60000 };
    if (!client->Dispatch(ReceivedMessage(211, request.Get())))
        return false;
    stage.Run(kSettleMs);
    const std::vector<IntrusivePtr<Screen>>& screens = ScreenManager::Instance()->GetScreens();
    return screens.size() == 2 && screens.front()->name == "ApproveScreen" && screens.back()->name == "LocationScreen";
}

// The pre-game room of the creator "Kestrel" in an area of six slots and three game types: two teams of three, Bo
// ready, Cy not yet, one slot closed, and a few lines in the room's common chat.
bool OpenPreGame(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->level = 7;
    client->messages.ownNick = "Kestrel";
    client->currentArea = MakeCounted<LocationArea>();
    client->currentArea->max_players_in_game = 6;
    client->currentArea->max_teams_in_game = 3;
    client->currentArea->settings = { { 1, 1 }, { 2, 2 }, { 3, 3 } };
    const GameParamsHeader header
        = ReadHeader({ .id = 77, .nick = "Kestrel", .title = "Noon duel", .teams = 2, .timeout = 80 });
    const PreGamePlayerSlots slots = ReadSlots(
        { { 1, "Kestrel", true, 7 }, { 1, "Bo", true, 6 }, { 0 }, { 1, "Cy", false, 11 }, { -1 }, { 0 } });
    auto screen = MakeCounted<PreGameScreen>(header, slots);
    if (!stage.Show(screen))
        return false;
    const char* lines[][2] = { { "Bo", "two against two?" }, { "Kestrel", "one more and we start" },
        { "Cy", "equipping, one minute" } };
    for (const auto& line : lines)
        client->messages.DeliverMessage(MakeCounted<MSGData>(line[0], "$bc", line[1]));
    stage.Run(kSettleMs);
    return screen->GetSlotComponent(3)->IsVisible() && screen->GetTeamTitle(3)->IsOwnVisible();
}

// The lobby of a level 3 player "Kestrel" in the first area on the given page: four games in the list, two of them
// started, one of them a fame game; "Alder" stands in the area.
IntrusivePtr<LocationScreen> OpenLobbyPage(Stage& stage, int32_t page)
{
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Kestrel");
    client->ownPlayer->level = 3;
    client->ownPlayer->shortValues[2] = 1;
    client->ownPlayer->counters[8] = 5;
    client->ownPlayer->locationId = 1;
    client->previousLevel = 3;
    LocationManager::Instance()->Load(kLocationsFileName);
    for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
        list = MakeCounted<PlayerTagSortedBlock>();
    for (const auto& [nick, level] : { std::pair<const char*, uint8_t> { "Kestrel", 3 }, { "Alder", 7 } }) {
        auto tag = MakeCounted<PlayerTag>(nick);
        tag->level = level;
        client->playerLists[GameClient::kListLocation]->Insert(tag);
    }
    UserConfig::Instance()->settings.descriptionShown.fill(true);
    UserConfig::Instance()->settings.gameTitle = "Harbour brawl";
    LocationScreen::Shared = LocationSharedState();
    LocationScreen::Shared.firstInputPending = false;
    LocationScreen::Shared.currentPage = page;
    SwitchToLocationAction().Execute();
    IntrusivePtr<LocationScreen> lobby
        = DynamicPtrCast<LocationScreen>(ScreenManager::Instance()->FindByName("LocationScreen"));
    if (!lobby)
        return nullptr;
    const struct {
        int64_t id;
        uint16_t flags;
        const char* nick;
        const char* title;
        int32_t type;
        uint8_t teams;
        int8_t levelMin;
        int8_t levelMax;
    } games[] = {
        { 41, 0, "Alder", "Noon duel", 1, 2, 2, 5 },
        { 44, 0x0010, "Wren", "50% for the bold", 2, 0, 3, 3 },
        { 38, 0x0001, "Mole", "Pier fight", 1, 3, 1, 10 },
        { 35, 0x0001, "Alder", "Dawn raid", 0, 2, 2, 4 },
    };
    for (const auto& game : games) {
        auto header = MakeCounted<GameParamsHeader>();
        header->gameId = game.id;
        header->flags = game.flags;
        header->creatorNick = game.nick;
        header->gametitle = game.title;
        header->gametype = game.type;
        header->teamCount = game.teams;
        header->level_min = game.levelMin;
        header->level_max = game.levelMax;
        lobby->gameList->Add(header);
    }
    lobby->UpdateGameInfo();
    stage.Run(kSettleMs);
    return lobby;
}

// The options over the main menu on one of their tabs, 1 to 3; a sound volume of 10 steps in 15 and windowed.
// A row of the page is stepped forward when one is named.
bool OpenOptionsPage(Stage& stage, int32_t tab, int32_t steppedRow = 0)
{
    ConfigData& settings = *Config::Instance()->data;
    settings.soundVolume = 10.0f / 15.0f;
    settings.musicVolume = 0.4f;
    settings.fullScreen = false;
    OptionsScreen::CurrentTab = tab;
    stage.Push(MakeCounted<MainMenuScreen>());
    auto options = MakeCounted<OptionsScreen>();
    if (!stage.Show(options) || !options->GetPage(tab) || !options->GetPage(tab)->IsVisible())
        return false;
    if (steppedRow != 0) {
        options->Step(steppedRow);
        stage.Run(kSettleMs);
    }
    return true;
}

// The credits over the main menu.
bool OpenCredits(Stage& stage)
{
    stage.Push(MakeCounted<MainMenuScreen>());
    return stage.Show(MakeCounted<CreditsScreen>());
}

// The clan "Grey Wolves" as its members see it: six features, four stat bonuses from its two perks, three awards of
// which two are recent, and the first of the loaded areas.
void DressUpClan(ClanData& clan)
{
    constexpr int64_t kDay = 864000000000LL;
    const std::pair<size_t, ClanFeatures::Entry> features[] = { { 3, { 2, 5 } }, { 4, { 1, 2 } }, { 6, { 1, 3 } },
        { 8, { 4, 10 } }, { 11, { 3, 10 } }, { ClanFeatures::kExtraMembers, { 0, 2 } } };
    clan.features.Clear();
    for (const auto& [index, entry] : features)
        clan.features.entries[index] = entry;
    clan.bonus.stats[2] = 6;
    clan.bonus.stats[4] = 1;
    clan.bonus.stats[8] = 0.05f;
    clan.bonus.stats[11] = 0.1f;
    clan.statManager->AddPerk(1);
    clan.statManager->AddPerk(2);
    const int64_t now = GetFileTimeNow(true);
    clan.medals->medals = { MakeCounted<ClanMedal>(3, 3, now - 20 * kDay, 0),
        MakeCounted<ClanMedal>(2, 2, now - 4 * kDay, 1), MakeCounted<ClanMedal>(1, 1, now - 2 * kDay, 2) };
    if (!LocationManager::Instance()->GetAreas().empty())
        LocationManager::Instance()->GetAreas().begin()->second->topClanId = clan.GetId();
}

// The clan window of the own clan's leader "Eve" on its summary tab: the information text, the feature icons and
// the recent awards.
bool OpenClanSummary(Stage& stage)
{
    ClanInfoScreen::Shared = ClanInfoSharedState();
    LocationManager::Instance()->Load(kLocationsFileName);
    if (!OpenClanInfo(stage))
        return false;
    auto screen = IntrusivePtr<ClanInfoScreen>(
        dynamic_cast<ClanInfoScreen*>(ScreenManager::Instance()->FindByName("ClanInfoScreen").Get()));
    DressUpClan(*screen->clanData);
    auto members = MakeCounted<PlayerTagBlock>();
    for (const IntrusivePtr<PlayerTag>& tag : screen->members->GetTags())
        members->tags.push_back(tag);
    screen->Fill(screen->clanData, members, screen->diplomacy);
    screen->SelectTab(ClanInfoScreen::kSummaryTab);
    stage.Run(kSettleMs);
    return ClanInfoScreen::Shared.currentTab == ClanInfoScreen::kSummaryTab;
}

// The lobby's clan page of "Kestrel", leader of the "Grey Wolves", holding clan powers of levels 2 and 4, with the
// coins for the enlargement.
bool OpenClanPage(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, LocationScreen::kPageClan);
    if (!lobby)
        return false;
    client->clanData = MakeCounted<ClanData>(8, 700, "Grey Wolves");
    DressUpClan(*client->clanData);
    Player& own = *client->ownPlayer;
    own.id = 700;
    own.clanId = 8;
    own.attackCharges = { 2, 1 };
    own.counters[Player::kCounterCoins1] = 25000;
    own.counters[Player::kCounterCoins2] = 5000;
    own.AddAbility(15, 2);
    own.AddAbility(17, 1);
    const std::pair<const char*, uint8_t> members[] = { { "Kestrel", 7 }, { "Ann", 3 }, { "Bob", 0 } };
    for (const auto& [nick, rank] : members) {
        auto tag = MakeCounted<PlayerTag>(nick);
        tag->clanRank = rank;
        tag->clanId = 8;
        tag->level = 3;
        client->playerLists[GameClient::kListClan]->Insert(tag);
    }
    // The clan page's button shows with the clan list.
    lobby->UpdatePlayerListTabs();
    lobby->SelectPage(LocationScreen::kPageClan);
    stage.Run(kSettleMs);
    return LocationScreen::Shared.currentPage == LocationScreen::kPageClan && lobby->clanPanelUpdates > 0;
}

// The clan window of the own clan "Grey Wolves" (8), whose leader "Eve" is, from message 123 with the members given;
// the other clans of the pictures known with the GUI's own pictures standing in for the emblems, which come from
// the server; every member's units with their default faces.
IntrusivePtr<ClanInfoScreen> OpenOwnClanWindow(const std::vector<ClanMemberSpec>& members)
{
    ClanInfoScreen::Shared = ClanInfoSharedState();
    GameClient* client = GameClient::Instance();
    client->ownPlayer = MakeCounted<Player>();
    client->ownPlayer->SetNick("Eve");
    client->allClans = MakeCounted<ClanTagBlock>();
    const std::pair<uint16_t, const char*> clans[] = { { 8, "Grey Wolves" }, { 11, "Bears" }, { 12, "Foxes" },
        { 13, "Owls" }, { 14, "Crows" }, { 15, "Ravens" } };
    for (const auto& [id, name] : clans) {
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = id;
        clan->name = name;
        client->allClans->Add(clan);
    }
    if (!StandInClanEmblems({ 8, 11, 12, 13, 14, 15 }, 8))
        return nullptr;
    if (!client->Dispatch(ReceivedMessage(123, ClanInfoWire(8, members, "Grey Wolves", "We hunt together."))))
        return nullptr;
    auto screen = IntrusivePtr<ClanInfoScreen>(
        dynamic_cast<ClanInfoScreen*>(ScreenManager::Instance()->FindByName("ClanInfoScreen").Get()));
    if (!screen)
        return nullptr;
    auto received = MakeCounted<PlayerTagBlock>();
    for (const IntrusivePtr<PlayerTag>& tag : screen->members->GetTags()) {
        received->tags.push_back(tag);
        if (!tag->outfit)
            continue;
        for (PlayerOutfit::UnitLook& unit : tag->outfit->units) {
            UnitFaceSet face;
            face.FixDefaults((tag->flags & Player::kFlagMale) != 0);
            for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot)
                unit.faceIds[slot] = static_cast<int16_t>(face.baseIds[slot]);
        }
    }
    screen->Fill(screen->clanData, received, screen->diplomacy);
    return screen;
}

// The own clan's window on its members' faces: six online above three offline, one of them without an outfit.
bool OpenClanMembers(Stage& stage)
{
    const int64_t now = GetFileTimeNow(true);
    const int64_t hour = 36000000000LL;
    const uint16_t male = Player::kFlagMale;
    const std::vector<ClanMemberSpec> members = { { .nick = "Eve", .rank = 7, .lastOnline = now },
        { .nick = "Ann", .rank = 3, .lastOnline = now - hour }, { .nick = "Bob", .flags = male, .lastOnline = now - 2 * hour },
        { .nick = "Cid", .flags = male, .rank = 2, .lastOnline = now - 3 * hour },
        { .nick = "Dan", .flags = male, .rank = 1, .lastOnline = now - 4 * hour },
        { .nick = "Fay", .lastOnline = now - 5 * hour },
        { .nick = "Gus", .flags = male, .state = 4, .lastOnline = now - 30 * hour },
        { .nick = "Hal", .flags = male, .state = 4 }, { .nick = "Ida", .state = 4, .lastOnline = now - 80 * hour } };
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClanWindow(members);
    if (!screen)
        return false;
    screen->SelectTab(2);
    stage.Run(kSettleMs);
    return ClanInfoScreen::Shared.currentTab == 2 && screen->GetFaces().size() == 8;
}

// The own clan's window on its relations as its leader sees them, the neutral "Crows" selected: an ally of three
// days, a war, peace, a truce; war is refused for the common ally.
bool OpenClanDiplomacy(Stage& stage)
{
    const int64_t now = GetFileTimeNow(true);
    const int64_t day = 864000000000LL;
    GameClient* client = GameClient::Instance();
    client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
    const ClanRelationSpec relations[] = { { 11, 2, now - 3 * day }, { 12, 1 }, { 13, 3 }, { 14, 0 },
        { 15, 4, now - day } };
    for (const ClanRelationSpec& relation : relations)
        client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(relation.clanId, relation.relation, relation.time));
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClanWindow(
        { { .nick = "Eve", .rank = 7, .lastOnline = now }, { .nick = "Ann", .rank = 3, .lastOnline = now } });
    if (!screen || !screen->GetDiplomacyGrid())
        return false;
    screen->SelectTab(3);
    for (int32_t row = 0; row < screen->GetDiplomacyGrid()->GetItemCount(); ++row) {
        if (screen->GetDiplomacyGrid()->GetItem(row)->GetValue() == 14)
            screen->GetDiplomacyGrid()->Select(row);
    }
    stage.Run(kSettleMs);
    return ClanInfoScreen::Shared.currentTab == 3 && screen->GetDiplomacyPanel()->IsOwnVisible()
        && !screen->GetRelationButton(1)->IsOwnEnabled() && screen->GetRelationButton(2)->IsOwnEnabled();
}

// The lobby's new game page of "Kestrel" with the random battle switch on, the wall clock at second 11 of a
// minute: the countdown at 00:48; the battle cost is 15.
bool OpenRandomBattle(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 11));
    LocationScreen::RandomBattle = RandomBattlePanelState();
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 2);
    if (!lobby)
        return false;
    client->ownPlayer->shortValues[Player::kShortRandomBattleCost] = 15;
    client->autoCombat = true;
    lobby->UpdateRandomBattlePanel(true);
    stage.Run(kSettleMs);
    IntrusivePtr<GUIComponent> panel = lobby->GetComponent("randomgamepanel");
    return panel && panel->IsVisible();
}

// The lobby's tutorial page of a new player "Kestrel": the first battle offered, the second waiting for it.
bool OpenTutorialPage(Stage& stage)
{
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 0));
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 0);
    if (!lobby)
        return false;
    GameClient::Instance()->ownPlayer->shortValues[Player::kShortTutorialProgress] = 0;
    // The lobby was built past the tutorial: a new player's never said it was finished.
    if (IntrusivePtr<GUIComponent> hint = lobby->GetComponent("tutorial1btn")->FindChild("hint", true))
        hint->SetCaption("");
    SetShown(lobby->GetPageButton(0), true);
    SetShown(lobby->GetPageButton(1), false);
    SetShown(lobby->GetPageButton(2), false);
    lobby->SelectPage(0);
    lobby->UpdateTutorialButtons();
    stage.Run(kSettleMs);
    return LocationScreen::Shared.currentPage == 0 && lobby->GetComponent("tutorial1btn")->IsOwnEnabled();
}

// The lobby's ranking page of "Kestrel", whose clan "Grey Wolves" stands third by fame: the clan top of twelve clans
// with last week's awards, a war and an alliance, a won fame battle; the player top of fourteen players with the
// three leaders' awards. Shows the clans (group 0) or the players (group 1).
bool OpenRankingPage(Stage& stage, int32_t group)
{
    constexpr uint16_t kOwnClan = 3;
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 0));
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, LocationScreen::kPageRanking);
    if (!lobby)
        return false;
    GameClient* client = GameClient::Instance();
    client->ownPlayer->clanId = kOwnClan;
    const char* const names[] = { "Iron Hawks", "Night Owls", "Grey Wolves", "Red Foxes", "Storm Riders",
        "Black Bears", "Sea Lions", "Old Guard", "Kestrels", "Blue Herons", "Dust Devils", "Stone Giants" };
    std::vector<ClanFixture> clans;
    for (uint16_t index = 0; index < 12; ++index) {
        const auto points = static_cast<uint32_t>(1800 - 130 * index);
        clans.push_back({ .id = static_cast<uint16_t>(index + 1), .name = names[index], .points = points,
            .categoryPoints = { { 1, points / 6 } }, .extra = static_cast<uint16_t>(index % 3 == 0 ? 0 : 12 - index) });
    }
    AwardTable awards {};
    const int8_t streaks[] = { 4, 2, 1, 1, 3, 1, 1, 1, 1, 1 };
    for (auto& category : awards) {
        for (size_t place = 0; place < category.size(); ++place)
            category[place] = { streaks[place], { static_cast<uint16_t>(place % 3 + 1) } };
    }
    std::vector<uint16_t> clanIds;
    for (const ClanFixture& clan : clans)
        clanIds.push_back(clan.id);
    if (!StandInClanEmblems(clanIds, kOwnClan))
        return false;
    if (!client->Dispatch(ReceivedMessage(119, ClanTagsWire(clans)))
        || !client->Dispatch(ReceivedMessage(122, ClanTopWire(clans, awards, MakeFileTime(2012, 6, 18, 6, 0, 0)))))
        return false;
    client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(1, ClanDiplomacyTag::kRelationWar));
    client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(2, ClanDiplomacyTag::kRelationAlliance));
    auto battle = MakeCounted<ClanBattleTag>();
    battle->time = MakeFileTime(2012, 6, 17, 20, 15, 0);
    battle->clanId = 1;
    battle->points = 12;
    battle->mods = 0x01;
    client->clanBattles->Add(battle);

    PlayerTopSpec top;
    const char* const nicks[] = { "Alder", "Wren", "Mole", "Heron", "Finch", "Kestrel", "Otter", "Badger", "Lynx",
        "Marten", "Stoat", "Vole", "Raven", "Pike" };
    for (int16_t index = 0; index < 14; ++index) {
        top.tags.push_back({ .nick = nicks[index], .level = static_cast<uint8_t>(20 - index),
            .clanId = static_cast<uint16_t>(index % 4 == 1 ? kOwnClan : index % 4 == 2 ? 1 : 0) });
        for (auto& list : top.lists)
            list.push_back(index);
    }
    top.awards[0] = { 3, 1 };
    top.awards[1] = { 1, 2 };
    top.awards[2] = { 2, 3 };
    top.ownPlaces = { 6, 6, 6, 6, 6 };
    client->enemyClans = { 1 };
    if (!client->Dispatch(ReceivedMessage(124, PlayerTopWire(top, MakeFileTime(2012, 6, 18, 9, 30, 0)))))
        return false;
    lobby->SelectPage(LocationScreen::kPageRanking);
    lobby->SelectRankGroup(group);
    lobby->GetRankGrids()[group == 0 ? 0 : LocationScreen::kClanRankGrids]->Select(group == 0 ? 2 : 5);
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(700.0f, 560.0f);
    stage.Run(kSettleMs);
    return lobby->currentRankGroup == group && lobby->GetRankGrids()[0]->GetItemCount() == 12;
}

// The lobby's location page of a level 3 player in the first area: the framed world map centred on the area, the
// party of three standing on it, the mouse resting on the second area.
bool OpenAreaMapPage(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, LocationScreen::kPageLocation);
    if (!lobby)
        return false;
    Player& own = *client->ownPlayer;
    own.id = kOwn;
    own.unitIds = { 7001, 7002, 7003 };
    for (size_t slot = 0; slot < own.unitIds.size(); ++slot) {
        client->units[slot] = MakeCounted<Unit>(kOwn, own.unitIds[slot]);
        client->units[slot]->face.FixDefaults(true);
        client->unitContainers[slot] = MakeCounted<GameContainer>(own.unitIds[slot], 12);
    }
    lobby->SelectPage(LocationScreen::kPageLocation);
    stage.Run(kSettleMs);
    const IntrusivePtr<GlobalMapManager>& map = lobby->areaMap;
    IntrusivePtr<GUIComponent> root = lobby->GetComponent("arearoot");
    if (!map || !root)
        return false;
    const Vector2 cell = GlobalMapManager::CellToScreen(Vector2(4, 3));
    const Vector3 at = root->GetWorldPosition() + map->GetMapNode()->GetPosition();
    SceneGraph::Instance()->GetEngine()->Input_SetMousePos(kWidth / 2.0f + at.x + cell.x, kHeight / 2.0f + at.y + cell.y);
    stage.Run(kSettleMs);
    return LocationScreen::Shared.currentPage == LocationScreen::kPageLocation && lobby->areaMap;
}

// The team of three the shop pictures show, in the male default looks.
void MakeShopTeam(int64_t owner)
{
    GameClient* client = GameClient::Instance();
    UnitFaceRepository::Instance()->Preload();
    const char* names[] = { "Ash", "Birch", "Cedar" };
    for (size_t slot = 0; slot < client->units.size(); ++slot) {
        client->units[slot] = MakeCounted<Unit>(owner, static_cast<int64_t>(7001 + slot));
        client->units[slot]->name = names[slot];
        client->units[slot]->face.FixDefaults(true);
    }
}

// The lobby's tournament page of "Kestrel", a participant of a running tournament for levels 3 to 10 in the first
// area: two prizes, twelve registered, round 2 with one match of four played, her opponent "Alder" and games 2 and 3
// chosen without a battle time yet.
bool OpenTournamentPage(Stage& stage)
{
    GameClient* client = GameClient::Instance();
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 19, 12, 0, 0));
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 4);
    if (!lobby)
        return false;
    client->account.flags = 0x02;
    client->timeSync = nullptr;
    auto tournament = MakeCounted<Tournament>();
    TournamentSettings& settings = tournament->settings;
    settings.flags = 0x0103;
    settings.areaId = 1;
    settings.minLevel = 3;
    settings.maxLevel = 10;
    settings.startTime = MakeFileTime(2012, 6, 17, 18, 0, 0);
    settings.prizes[0] = { 5000, { 3, 1, 2 }, 0 };
    settings.prizes[1] = { 1000, {}, 0 };
    tournament->progress = { .currentRound = 2, .registered = 12, .competitors = 8, .matchCounts = { 4, 1 } };
    TournamentMatchState& match = tournament->matchState;
    match.state = TournamentMatchState::kStateMatch;
    match.round = 2;
    match.gameMask = 0x06;
    match.opponent = MakeCounted<PlayerTag>("Alder");
    match.opponent->level = 7;
    client->tournament = tournament;
    lobby->UpdateTournamentPanel();
    lobby->SelectPage(LocationScreen::kPageTournament);
    stage.Run(kSettleMs);
    return LocationScreen::Shared.currentPage == LocationScreen::kPageTournament;
}

// The blockpost area of the data tree with "Kestrel", leader of the "Grey Wolves", on its page, the record filled by
// the caller: the holders "Iron Gate" (three times), the other clans known, the wall clock a quarter of an hour before
// the battle at 20:00.
bool OpenBlockpostPage(Stage& stage, const std::function<void(BlockpostInfo&)>& fill)
{
    GameClient* client = GameClient::Instance();
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 19, 45, 1));
    IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 4);
    if (!lobby)
        return false;
    client->timeSync = nullptr;
    client->allClans = MakeCounted<ClanTagBlock>();
    const std::pair<uint16_t, const char*> clans[]
        = { { 8, "Grey Wolves" }, { 10, "Iron Gate" }, { 20, "Bears of the North" }, { 30, "Crows" } };
    for (const auto& [id, name] : clans) {
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = id;
        clan->name = name;
        client->allClans->Add(clan);
    }
    if (!StandInClanEmblems({ 8, 10, 20, 30 }, 8))
        return false;
    client->clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
    client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(10, ClanDiplomacyTag::kRelationAlliance));
    client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(30, ClanDiplomacyTag::kRelationWar));
    Player& own = *client->ownPlayer;
    own.clanId = 8;
    own.clanRank = 7;
    own.locationId = 3;
    lobby->RefreshLocation(true);
    auto info = MakeCounted<BlockpostInfo>();
    info->areaId = 3;
    info->ownerClanId = 10;
    info->ownerCount = 3;
    fill(*info);
    client->blockpostInfo = info;
    lobby->UpdateBlockpostPanel();
    lobby->SelectPage(LocationScreen::kPageBlockpost);
    stage.Run(kSettleMs);
    return LocationScreen::Shared.currentPage == LocationScreen::kPageBlockpost;
}

// The blockpost page before the battle: two clans registered, the own clan allied with the holders and helping them.
bool OpenBlockpostRegistration(Stage& stage)
{
    return OpenBlockpostPage(stage, [](BlockpostInfo& info) {
        info.registeredClans = { 30, 20 };
        info.sideNames[0] = { "Kestrel", "Ann" };
        info.sideNames[1] = { "Bob" };
    });
}

// The blockpost page while the battle runs: six holders against three attackers, five rows shown.
bool OpenBlockpostBattle(Stage& stage)
{
    return OpenBlockpostPage(stage, [](BlockpostInfo& info) {
        info.battleTime = 5000000000123LL;
        info.sideClanIds = { 10, 30 };
        const std::pair<size_t, std::vector<const char*>> sides[]
            = { { 0, { "Amy", "Ann", "Ada", "Abe", "Ari", "Alf" } }, { 1, { "Bob", "Ben", "Bea" } } };
        for (const auto& [side, nicks] : sides) {
            for (const char* nick : nicks) {
                auto tag = MakeCounted<PlayerTag>(nick);
                tag->level = side == 0 ? 24 : 22;
                tag->clanId = side == 0 ? 10 : 30;
                info.sides[side]->tags.push_back(tag);
            }
        }
    });
}

// The checkout over the shop of a level 12 player with 300 coins: three rifles at 40, a vest at 100, a red hat for
// the second unit at 15 and an ability at 25; the rifles' row selected.
bool OpenCheckOut(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 12);
    own.counters[Player::kCounterCoins1] = 250;
    own.counters[Player::kCounterCoins2] = 50;
    MakeShopTeam(kOwn);
    auto assortment = MakeCounted<ShopAssortment>();
    // The pages' root groups, named as the test shop names them.
    const std::pair<const char*, int32_t> roots[] = { { kGoodsGroup, 0 }, { kLooksGroup, 20 }, { kAbilitiesGroup, 30 } };
    for (size_t index = 0; index < assortment->parts.size(); ++index) {
        assortment->parts[index] = MakeCounted<ShopPart>();
        assortment->parts[index]->root = MakeCounted<ShopGroup>();
        assortment->parts[index]->root->name = roots[index].first;
        assortment->parts[index]->root->number = roots[index].second;
    }
    auto goods = [](uint16_t id, int32_t price) {
        auto item = MakeCounted<ShopItem>();
        item->id = id;
        item->price = price;
        return item;
    };
    assortment->parts[ShopAssortment::kStuffPart]->items = { goods(kVestProto, 100), goods(kRifleProto, 40) };
    assortment->parts[ShopAssortment::kAbilityPart]->items = { goods(1, 25) };
    auto group = MakeCounted<ShopGroupItem>();
    group->group = 7;
    group->price = 10;
    auto colour = MakeCounted<ShopColorItem>();
    colour->color = 1;
    colour->price = 5;
    assortment->parts[ShopAssortment::kFacePart]->groupItems = { group };
    assortment->parts[ShopAssortment::kFacePart]->colorItems = { colour };
    client->shopAssortment = assortment;
    auto shop = MakeCounted<ShopScreen>();
    stage.Push(shop);
    for (int piece = 0; piece < 3; ++piece)
        shop->cart->Add(ShopCart::kKindStuff, kRifleProto, 0);
    shop->cart->Add(ShopCart::kKindStuff, kVestProto, 0);
    shop->cart->Add(ShopCart::kKindFace, 300, 1);
    shop->cart->Add(ShopCart::kKindAbility, 1, 0);
    auto checkout = MakeCounted<CheckOutScreen>();
    checkout->RefreshMoneyLabels();
    if (!stage.Show(checkout))
        return false;
    checkout->GetGrid()->Select(1);
    checkout->UpdateMoneyLabels();
    stage.Run(kSettleMs);
    return checkout->GetRows().size() == 4 && checkout->GetTotal() == 100 + 120 + 15 + 25;
}

// The shop of a level 5 player with 400 coins and two rifles in storage, on the test shop's assortment with a 25 %
// discount on the goods; the first shop of the run opens on the hot page.
IntrusivePtr<ShopScreen> OpenTestShop(Stage& stage)
{
    constexpr int64_t kOwn = 700;
    GameClient* client = GameClient::Instance();
    Player& own = MakeOwnPlayer(kOwn, 5);
    own.counters[Player::kCounterCoins1] = 400;
    own.flags = Player::kFlagMale;
    MakeShopTeam(kOwn);
    client->storage = MakeCounted<GameContainer>(kOwn, 40);
    client->storage->AddStuff(MakeItem(501, kShopRifle));
    client->storage->AddStuff(MakeItem(502, kShopRifle));
    auto assortment = MakeCounted<ShopAssortment>();
    IntrusivePtr<DataGram> message = ReceivedMessage(111, ShopAssortmentWire(kTestShopName, TestShopParts()));
    if (!assortment->Read(*message->body))
        return nullptr;
    client->shopAssortment = assortment;
    auto discount = MakeCounted<ShopBonus>();
    discount->kind = ShopBonus::kDiscountStuff;
    discount->value = 25;
    discount->endTime = GetFileTimeNow(true) + 3 * UnitFaceSet::kTicksPerDay;
    client->shopBonuses.bonuses = { discount };
    ShopScreen::ResetSharedState();
    auto shop = MakeCounted<ShopScreen>();
    if (!stage.Show(shop))
        return nullptr;
    return shop;
}

bool OpenShopHotPage(Stage& stage)
{
    IntrusivePtr<ShopScreen> shop = OpenTestShop(stage);
    return shop && ShopScreen::selectedPage == ShopScreen::kHotPage && shop->GetGrid(0)->GetItemCount() == 2;
}

bool OpenShopGoodsPage(Stage& stage)
{
    IntrusivePtr<ShopScreen> shop = OpenTestShop(stage);
    if (!shop)
        return false;
    shop->SelectPage(0);
    shop->cart->Add(ShopCart::kKindStuff, kShopAmmo, 0);
    shop->cart->Add(ShopCart::kKindStuff, kShopAmmo, 0);
    shop->cart->Add(ShopCart::kKindStuff, kShopRifleUpgrade, 0);
    shop->RefreshItemList();
    shop->GetGrid(0)->Select(0);
    shop->RefreshItemList();
    stage.Run(kSettleMs);
    return ShopScreen::selectedPage == 0 && shop->GetGrid(0)->GetItemCount() == 4;
}

// The grid's index of the cell with the value, or -1.
int32_t ShopCellIndex(const GUIGrid& grid, int32_t value)
{
    for (int32_t index = 0; index < grid.GetItemCount(); ++index) {
        if (grid.GetItem(index)->valueLow == value)
            return index;
    }
    return -1;
}

// The test shop after browsing: the hats' group tried on by the first unit, then back on the rifles with two rifles
// and three ammunition packs in the cart and the rifle selected.
bool OpenShopCart(Stage& stage)
{
    constexpr int32_t kRedHat = 300;
    IntrusivePtr<ShopScreen> shop = OpenTestShop(stage);
    if (!shop)
        return false;
    shop->SelectPage(ShopAssortment::kFacePart);
    shop->GetGrid(ShopAssortment::kFacePart)->Select(
        ShopCellIndex(*shop->GetGrid(ShopAssortment::kFacePart), ShopScreen::kGroupIdBase + kShopHatGroup));
    shop->RefreshItemList();
    shop->SelectPage(ShopAssortment::kStuffPart);
    for (int piece = 0; piece < 2; ++piece)
        shop->cart->Add(ShopCart::kKindStuff, kShopRifle, 0);
    for (int piece = 0; piece < 3; ++piece)
        shop->cart->Add(ShopCart::kKindStuff, kShopAmmo, 0);
    shop->GetGrid(ShopAssortment::kStuffPart)->Select(ShopCellIndex(*shop->GetGrid(ShopAssortment::kStuffPart), kShopRifle));
    shop->RefreshItemList();
    stage.Run(kSettleMs);
    return shop->GetPreview(0)->GetFaces().Contains(kRedHat) && shop->GetPreviewWeapon(0) == kShopRifle
        && shop->GetCartCount() == 5 && shop->GetComponent("incart")->IsOwnVisible();
}

struct Entry {
    const char* name;
    const char* description;
    std::function<bool(Stage&)> open;
    // Data files cut in half for the picture, paths inside data/.
    std::vector<std::string> damagedFiles {};
};

bool OnPage(const IntrusivePtr<LoginScreen>& screen, int32_t page)
{
    return screen && screen->GetPage() == page;
}

const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        { "loader", "The loader as start-up pushes it, before its preload.",
            [](Stage& stage) {
                stage.Push(MakeCounted<LoaderScreen>());
                stage.Run(LoaderScreen::kFirstStepMs - kFrameMs);
                return true;
            } },
        { "intro-1", "The first intro picture, a second after it opened.",
            [](Stage& stage) {
                stage.Push(MakeCounted<IntroScreen>(0));
                stage.Run(kSettleMs);
                return true;
            } },
        { "intro-2", "The second intro picture, a second after it opened.",
            [](Stage& stage) {
                stage.Push(MakeCounted<IntroScreen>(1));
                stage.Run(kSettleMs);
                return true;
            } },
        { "login", "The login page that the main menu opens before sign-in.",
            [](Stage& stage) { return OnPage(stage.OpenLogin(), LoginScreen::kPageLogin); } },
        { "login-waiting", "The login sent; the scripted authorization server has not answered yet.",
            [](Stage& stage) {
                IntrusivePtr<LoginScreen> screen = stage.SendLogin("player");
                stage.Run(kExchangeMs);
                return OnPage(screen, LoginScreen::kPageWaiting);
            } },
        { "login-error", "The scripted authorization server refused the password.",
            [](Stage& stage) {
                IntrusivePtr<LoginScreen> screen = stage.SendLogin("player");
                stage.Answer(stage.Auth(), { Message(kLoginReply, LoginRefusalWire(kWrongPassword)) });
                return OnPage(screen, LoginScreen::kPageError);
            } },
        { "login-nicks", "The account's two nicks from the scripted authorization server.",
            [](Stage& stage) {
                IntrusivePtr<LoginScreen> screen = stage.SendLogin("player@example.org");
                stage.Answer(stage.Auth(), { NicksReply(stage, kTwoNicks, 2) });
                return OnPage(screen, LoginScreen::kPageNickSelection);
            } },
        { "login-new-nick", "A new nick for the account: the nick page's create button.",
            [](Stage& stage) {
                IntrusivePtr<LoginScreen> screen = stage.SendLogin("player@example.org");
                // A nick without a character would take the room of the new one.
                stage.Answer(stage.Auth(), { NicksReply(stage, { { "Kestrel", 1, 3 }, { "Wren", 0, 2 } }, 2) });
                stage.Click(screen, "createnickbtn");
                return OnPage(screen, LoginScreen::kPageNickCreation);
            } },
        { "login-servers", "The game servers after the first nick was chosen.",
            [](Stage& stage) {
                IntrusivePtr<LoginScreen> screen = stage.SendLogin("player@example.org");
                stage.Answer(stage.Auth(), { NicksReply(stage, kTwoNicks, 2) });
                stage.Click(screen, "selnickokbtn");
                return OnPage(screen, LoginScreen::kPageServerSelection);
            } },
        { "main-menu", "The main menu after the scripted game server took the account's only nick.",
            [](Stage& stage) {
                stage.SendLogin("player");
                stage.Answer(stage.Auth(), { NicksReply(stage, { { "Kestrel", 1, 3 } }, 1) });
                bool entered = stage.Answer(stage.Game(),
                    { Message(kEnterRequest, EnterReplyWire("Kestrel", kAccountHash, kServerTime)),
                        Message(kAccountUpdate, AccountUpdateWire("Kestrel", kAccountHash, 77, 3)) });
                stage.Run(kSettleMs);
                return entered && GameClient::Instance()->state == GameClient::kStateEntered && !LoginScreen::Find();
            } },
        { "options", "The options' sound page over the main menu: the two volumes and the language.",
            [](Stage& stage) { return OpenOptionsPage(stage, 1); } },
        { "options-screen", "The options' screen page: system cursor, windowed, the next window size with its warning.",
            [](Stage& stage) { return OpenOptionsPage(stage, 2, OptionsScreen::kWindowSizeRow); } },
        { "options-game", "The options' game page: the nick's notices, ignore flags and battle options.",
            [](Stage& stage) { return OpenOptionsPage(stage, 3); } },
        { "credits", "The credits over the main menu.", OpenCredits },
        { "make-team", "The team creation for male units: the first unit named, the second with its random look.",
            [](Stage& stage) {
                std::srand(5);
                auto screen = MakeCounted<MakeTeamScreen>(true);
                stage.Push(screen);
                stage.Run(kSettleMs);
                if (IntrusivePtr<GUIEditBox> name = screen->GetNameBox())
                    name->SetText("Rook");
                screen->ConfirmUnit();
                stage.Run(kSettleMs);
                return screen->GetCurrentUnit() == 1;
            } },
        { "damaged-data", "The notice over the main menu when the login screen's layout is cut in half.",
            [](Stage& stage) {
                stage.Push(MakeCounted<MainMenuScreen>());
                stage.Run(kSettleMs);
                return ScreenManager::Instance()->FindByName("DamagedDataNotice:/-gui/loginscreen.xml") != nullptr;
            },
            { "-gui/loginscreen.xml" } },
        { "sample", "Layout sample: a title, a help box with a hint and two buttons of an included layout "
                    "(/-gui/samples/sample.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/sample.xml"); } },
        { "sample-bars", "Layout sample: scroll bars and progress bars (/-gui/samples/bars.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/bars.xml"); } },
        { "sample-editbox", "Layout sample: single-line, masked and read-only multi-line edit boxes "
                            "(/-gui/samples/editbox.xml).",
            [](Stage& stage) {
                return UseEditBoxSampleCodes() && OpenLayout(stage, "/-gui/samples/editbox.xml");
            } },
        { "sample-editbox-editing", "Layout sample: the editing tests' boxes, empty but for the masked one "
                                    "(/-gui/samples/editbox-editing.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/editbox-editing.xml"); } },
        { "sample-popup", "A confirmation popup over the edit-box sample.",
            [](Stage& stage) {
                return UseEditBoxSampleCodes()
                    && OpenLayout(
                        stage, "/-gui/samples/editbox.xml", kPopupConfirm, "A popup over the screen: leave it?");
            } },
        { "sample-input-popup", "An input popup over the layout sample.",
            [](Stage& stage) {
                return OpenLayout(stage, "/-gui/samples/sample.xml", kPopupInput, "The name of the new squad:");
            } },
        { "sample-tabs-list", "Layout sample: a tab strip and a text list (/-gui/samples/tabs-list.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/tabs-list.xml"); } },
        { "sample-tabs-sides", "Layout sample: tab strips turned to the left and the right "
                               "(/-gui/samples/tabs-sides.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/tabs-sides.xml"); } },
        { "sample-chat", "Layout sample: a chat window with location, trade and private tabs, the private one "
                         "highlighted (/-gui/samples/chat.xml).",
            OpenChat },
        { "sample-grid-area", "Layout sample: item grids and a scroll area (/-gui/samples/grid-area.xml).",
            [](Stage& stage) { return OpenLayout(stage, "/-gui/samples/grid-area.xml"); } },
        { "global-map", "The world map in a 640 x 360 view: a level 10 party of three between the first two areas.",
            OpenGlobalMap },
        { "hint-screen", "The tutorial's hint about action points, moved down, with its arrow pointing up.",
            [](Stage& stage) {
                auto hint = MakeCounted<HintScreen>(LanguageResources::Instance()->GetText("tutorial1.about_ap"));
                hint->MoveTo(Vector3(0, 120, 0));
                hint->ShowArrow(Vector3(0, -40, -1), -1.5708f);
                stage.Push(hint);
                stage.Run(kSettleMs);
                return hint->IsLoaded() && hint->GetArrow() != nullptr;
            } },
        { "battle-unit-panel", "The battle screen's unit panel: two rifles, the second weapon's frame and hint "
                               "slid in, the switch's point marked in the row.",
            OpenBattleUnitPanel },
        { "battle-walk", "A battle as a player meets it: three soldiers of each side in their looks and outfits, the "
                         "selected one's walk with its path, its ghost where its points run out and the cost; the "
                         "unit panel and the toolbar filled.",
            OpenBattleWalk },
        { "battle-attack", "The same battle, the mouse on a wounded enemy: the attack hint with the damage, the hit "
                           "chance and her health bar, the shot's cost by the pointer.",
            OpenBattleAttack },
        { "battle-soldier-hint", "The same battle, the mouse on the selected soldier standing just over the bottom "
                                 "bar: his hint with his skills and perks, over the bar and the chat button.",
            OpenBattleSoldierHint },
        { "battle-switch-hint", "The same battle, the pointer on the weapon switch: the second weapon's hint, the "
                                "switch's cost marked in the row of action points.",
            OpenBattleSwitchHint },
        { "battle-shot", "The same battle: the selected soldier's grenade launcher fired, its grenade in flight.",
            [](Stage& stage) { return OpenBattleShot(stage, 160) != nullptr; } },
        { "battle-death", "The same battle where the grenade landed: the damage numbers rising over two enemies, one "
                          "of them dead with her grave and her soul.",
            OpenBattleDeath },
        { "game-finish", "The results of a won battle, counted out: a level-up, double experience and the team bonus.",
            [](Stage& stage) { return OpenGameFinish(stage, false); } },
        { "game-finish-players", "The same results on the players' page: four rows with their experience factors.",
            [](Stage& stage) { return OpenGameFinish(stage, true); } },
        { "levelup", "The level-up popup from level 2 to 8: four gains, one opened area and two new perks.",
            OpenLevelup },
        { "reward", "The reward screen for an award of the second level whose prize is a rifle of the storage.",
            [](Stage& stage) { return OpenReward(stage, true); } },
        { "reward-prize", "The reward screen for an online prize of ten percent extra experience.",
            [](Stage& stage) { return OpenReward(stage, false); } },
        { "change-stuff", "The item change screen over a battle: the acting unit's items and an opened bag.",
            OpenChangeStuff },
        { "game-menu", "The battle menu over a team battle of six players: the abort wish ticked, marks shown.",
            OpenGameMenu },
        { "battle-toolbar", "The battle screen's toolbar for a unit with a rifle and its parts, grenades, binoculars, "
                            "a trap, medkits, the kamikaze perk and the clan bonus, in its own turn.",
            OpenBattleToolbar },
        { "battle-clan-bonus", "The battle screen's clan bonus panel, announcements, the team's chat line and a "
                               "notice, in its own turn with one unit down.",
            OpenBattleClanBonus },
        { "tournament", "The tournament's bracket: three rounds of eight players, the search's hit marked.",
            OpenTournament },
        { "tour-time", "The tournament's time choice for round 2: three of the five slots chosen.", OpenTourTime },
        { "tour-settings", "The moderator's settings of a new tournament: levels 20 to 30, the third area, "
                           "artefacts allowed, two days a round and two prizes.",
            OpenTourSettings },
        { "market", "The market's search tab for a level 13 player with a deal: the filter and the empty results.",
            OpenMarket },
        { "clan-info", "The clan window of the own clan's leader on its award tab: three members, one a week away.",
            OpenClanInfo },
        { "clan-awards", "The clan window's award tab: fourteen awards in three rows by the clan's arrangement, one "
                         "hidden, and the slogan.",
            OpenClanAwards },
        { "award-arrange", "The award arrangement screen over that window: the board of shown awards with the cursor, "
                           "the strip of hidden ones.",
            OpenAwardArrange },
        { "player-info", "A listed player's profile over the lobby, sent by the scripted game server: her record, "
                         "statistics, status and units.",
            [](Stage& stage) { return OpenPlayerInfo(stage, 0); } },
        { "player-info-about", "The same profile on its second page: her word about herself and her ten awards.",
            [](Stage& stage) { return OpenPlayerInfo(stage, 1); } },
        { "player-info-own", "The player's own profile: the statistics button, the clan's leave button hidden for its "
                             "leader, and a rename button under each unit.",
            [](Stage& stage) { return OpenProfileAs(stage, true); } },
        { "player-info-admin", "A listed player's profile seen by an administrator: her country, referrer and address "
                               "beside the status, and the administrator panel.",
            [](Stage& stage) { return OpenProfileAs(stage, false); } },
        { "map", "The map screen: the project's areas and blockposts at noon, the own clan holding one of them.",
            OpenMap },
        { "awards", "The award screen with six awards held at different levels, under a star burst.",
            OpenAwards },
        { "lobby-games", "The lobby's game list page: two open games, the newest first, then two started ones under "
                         "the dotted line; the second row selected.",
            [](Stage& stage) {
                IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 1);
                if (!lobby || !lobby->GetGameGrid())
                    return false;
                lobby->GetGameGrid()->Select(1);
                stage.Run(kSettleMs);
                return lobby->GetShownGameIds().size() == 4;
            } },
        { "lobby-quit", "The lobby's quit button clicked: the question whether to leave the lobby for the main menu.",
            [](Stage& stage) {
                IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 1);
                if (!lobby)
                    return false;
                stage.Click(lobby, "quitbutton");
                const IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
                return top && top->GetInputMode() == Screen::kInputPopup;
            } },
        { "lobby-new-game", "The lobby's new game page in the first area: its three game types, team battle marked.",
            [](Stage& stage) {
                IntrusivePtr<LocationScreen> lobby = OpenLobbyPage(stage, 2);
                return lobby && lobby->GetGameTypeButtons()[1]->IsOwnVisible();
            } },
        { "unit-storage", "The unit storage: the first unit's vest, rifle and medkit beside the storage, a medkit on "
                          "the market.",
            OpenUnitStorage },
        { "unit-storage-luck", "The unit storage's slot machine page: a rifle of rank 3 in the artefact slot with its "
                               "price and chances, two gamble coins.",
            OpenUnitStorageSlotMachine },
        { "trade", "The trade: the kept items, three offered a second ago and the partner's offer of three.",
            OpenTrade },
        { "trade-deal", "The trade after the partner's request: agree and decline, the private chat with the partner.",
            OpenTradeDeal },
        { "unit-inventory", "The unit inventory over a battle in the own turn: the first unit's worn vest and rifle, "
                            "a second rifle, a medkit and ammunition; the second unit fallen.",
            OpenUnitInventory },
        { "unit-inventory-held", "The same inventory with the second rifle held over the second weapon slot, both "
                                 "weapon slots lit for it.",
            OpenUnitInventoryHeld },
        { "approve", "The lobby with another player's friendship request in the dialog beside it.", OpenApprove },
        { "unit-perc", "The skills and perks screen of a level 5 player, on a unit with two skill points spent on "
                       "shotguns, not sent.",
            OpenUnitPerc },
        { "unit-perc-perks", "The skills and perks screen of a level 30 player: the perk grid with the sharpshooter's "
                             "second rank and a runner taken, not sent, selected with its details.",
            OpenUnitPercPerks },
        { "perc-add", "The perk picker over the skills screen: the next perks by category, those within reach in "
                      "colour, the strongman selected with its gain and its requirements.",
            OpenPercAdd },
        { "pre-game", "The pre-game room of the creator: two teams of three in six slots, one slot closed, room chat.",
            OpenPreGame },
        { "units-page", "The lobby's units page: the player card, the experience gauge and three units, the star over "
                        "the skills button for the second unit's unspent points.",
            OpenUnitsPage },
        { "market-search", "The market's search tab with a page of ten lots by kind, 250 found: the own offer marked, "
                           "an auction with a bid selected and its proposed bid.",
            OpenMarketSearch },
        { "clan-summary", "The clan window's summary of the own clan: the information text with two recent awards and "
                          "the bonuses of two perks, six feature icons with their levels, the recent awards' strip.",
            OpenClanSummary },
        { "clan-page", "The lobby's clan page of the clan's leader: the summary and attack charges, the feature icons, "
                       "the enlargement and the two clan power levels he holds.",
            OpenClanPage },
        { "clan-members", "The own clan's window on its members: six faces online above three offline, one member "
                          "without an outfit and so without a face.",
            OpenClanMembers },
        { "clan-diplomacy", "The own clan's window on its relations, its leader choosing a new relation to a neutral "
                            "clan: war refused for the common ally, alliance and peace offered.",
            OpenClanDiplomacy },
        { "lobby-random-battle", "The lobby's new game page with the random battle switch on: the ticked box, the "
                                 "battle cost and the countdown to the full minute.",
            OpenRandomBattle },
        { "lobby-tutorial", "The lobby's tutorial page of a new player: the first tutorial battle and the skip.",
            OpenTutorialPage },
        { "market-deals", "The market's deals tab: two purchases, one paid in full, a won auction and a running bid; "
                          "the purchase paid in part selected with its time left.",
            OpenMarketDeals },
        { "area-map", "The lobby's location page: the world map around the first area with the party of three on it, "
                      "the mouse on the second area.",
            OpenAreaMapPage },
        { "checkout", "The shop's checkout: rifles, a vest, a hat for the second unit and an ability, 260 of 300 coins.",
            OpenCheckOut },
        { "shop-hot", "The shop's hot page on the first opening: the hot goods, looks and abilities tabs, a rifle and "
                      "an armour, 25 % off the goods.",
            OpenShopHotPage },
        { "shop-goods", "The shop's goods page, weapons and rifles, two ammunition packs and an upgrade in the cart, "
                        "the rifle selected.",
            OpenShopGoodsPage },
        { "shop-cart", "The shop's goods page after browsing the looks: the first unit tries on a red hat and holds the "
                       "selected rifle, two rifles and three ammunition packs in the cart.",
            OpenShopCart },
        { "lobby-ranking-clans", "The lobby's ranking page on the clans by fame: last week's awards and streaks of the "
                                 "first ten, the own clan third with its group letter, a war and an alliance marked.",
            [](Stage& stage) { return OpenRankingPage(stage, 0); } },
        { "lobby-ranking-players", "The lobby's ranking page on the players by last week's growth: the three leaders' "
                                   "awards, the own nick, clan mates and members of an enemy clan.",
            [](Stage& stage) { return OpenRankingPage(stage, 1); } },
        { "lobby-tournament", "The lobby's tournament page of a participant: the rules with two prizes, round 2 under "
                              "way, the opponent known and the time by which to choose the battle's games.",
            OpenTournamentPage },
        { "lobby-blockpost", "The lobby's blockpost page a quarter of an hour before the battle: the holders allied "
                             "with the own clan, two clans registered, the helper box with the holders' side ticked.",
            OpenBlockpostRegistration },
        { "lobby-blockpost-battle", "The lobby's blockpost page during the battle: the two clans and five rows of "
                                    "fighters, the attackers' column ending after three.",
            OpenBlockpostBattle },
    };
    return entries;
}

const Entry* FindEntry(const std::string& name)
{
    for (const Entry& entry : Entries()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// The "#{...}" codes that texts of the picture were drawn with as plain characters.
std::set<std::string>& UnresolvedCodes()
{
    static std::set<std::string> codes;
    return codes;
}

// The client's start-up as far as the screens need it, headless, in the language and without the game cursor: the
// data and the GUI's icon sets, fonts, aliases and styles as the loader screen preloads them.
bool StartClient(TempFolder& folder, const std::string& language)
{
    // A picture shows no moment of its making: the local time is UTC and the wall clock stands at noon of a fixed
    // day, unless the entry sets a time of its own.
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetFileTimeOverride(MakeFileTime(2012, 6, 18, 12, 0, 0));
    BaseFile::ShortStringLengths = true;
    Application::Instance()->SetTitle(std::string(kTitleStart) + kBuildStamp + ")");
    ConfigData& settings = *Config::Instance()->data;
    settings.language = language;
    settings.languageDetected = true;
    settings.systemCursor = true;
    SceneGraph* graph = StartSceneGraph(folder, kWidth, kHeight);
    if (!graph->IsInitialised())
        return false;
    ScreenManager::InstallSceneGraphHooks(*graph);
    InstallHandlers();
    SetStartupPopupLayouts();
    LoaderScreen::SetUpScreens();
    LoaderScreen::PreloadData();
    UnresolvedTextCode = [](const std::string& code) { UnresolvedCodes().insert(code); };
    graph->GetEngine()->Input_SetMousePos(kWidth / 2.0f, kHeight / 2.0f);
    return true;
}

int Usage(const char* program)
{
    std::fprintf(stderr,
        "usage: %s [--language <name>] <screen> <output.png>\n       %s --list\n"
        "       %s [--language <name>] --check [<part>/<parts>]\n"
        "       %s [--language <name>] --check-layout <layout.xml>...\n",
        program, program, program, program);
    return kUsageError;
}

void UseDummyDrivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

// 0, or kUnresolvedCodes with the codes named.
int ReportUnresolvedCodes(const char* program, const Entry& entry)
{
    if (UnresolvedCodes().empty())
        return 0;
    std::string codes;
    for (const std::string& code : UnresolvedCodes())
        codes += " " + code;
    std::fprintf(stderr, "%s: %s shows codes that no icon or link answers:%s\n", program, entry.name, codes.c_str());
    return kUnresolvedCodes;
}

// Names every layout fault of the frame drawn last; false when there is none.
bool ReportLayoutFaults(const char* program, const std::string& picture)
{
    const std::vector<LayoutFinding> findings = FindLayoutFaults();
    for (const LayoutFinding& finding : findings) {
        // The texts stay in the program's code page; the report is read as UTF-8.
        const std::string fault
            = platform::CodePageToUtf8(finding.rule + std::string(": ") + finding.component + ": " + finding.detail);
        std::fprintf(stderr, "%s: %s: %s\n", program, picture.c_str(), fault.c_str());
    }
    return !findings.empty();
}

// One entry in a child of the checking run: opened and its last frame drawn.
int CheckEntry(const char* program, const Entry& entry, ManualClock& clock)
{
    // A picture of damaged data reads its files from a folder of its own, gone when the check returns.
    std::optional<TempFolder> damaged;
    if (!entry.damagedFiles.empty()) {
        damaged.emplace();
        std::filesystem::current_path(damaged->Path());
        const std::string linked = LinkDamagedProjectData(entry.damagedFiles);
        if (!linked.empty()) {
            std::fprintf(stderr, "%s: cannot link the data folder: %s\n", program, linked.c_str());
            return 1;
        }
    }
    Stage stage(clock, false);
    if (!entry.open(stage)) {
        std::fprintf(stderr, "%s: %s did not open as described\n", program, entry.name);
        return 1;
    }
    stage.Draw();
    const bool faulty = ReportLayoutFaults(program, entry.name);
    const int codes = ReportUnresolvedCodes(program, entry);
    return faulty ? 1 : codes;
}

// A checking run's start-up in the folder, the project's data linked; the layout rules read texts glyph by glyph,
// so text blocks are not baked into one picture. False, with the reason told, when it cannot start.
bool StartCheckingRun(const char* program, const std::string& language, TempFolder& folder)
{
    UseDummyDrivers();
    std::filesystem::current_path(folder.Path());
    const std::string linked = LinkProjectData();
    if (!linked.empty()) {
        std::fprintf(stderr, "%s: cannot link the data folder: %s\n", program, linked.c_str());
        return false;
    }
    if (!StartClient(folder, language)) {
        std::fprintf(stderr, "%s: the engine did not start\n", program);
        return false;
    }
    BakeTextBlocks = false;
    return true;
}

int CheckEntries(const char* program, const std::string& language, size_t part, size_t parts)
{
    ManualClock clock;
    TempFolder folder;
    if (!StartCheckingRun(program, language, folder))
        return 1;
    int checked = 0;
    int failed = 0;
    for (size_t index = part; index < Entries().size(); index += parts) {
        const Entry& entry = Entries()[index];
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            std::fprintf(stderr, "%s: cannot start a child for %s\n", program, entry.name);
            return 1;
        }
        if (child == 0) {
            const int result = CheckEntry(program, entry, clock);
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ++checked;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        ++failed;
        if (!WIFEXITED(status))
            std::fprintf(stderr, "%s: %s ended with signal %d\n", program, entry.name, WTERMSIG(status));
    }
    std::printf("%d of %d screens open as described, draw every code of their texts and show no layout fault\n",
        checked - failed, checked);
    return failed == 0 ? 0 : 1;
}

// The layout rules over layout files of any folder, each opened alone over nothing.
int CheckLayouts(const char* program, const std::string& language, const std::vector<std::string>& layouts)
{
    std::vector<std::string> paths;
    for (const std::string& layout : layouts) {
        paths.push_back(std::filesystem::absolute(layout).string());
        RegisterNativeFolder(std::filesystem::path(paths.back()).parent_path().string());
    }
    ManualClock clock;
    TempFolder folder;
    if (!StartCheckingRun(program, language, folder))
        return 1;
    bool failed = false;
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).filename().string();
        Stage stage(clock, false);
        if (!OpenLayout(stage, path)) {
            std::fprintf(stderr, "%s: %s did not open\n", program, name.c_str());
            failed = true;
            continue;
        }
        stage.Draw();
        failed = ReportLayoutFaults(program, name) || failed;
    }
    return failed ? 1 : 0;
}

}

int main(int argc, char** argv)
{
    const char* program = argv[0];
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string language = "English";
    if (arguments.size() >= 2 && arguments[0] == "--language") {
        language = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() == 1 && arguments[0] == "--list") {
        for (const Entry& entry : Entries())
            std::printf("%s\t%s\n", entry.name, entry.description);
        return 0;
    }
    if ((arguments.size() == 1 || arguments.size() == 2) && arguments[0] == "--check") {
        unsigned part = 0;
        unsigned parts = 1;
        if (arguments.size() == 2
            && (std::sscanf(arguments[1].c_str(), "%u/%u", &part, &parts) != 2 || parts == 0 || part >= parts))
            return Usage(program);
        return CheckEntries(program, language, part, parts);
    }
    if (arguments.size() >= 2 && arguments[0] == "--check-layout")
        return CheckLayouts(program, language, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (arguments.size() != 2)
        return Usage(program);
    const Entry* entry = FindEntry(arguments[0]);
    if (!entry) {
        std::fprintf(stderr, "%s: no screen named %s (--list shows them)\n", program, arguments[0].c_str());
        return kUsageError;
    }
    const std::string output = std::filesystem::absolute(arguments[1]).string();
    UseDummyDrivers();

    ManualClock clock;
    TempFolder folder;
    std::filesystem::current_path(folder.Path());
    std::string linked = entry->damagedFiles.empty() ? LinkProjectData() : LinkDamagedProjectData(entry->damagedFiles);
    if (!linked.empty()) {
        std::fprintf(stderr, "%s: cannot link the data folder: %s\n", program, linked.c_str());
        return 1;
    }
    if (!StartClient(folder, language)) {
        std::fprintf(stderr, "%s: the engine did not start\n", program);
        return 1;
    }
    bool saved = false;
    {
        Stage stage(clock);
        if (!entry->open(stage)) {
            std::fprintf(stderr, "%s: %s did not open as described\n", program, entry->name);
            return 1;
        }
        saved = stage.Save(output);
    }
    if (!saved) {
        std::fprintf(stderr, "%s: cannot save %s\n", program, output.c_str());
        return 1;
    }
    std::printf("Saved %s\n", output.c_str());
    std::fflush(stdout);
    return ReportUnresolvedCodes(program, *entry);
}
