/*
 * Plays the exchange of items between a unit's container and a bag or team mate through the real
 * GUI, with simulated mouse input and a scripted peer as the server. A test starts a battle, has
 * the peer send a 517 to open the screen, moves items by clicks, and closes the screen to read the
 * 516 sent back. Side 0 is the acting unit's container and side 1 the one from the 517. The
 * fixture keeps a copy of the last 517, against which the reply is checked for lost or added
 * items. The battle, screen manager and client outlive a test, so the fixture resets them.
 */
#include "support/MapObjectText.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/VisualMap.h"
#include "client/NameTables.h"
#include "gui/PopupLayoutPaths.h"
#include "media/SceneGraph.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"
#include "model/world/MapItem.h"
#include "platform/HGE.h"
#include "support/BattleStartWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/ItemLists.h"
#include "support/LobbyPeerFixture.h"
#include "support/SceneGraphSetUp.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace change_stuff_screen_test {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kFrameMs = 20;
constexpr int64_t kOwnId = 700;
constexpr int64_t kRivalId = 701;
constexpr int64_t kActor = 7001;
constexpr int64_t kMate = 7002;
constexpr int64_t kEnemy = 7011;
// The map item's id is also the owner id of the container in the 517; the two must agree for the
// screen to find the bag on the map.
constexpr int64_t kBag = 34;
constexpr uint16_t kYard = 3;
constexpr uint32_t kSeed = 12345;
constexpr int kLeftButton = 1;
// SDL numbers the right button 3.
constexpr int kRightButton = 3;

// The actor's items: a rifle in its first weapon slot, a vest worn, a medkit.
constexpr int64_t kRifle = 101;
constexpr int64_t kVest = 102;
constexpr int64_t kMedkit = 103;
// The bag's items: two ammunition stacks.
constexpr int64_t kAmmoA = 201;
constexpr int64_t kAmmoB = 202;
// The mate's items.
constexpr int64_t kMateRifle = 301;

// The id may be 0 or occur twice, as ItemsWithoutAnIdOrSharingOneMoveAsThemselves needs.
struct Held {
    int64_t id;
    uint16_t proto;
    int16_t count;
};

// The order of the list becomes the order in the container, and so the cell numbers that the tests
// click. Keep the list within the capacity, as nothing here checks that an item went in.
IntrusivePtr<GameContainer> MakeHeld(int64_t owner, int16_t capacity, const std::vector<Held>& items)
{
    auto container = MakeCounted<GameContainer>(owner, capacity);
    for (const Held& held : items) {
        IntrusivePtr<Stuff> item = MakeItem(held.id, held.proto);
        item->count = held.count;
        container->AddStuff(item);
    }
    return container;
}

// Item id to stack count over both containers.
std::map<int64_t, int16_t> Holdings(const GameContainer& a, const GameContainer& b)
{
    // Counts under one id are summed, so stacks of 5 and 6 sharing an id give 11. Side and order
    // are left out, which lets the result be compared before and after any moves.
    std::map<int64_t, int16_t> held;
    for (const GameContainer* container : { &a, &b }) {
        for (int32_t i = 0; i < container->GetCount(); ++i)
            held[container->GetAt(i)->id] += container->GetAt(i)->count;
    }
    return held;
}

// A running battle of the own player's actor and mate against a rival, with a bag on the map; the GUI on a window of
// the default size, the scripted peer as the game server. The peer sends 517 and checks the 516 it gets back.
class ChangeStuffScreenTest : public LobbyPeerFixture {
protected:
    ChangeStuffScreenTest()
    {
        // The scene graph has to exist before the lobby loads its data, and the GUI scene is built
        // on both.
        StartSceneGraph(folder, kWidth, kHeight);
        EnterLobbyWithData();
        graph = StartGuiScene(folder, kWidth, kHeight);
        SetStartupPopupLayouts();
        Advance(100000);
        client->ownPlayer->id = kOwnId;
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->level = 3;
        // Enough experience to keep the container help away in game kind 1; with 0 it would
        // appear.
        client->ownPlayer->counters[Player::kCounterExperience] = 8000;
        client->ownPlayer->unitIds = { kActor, kMate, 0 };
        // A global flag, reset here and in the destructor so that one test's help cannot reach the
        // next.
        ContainerHelpPending = false;
        // Records each callout as its text, an @ and the side, and hands back an empty node in
        // place of the real callout. It captures this, so the destructor has to remove it.
        ChangeStuffScreen::onHintCalloutRequested = [this](const std::string& text, int32_t side) {
            callouts.push_back(text + "@" + std::to_string(side));
            return MakeCounted<SceneNode>();
        };
    }

    ~ChangeStuffScreenTest() override
    {
        // The callback goes first, since it points into this fixture and ending the battle or
        // removing screens must not reach it any more.
        ChangeStuffScreen::onHintCalloutRequested = nullptr;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        // Runs the task manager once after the screens are removed, while the client still has its
        // units and player.
        Application::Instance()->GetTaskManager()->Update();
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            client->units[slot] = nullptr;
            client->unitContainers[slot] = nullptr;
        }
        client->ownPlayer = nullptr;
        ContainerHelpPending = false;
    }

    // The battle of the game kind, the team's containers as given, the bag on the map; the battle screen on top.
    void StartBattle(int32_t gametype = 1, int16_t actorCapacity = 6)
    {
        BattleStartSpec spec;
        spec.params.header.gametype = gametype;
        spec.params.settingId = kYard;
        spec.params.seed = kSeed;
        spec.participants = { { kOwnId, "Hero", 1, 0, 0, 0 }, { kRivalId, "Rival", 2, 1, 0, 0 } };
        spec.units = { { kOwnId, kActor, 1, 0, 20, 5 }, { kOwnId, kMate, 1, 0, 20, 5 }, { kRivalId, kEnemy, 2, 0, 20, 5 } };
        // Made from the same setting and seed as the parameters above; change them together, or
        // the check no longer belongs to the map being started.
        spec.mapCheck = GeneratedMapCheck(kYard, kSeed, 0);
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        // A failed ASSERT leaves only this method, and the calling test carries on.
        ASSERT_TRUE(battle->IsRunning());
        client->units[0] = MakeCounted<::Unit>(kOwnId, kActor);
        // The vest sits in slot 0 and the rifle in slot 1; the ids must be those of items in the
        // container made below. The medkit is carried without being equipped.
        client->units[0]->equipSlots = { kVest, kRifle, 0 };
        client->unitContainers[0] = MakeHeld(kActor, actorCapacity,
            { { kRifle, kRifleProto, 1 }, { kVest, kVestProto, 1 }, { kMedkit, kMedkitProto, 1 } });
        client->units[1] = MakeCounted<::Unit>(kOwnId, kMate);
        client->units[1]->equipSlots = { 0, kMateRifle, 0 };
        client->unitContainers[1] = MakeHeld(kMate, 6, { { kMateRifle, kRifleProto, 1 } });
        auto bag = MakeCounted<MapItem>(CellPoint(2, 2), MakeMapObject("bag", 2, { { 0, 0, { { 0 } } } }));
        bag->id = kBag;
        bag->SetState(0, 0);
        battle->visualMap->GetMap()->AddItem(bag, 0);
        // The screen change takes some frames, so this waits until the game screen is on top
        // before a 517 may be sent.
        ASSERT_TRUE(RunUntil([] { return TopName() == ScreenNames[kGameScreen]; }));
    }

    // The peer's 517 for the actor and the other unit or the bag; the screen on top afterwards.
    IntrusivePtr<ChangeStuffScreen> Open(int64_t otherId, const GameContainer& container)
    {
        // Copied before sending, because the caller may pass one of the client's own containers,
        // which later moves can change.
        sent517 = MakeCounted<GameContainer>(container);
        IntrusivePtr<ChangeStuffScreen> open = Top();
        // A 517 may refill a screen that is already open, so waiting for the screen alone would
        // end too early. The wait below looks for a container other than this one; on a first
        // opening this is null.
        const IntrusivePtr<GameContainer> shown = open ? open->GetContainer() : nullptr;
        EXPECT_TRUE(peer.Send(Message(517, Concat({ Le64Bytes(kActor), Le64Bytes(otherId), ContainerBytes(container) }))));
        EXPECT_TRUE(RunUntil([&shown] { return Top() && Top()->GetContainer() != shown; }));
        // Another 200 ms for the screen to settle before the tests read positions from it.
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        return Top();
    }

    // Null when another kind of screen, or none, is on top.
    static IntrusivePtr<ChangeStuffScreen> Top()
    {
        return IntrusivePtr<ChangeStuffScreen>(dynamic_cast<ChangeStuffScreen*>(ScreenManager::Instance()->Top().Get()));
    }

    // Two stacks of ten. With the default capacity two places stay free; with 2 the bag is full
    // from the start.
    IntrusivePtr<ChangeStuffScreen> OpenBag(int16_t capacity = 4)
    {
        return Open(kBag, *MakeHeld(kBag, capacity, { { kAmmoA, kAmmoProto, 10 }, { kAmmoB, kAmmoProto, 10 } }));
    }

    // Lowest byte first: 7001 is 0x1B59 and becomes 59 1B followed by six zero bytes. The cast to
    // unsigned keeps the bit pattern of a negative id.
    static Bytes Le64Bytes(int64_t value)
    {
        Bytes bytes;
        for (size_t i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
        return bytes;
    }

    static std::string TopName()
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return top ? top->name : std::string();
    }

    // One step of the program: time moves by 20 ms, then the tasks run with the cursor where
    // MoveTo left it.
    void Frame()
    {
        Advance(kFrameMs);
        RunTasksAt(graph->GetEngine(), m_mouseX, m_mouseY);
    }

    // The limit is in clock time, so the default allows 500 frames. The condition is tested before
    // each frame and once more after the last, so one that already holds costs no frame.
    bool RunUntil(const std::function<bool()>& check, int64_t limitMs = 10000)
    {
        for (int64_t passed = 0; passed < limitMs; passed += kFrameMs) {
            if (check())
                return true;
            Frame();
        }
        return check();
    }

    // Scene positions count from the middle of the window and mouse positions from its corner:
    // (-100, 50) becomes pixel (300, 350). The frame lets the GUI notice the cursor before a
    // button goes down.
    void MoveTo(const Vector3& at)
    {
        m_mouseX = static_cast<int>(std::lround(at.x)) + kWidth / 2;
        m_mouseY = static_cast<int>(std::lround(at.y)) + kHeight / 2;
        Frame();
    }

    // The cell number equals the item's position in the container. Cells past the capacity exist
    // too, as the tests click cell 3 of a bag for two.
    static Vector3 CellAt(const ChangeStuffScreen& screen, int32_t side, int32_t cell)
    {
        return screen.GetGrid(side)->GetCells()[static_cast<size_t>(cell)]->GetWorldPosition();
    }

    // The event only takes effect in the frame that follows, at the current cursor position.
    void Press(int button = kLeftButton)
    {
        engine_events::PressButton(button);
        Frame();
    }

    void Release(int button = kLeftButton)
    {
        engine_events::ReleaseButton(button);
        Frame();
    }

    // The mouse over the cell, the button pressed and released there.
    void ClickCell(const ChangeStuffScreen& screen, int32_t side, int32_t cell, int button = kLeftButton)
    {
        // With nothing on the cursor, a left press and release in place pick the item up and leave
        // it there. With an item on the cursor, the press already drops it.
        MoveTo(CellAt(screen, side, cell));
        Press(button);
        Release(button);
    }

    // The button must exist, and its world position must be a point that reacts to a click.
    void ClickButton(const ChangeStuffScreen& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> button = screen.GetComponent(name);
        ASSERT_TRUE(button) << name;
        MoveTo(button->GetWorldPosition());
        Press();
        Release();
    }

    // Closes the screen by its OK button; the body of the 516 that reached the peer, empty without one.
    Bytes CloseAndTake516(IntrusivePtr<ChangeStuffScreen>& screen)
    {
        ClickButton(*screen, "okbutton");
        // Lets go of the caller's reference through the parameter. The screen cannot be used after
        // this call, so the tests copy its containers first.
        screen = nullptr;
        EXPECT_TRUE(RunUntil([] { return !ScreenManager::Instance()->FindByName(ScreenNames[kChangeStuffScreen]); }));
        Application::Instance()->GetTaskManager()->Update();
        for (int tries = 0; tries < 50; ++tries) {
            // Client and peer take turns: the socket is polled without waiting, then the peer
            // reads what arrived. If no 516 is there yet, a frame runs and both try again, up to
            // 50 times.
            client->GetSocket()->Poll(0);
            peer.Pump();
            for (const IntrusivePtr<DataGram>& message : peer.GetMessages()) {
                // The payload starts with the message's type.
                if (message->type == 516) {
                    const Bytes payload = Payload(message);
                    // Drops the two bytes of the message type, so that the body starts with the
                    // actor's id.
                    return Bytes(payload.begin() + 2, payload.end());
                }
            }
            Frame();
        }
        return {};
    }

    // The 516 the peer expects: the actor's id and the two containers as arranged.
    static Bytes Expected516(const GameContainer& left, const GameContainer& right)
    {
        // The left container comes first. The order of items counts as well, since the bytes are
        // compared.
        return Concat({ Le64Bytes(kActor), ContainerBytes(left), ContainerBytes(right) });
    }

    // What a real server checks: the 516 holds the items of the actor's container and the 517's, nothing else.
    void ExpectNothingInvented(const Bytes& body, const GameContainer& actorBefore)
    {
        IntrusivePtr<MemoryFile> stream = Stream(body);
        // Skips the actor's id of eight bytes. The two containers follow without a gap and must be
        // read in this order.
        stream->Seek(8, BaseFile::kSeekBegin);
        GameContainer left(0, 0);
        GameContainer right(0, 0);
        ASSERT_TRUE(left.Read(*stream));
        ASSERT_TRUE(right.Read(*stream));
        // Items may have changed sides, but the total for each id has to be the same as before.
        EXPECT_EQ(Holdings(left, right), Holdings(actorBefore, *sent517));
        // The owners stay with their sides, however many items moved between them.
        EXPECT_EQ(left.ownerId, kActor);
        EXPECT_EQ(right.ownerId, sent517->ownerId);
    }

    SceneGraph* graph { nullptr };
    BattleController* battle { BattleController::Instance() };
    std::vector<std::string> callouts;
    // A copy of the container of the last 517.
    IntrusivePtr<GameContainer> sent517;

private:
    // Kept between frames, so that a press or release lands where the cursor was last moved.
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

TEST_F(ChangeStuffScreenTest, AClickPicksUpAndAPressOnAnotherCellDropsTheItemThere)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // Taken before the first move, because the screen rearranges the client's own container.
    const GameContainer before(*client->unitContainers[0]);
    EXPECT_EQ(screen->GetGrid(0)->GetItemCount(), 3);
    EXPECT_EQ(screen->GetGrid(1)->GetItemCount(), 2);

    ClickCell(*screen, 0, 0);
    ASSERT_TRUE(screen->GetDragItem());
    EXPECT_EQ(screen->GetDragItem()->id, kRifle);
    EXPECT_TRUE(screen->GetDragIcon());
    // An item on the cursor has left its grid, hence two instead of three.
    EXPECT_EQ(screen->GetGrid(0)->GetItemCount(), 2);
    // The icon follows the cursor.
    MoveTo(CellAt(*screen, 1, 3));
    const Vector3 cursor = CellAt(*screen, 1, 3);
    // The cursor stands on whole pixels while the cell may lie between them, so a difference of up
    // to one is allowed.
    EXPECT_NEAR(screen->GetDragIcon()->GetPosition().x, cursor.x, 1.0f);
    EXPECT_NEAR(screen->GetDragIcon()->GetPosition().y, cursor.y, 1.0f);

    // The press alone drops the item; the release afterwards has nothing left to do.
    Press();
    EXPECT_FALSE(screen->GetDragItem());
    EXPECT_FALSE(screen->GetDragIcon());
    Release();
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kVest, kMedkit }));
    // Cell 3 lies beyond the last item, and a container has no gaps, so the rifle lands at
    // position 2.
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA, kAmmoB, kRifle }));
    EXPECT_EQ(screen->GetGrid(1)->GetItemCount(), 3);

    const GameContainer left(*screen->GetSideContainer(0));
    const GameContainer right(*screen->GetSideContainer(1));
    const Bytes body = CloseAndTake516(screen);
    EXPECT_EQ(body, Expected516(left, right));
    ExpectNothingInvented(body, before);
}

// Unlike a click, moving away with the button held makes the release drop the item. The rifle goes
// from position 0 to 2 and the other two move up.
TEST_F(ChangeStuffScreenTest, DraggingWithinAGridReordersItsContainer)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
    ASSERT_TRUE(screen && screen->IsLoaded());
    MoveTo(CellAt(*screen, 0, 0));
    Press();
    MoveTo(CellAt(*screen, 0, 2));
    Release();
    EXPECT_FALSE(screen->GetDragItem());
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kVest, kMedkit, kRifle }));
    // The new order is in the client's container at once, without closing the screen.
    EXPECT_EQ(ContainerIds(client->unitContainers[0]), (std::vector<int64_t> { kVest, kMedkit, kRifle }));
}

TEST_F(ChangeStuffScreenTest, OntoAFullContainerTheItemSwapsOrStaysOnTheCursor)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag(2);
    ASSERT_TRUE(screen && screen->IsLoaded());
    const GameContainer before(*client->unitContainers[0]);
    ClickCell(*screen, 0, 2);
    ASSERT_TRUE(screen->GetDragItem());
    // An empty cell of the full bag: nothing moves, the drag goes on.
    ClickCell(*screen, 1, 3);
    ASSERT_TRUE(screen->GetDragItem());
    EXPECT_EQ(screen->GetDragItem()->id, kMedkit);
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA, kAmmoB }));
    ClickCell(*screen, 1, 1);
    EXPECT_FALSE(screen->GetDragItem());
    // The swap puts the second ammunition stack at position 2, where the medkit came from, so
    // neither container changes its number of items.
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kRifle, kVest, kAmmoB }));
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA, kMedkit }));

    const GameContainer left(*screen->GetSideContainer(0));
    const GameContainer right(*screen->GetSideContainer(1));
    const Bytes body = CloseAndTake516(screen);
    EXPECT_EQ(body, Expected516(left, right));
    ExpectNothingInvented(body, before);
}

// A right click means two things: with an item on the cursor it only puts that item back,
// otherwise it moves the item under the cursor to the other side.
TEST_F(ChangeStuffScreenTest, RightClicksMoveOneItemButOnlyCancelADrag)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
    ASSERT_TRUE(screen && screen->IsLoaded());
    // Past the last item: nothing.
    ClickCell(*screen, 1, 4, kRightButton);
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA, kAmmoB }));
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kRifle, kVest, kMedkit }));

    // While dragging: the item goes back, nothing moves.
    ClickCell(*screen, 1, 0);
    ASSERT_TRUE(screen->GetDragItem());
    ClickCell(*screen, 1, 1, kRightButton);
    EXPECT_FALSE(screen->GetDragItem());
    EXPECT_FALSE(screen->GetDragIcon());
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA, kAmmoB }));
    EXPECT_EQ(screen->GetGrid(1)->GetItemCount(), 2);

    // Without a drag: the item goes to the other side at the same position.
    ClickCell(*screen, 1, 1, kRightButton);
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoA }));
    // The stack was at position 1 on the right and is inserted at position 1 on the left, ahead of
    // the vest.
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kRifle, kAmmoB, kVest, kMedkit }));
}

TEST_F(ChangeStuffScreenTest, MoveAllStopsWhenTheOtherSideIsFullAndNeverDoublesADraggedItem)
{
    // With a capacity of 4 the actor has one free place beside its three items, so only one of the
    // two stacks can move over.
    StartBattle(1, 4);
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
    ASSERT_TRUE(screen && screen->IsLoaded());
    const GameContainer before(*client->unitContainers[0]);
    // The bag's first stack is on the cursor when everything moves over: it moves as one item.
    ClickCell(*screen, 1, 0);
    ASSERT_TRUE(screen->GetDragItem());
    ClickButton(*screen, "moveleft");
    EXPECT_FALSE(screen->GetDragItem());
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kRifle, kVest, kMedkit, kAmmoA }));
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoB }));
    // Cell 1 was emptied by the move, so the click must pick up nothing; an item here would be a
    // second copy of a stack.
    ClickCell(*screen, 1, 1);
    EXPECT_FALSE(screen->GetDragItem());

    ClickButton(*screen, "moveright");
    // The bag holds one stack and has three free places. The rifle, vest and medkit fill them in
    // order, and the ammunition at the end stays behind.
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(0)), (std::vector<int64_t> { kAmmoA }));
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kAmmoB, kRifle, kVest, kMedkit }));
    const GameContainer left(*screen->GetSideContainer(0));
    const GameContainer right(*screen->GetSideContainer(1));
    const Bytes body = CloseAndTake516(screen);
    EXPECT_EQ(body, Expected516(left, right));
    ExpectNothingInvented(body, before);
}

// A server may send items without an id or two under one id: each move takes the very item clicked.
TEST_F(ChangeStuffScreenTest, ItemsWithoutAnIdOrSharingOneMoveAsThemselves)
{
    StartBattle(1, 8);
    IntrusivePtr<ChangeStuffScreen> screen = Open(kBag,
        *MakeHeld(kBag, 6,
            { { 0, kAmmoProto, 3 }, { 0, kAmmoProto, 4 }, { kAmmoA, kAmmoProto, 5 }, { kAmmoA, kAmmoProto, 6 } }));
    ASSERT_TRUE(screen && screen->IsLoaded());
    const GameContainer before(*client->unitContainers[0]);
    // The counts tell the items apart where ids cannot: 3, 4, 5 and 6 are all different. A null
    // container gives an empty list.
    const auto counts = [](const IntrusivePtr<GameContainer>& container) {
        std::vector<int16_t> held;
        for (int32_t i = 0; container && i < container->GetCount(); ++i)
            held.push_back(container->GetAt(i)->count);
        return held;
    };

    ClickCell(*screen, 1, 3, kRightButton);
    EXPECT_EQ(counts(screen->GetSideContainer(1)), (std::vector<int16_t> { 3, 4, 5 }));
    // The clicked stack of 6 arrives, not the stack of 5 with the same id that comes before it.
    EXPECT_EQ(counts(screen->GetSideContainer(0)), (std::vector<int16_t> { 1, 1, 1, 6 }));
    ClickCell(*screen, 1, 1);
    ASSERT_TRUE(screen->GetDragItem());
    ClickCell(*screen, 0, 0);
    EXPECT_EQ(counts(screen->GetSideContainer(1)), (std::vector<int16_t> { 3, 5 }));
    // The left side has room, so dropping on an occupied cell inserts the item there and pushes
    // the others back. Only a full container swaps.
    EXPECT_EQ(counts(screen->GetSideContainer(0)), (std::vector<int16_t> { 4, 1, 1, 1, 6 }));

    ClickButton(*screen, "moveleft");
    EXPECT_EQ(counts(screen->GetSideContainer(1)), (std::vector<int16_t> {}));
    // The rest is added at the end in its old order, giving seven items in a container for eight.
    EXPECT_EQ(counts(screen->GetSideContainer(0)), (std::vector<int16_t> { 4, 1, 1, 1, 6, 3, 5 }));
    const Bytes body = CloseAndTake516(screen);
    ExpectNothingInvented(body, before);
}

TEST_F(ChangeStuffScreenTest, WeightLimitsCountsAndTheFullColour)
{
    StartBattle();
    // This value is the unit's weight limit and appears after the slash, here as 40.
    battle->unitManager->FindUnit(kActor)->bonus.stats[0] = 40;
    IntrusivePtr<GameUnit> mate = battle->unitManager->FindUnit(kMate);
    const int32_t rifleWeight = client->unitContainers[1]->GetWeight();
    // One above what the mate carries already, so the rifle alone stays within the limit and
    // adding the vest goes past it.
    mate->bonus.stats[0] = static_cast<float>(rifleWeight + 1);

    // A map container never shows a limit, whatever the acting unit carries.
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag(2);
    ASSERT_TRUE(screen && screen->IsLoaded());
    // These components are fetched once and still used after the second 517, which works because
    // that message refills the same screen.
    IntrusivePtr<GUIComponent> rightWeight = screen->GetComponent("rightweightvalue");
    IntrusivePtr<GUIComponent> rightCount = screen->GetComponent("rightcountvalue");
    // Zero stands for no limit, and the caption then shows the weight without a slash.
    EXPECT_EQ(screen->GetMaxWeight(1), 0);
    EXPECT_EQ(rightWeight->GetCaption(), std::to_string(screen->GetSideContainer(1)->GetWeight()));
    EXPECT_EQ(screen->GetComponent("leftweightvalue")->GetCaption(),
        std::to_string(client->unitContainers[0]->GetWeight()) + "/40");
    EXPECT_EQ(rightCount->GetCaption(), "2/2");
    // Only a full side takes this colour: the bag has 2 of 2, the actor 3 of 6.
    EXPECT_EQ(rightCount->GetCaptionStyle().color, ChangeStuffScreen::kFullCountColor);
    EXPECT_EQ(screen->GetComponent("leftcountvalue")->GetCaptionStyle().color, ChangeStuffScreen::kCaptionColor);
    EXPECT_TRUE(screen->GetRightNode());

    // A mate's side: its weight, a slash and its limit, and the mark once it carries too much.
    screen = Open(kMate, *client->unitContainers[1]);
    ASSERT_TRUE(screen);
    // The node on the right belongs to a map object such as the bag; a team mate has none.
    EXPECT_FALSE(screen->GetRightNode());
    IntrusivePtr<GUIComponent> mark = screen->GetComponent("rightoverweight");
    EXPECT_EQ(rightWeight->GetCaption(), std::to_string(rifleWeight) + "/" + std::to_string(rifleWeight + 1));
    EXPECT_FALSE(mark->IsOwnVisible());
    // Moves the vest to position 1 on the mate's side, which is why the same cell number on side 1
    // brings it back below.
    ClickCell(*screen, 0, 1, kRightButton);
    EXPECT_TRUE(mark->IsOwnVisible());
    EXPECT_EQ(rightWeight->GetLastEvent(), "highlight");
    EXPECT_EQ(rightWeight->GetHint(), LanguageResources::Instance()->GetText("hint.overweighthint"));
    ClickCell(*screen, 1, 1, kRightButton);
    EXPECT_FALSE(mark->IsOwnVisible());
    EXPECT_EQ(rightWeight->GetLastEvent(), "unhighlight");
    EXPECT_EQ(rightWeight->GetHint(), "");
}

TEST_F(ChangeStuffScreenTest, TheContainerHelpShowsOnlyForNewPlayersOrTheTutorialKind)
{
    // Each condition is tried by itself: an experienced player in kind 1 gets no help, a new one
    // does, and in kind 0 experience makes no difference.
    const struct {
        int32_t gametype;
        int32_t experience;
        bool help;
    } cases[] = { { 1, 8000, false }, { 1, 0, true }, { 0, 8000, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "game kind " << c.gametype << ", experience " << c.experience);
        callouts.clear();
        client->ownPlayer->counters[Player::kCounterExperience] = c.experience;
        StartBattle(c.gametype);
        IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
        ASSERT_TRUE(screen && screen->IsLoaded());
        // The actor has three free places, so both stacks fit and the bag becomes empty, which
        // calls for the second callout.
        ClickButton(*screen, "moveleft");
        EXPECT_EQ(screen->GetSideContainer(1)->GetCount(), 0);
        // Later refreshes of the empty container show nothing more.
        ClickButton(*screen, "sortbuttonright");
        // Puts one item into the bag and takes it out again, so that the bag becomes empty a
        // second time.
        ClickCell(*screen, 0, 0, kRightButton);
        ClickCell(*screen, 1, 0, kRightButton);
        const std::vector<std::string> expected = c.help
            ? std::vector<std::string> { "Drag the items you want into your unit's bag on the left, or right-click them.@0",
                  "The container is empty. Press OK to close it.@2" }
            : std::vector<std::string> {};
        EXPECT_EQ(callouts, expected);
        EXPECT_FALSE(ContainerHelpPending);
        CloseAndTake516(screen);
        // The next case starts another battle on the same controller, so the battle and its
        // screens have to be gone first.
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }
}

TEST_F(ChangeStuffScreenTest, ClosingUntouchedSendsBothContainersAndA517WhileOpenRefillsTheSameScreen)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = OpenBag();
    ASSERT_TRUE(screen && screen->IsLoaded());
    const GameContainer before(*client->unitContainers[0]);
    IntrusivePtr<ChangeStuffScreen> again = Open(kMate, *client->unitContainers[1]);
    EXPECT_EQ(again, screen);
    // The slot is the mate's index among the client's units.
    EXPECT_EQ(screen->GetOtherSlot(), 1);
    EXPECT_EQ(ContainerIds(screen->GetSideContainer(1)), (std::vector<int64_t> { kMateRifle }));
    // CloseAndTake516 releases only the reference passed to it, so this second one has to be
    // dropped here.
    again = nullptr;

    const Bytes body = CloseAndTake516(screen);
    // The reply pairs the actor's container with the one from the latest 517. The bag shown before
    // it does not appear.
    EXPECT_EQ(body, Expected516(before, *sent517));
    ExpectNothingInvented(body, before);
    // Once the 516 is out, the battle takes no further actions for now.
    EXPECT_TRUE(battle->AreActionsLocked());
}

// Units whose looks the server sent empty stand in the battle in the defaults of their owner's gender; the screen
// draws them so too, the acting unit on the left and the mate on the right.
TEST_F(ChangeStuffScreenTest, AUnitSentWithoutALookIsDrawnAsTheBattleDrawsIt)
{
    StartBattle();
    IntrusivePtr<ChangeStuffScreen> screen = Open(kMate, *client->unitContainers[1]);
    ASSERT_TRUE(screen && screen->IsLoaded());
    Frame();
    for (const auto& [side, unitId] : { std::pair<int32_t, int64_t> { 0, kActor }, { 1, kMate } }) {
        SCOPED_TRACE(side);
        const IntrusivePtr<GameUnit> fighter = battle->unitManager->FindUnit(unitId);
        ASSERT_TRUE(fighter);
        // The test depends on this: the unit itself has no look, so what GetLook() returns must be
        // the defaults.
        ASSERT_TRUE(fighter->unit->face.IsEmpty());
        const UnitFaceSet drawn = fighter->GetLook();
        ASSERT_FALSE(drawn.IsEmpty());
        const IntrusivePtr<UnitFaceManager> face = screen->GetFace(side);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->GetFaces().baseIds, drawn.baseIds);
        EXPECT_EQ(face->IsMale(), fighter->lookFlag != 0);
        // The portrait shows the figure: textured quads under its face node.
        const IntrusivePtr<SceneNode> node = screen->GetFaceNode(side);
        ASSERT_TRUE(node);
        int32_t drawnQuads = 0;
        // Walks the whole tree below the face node. A node without a texture is not counted, but
        // its children are still visited. The function calls itself, so it needs a named
        // std::function.
        std::function<void(const SceneNode&)> count = [&](const SceneNode& at) {
            if (at.IsVisible() && at.GetTexture())
                ++drawnQuads;
            const IntrusivePtr<HierarchyNode::Attachment> children = at.GetChildren();
            if (!children)
                return;
            for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
                if (const auto* scene = dynamic_cast<const SceneNode*>(child.Get()))
                    count(*scene);
            }
        };
        count(*node);
        EXPECT_GT(drawnQuads, 0);
    }
}

}
