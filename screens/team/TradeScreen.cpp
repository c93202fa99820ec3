/*
 * Runs the window in which two players swap items. The own items are a working copy, and items
 * move between it and the own offer by pick and drop, right click or move-all; each such change
 * goes through OnOfferChanged, which restarts a lock and sends the whole offer.
 * ShowPartnerProposal brings in the other side's offer. SetTradeState decides what can be edited,
 * and UpdateTradeButton lets the player confirm only with room on both sides, something offered
 * and the lock run out, which UpdateLock counts down from ProcessInput. Containers hold the truth
 * and RefreshContainer rebuilds the grids from them.
 */
#include "screens/team/TradeScreen.h"

#include "battle/control/BattleController.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserSettings.h"
#include "client/messages/TradeRequests.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "gui/TransitionScreen.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/StuffHint.h"
#include "rules/AbilityStorage.h"
#include "screens/DescriptionHint.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <memory>
#include <string_view>

namespace {

constexpr int32_t kStorageSizeAbility = 2;
constexpr int32_t kOwnItemColumns = 2;
constexpr int32_t kOwnItemRows = 8;
constexpr int32_t kOfferColumns = 1;
constexpr int32_t kOfferRows = 5;
constexpr float kCellWidth = 130;
constexpr float kCellHeight = 65;
constexpr float kGridY = -5;
constexpr float kGridZ = -10;
constexpr uint8_t kDragIconFlags = 0;
constexpr int64_t kHalfSecondMs = 500;
constexpr int64_t kSecondMs = 1000;
constexpr const char* kWaitingKey = "Screen.Trade.WaitingOpponent";
constexpr const char* kOwnTooSmallKey = "Screen.Trade.MsgErrOwnContainerSmall";
constexpr const char* kPartnerTooSmallKey = "Screen.Trade.MsgErrPartnerContainerSmall";
constexpr const char* kProposalKey = "Screen.Trade.OpponentPropose";
constexpr const char* kTradeDescriptionKey = "hintpopup.trade";
constexpr const char* kCommonChannel = "";
// The text of "info" by trade state; no operation enters state 1.
constexpr std::array<const char*, TradeScreen::kStateCount> kStateKeys = { "Screen.Trade.PutYourStuff",
    "Screen.Trade.WaitingOpponent", "Screen.Trade.WaitingOpponentAgree", "Screen.Trade.MakeDealQuery" };
constexpr size_t kTradeDescriptionFlag = 2;
// The flag is a position in UserSettings::DescriptionKeys, so reordering that table stops the
// build instead of silently marking another screen's description as shown.
static_assert(std::string_view(UserSettings::DescriptionKeys[kTradeDescriptionFlag]) == "screen_description_trade");

const Player* TradeOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

int16_t OfferCapacity()
{
    const Player* player = TradeOwnPlayer();
    const AbilityStorage none;
    const AbilityStorage& abilities = player && player->abilities ? *player->abilities : none;
    return static_cast<int16_t>(abilities.GetValue(kStorageSizeAbility));
}

int32_t TradeTagOf(const IntrusivePtr<GUIComponent>& component)
{
    return component ? static_cast<int32_t>(component->GetTag()) : -1;
}

void SetTradeCaption(const IntrusivePtr<GUIComponent>& component, const std::string& caption)
{
    if (component)
        component->SetCaption(caption);
}

void ShowTradePart(const IntrusivePtr<GUIComponent>& component, bool shown)
{
    if (component)
        component->SetVisible(shown);
}

void RemoveDragNode(IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    if (HierarchyNode* parent = node->GetParent())
        parent->Detach(node, true);
    KillNode(node);
}

const char* RoomKey(int32_t result)
{
    switch (result) {
    case TradeScreen::kRoomUnknown: return kWaitingKey;
    case TradeScreen::kRoomOwnTooSmall: return kOwnTooSmallKey;
    case TradeScreen::kRoomPartnerTooSmall: return kPartnerTooSmallKey;
    default: return nullptr;
    }
}

}

TradeScreen::TradeScreen(const std::string& partner)
    : m_partnerNick(partner)
{
    name = ScreenNames[kTradeScreen];
    if (const Player* player = TradeOwnPlayer())
        m_playerLevel = player->level;
    const int16_t capacity = OfferCapacity();
    // Containers exist before the layout loads, because the checksum and the offer code
    // dereference them unchecked, also when Load fails and the constructor returns early. All
    // three start with the player's capacity; SetOwnContainer and ShowPartnerProposal put others
    // in place.
    for (IntrusivePtr<GameContainer>& container : m_containers)
        container = MakeCounted<GameContainer>(0, capacity);
    if (!Load(kLayoutPath))
        return;
    // The order matters: BindChat needs the widgets from TakeComponents, and RefreshContainer
    // needs the grids from BuildGrids and the count label set just before it.
    TakeComponents();
    BuildGrids();
    BindChat();
    for (size_t index = 0; index < kContainers; ++index) {
        const std::string number = std::to_string(index + 1);
        m_countLabels[index] = GetComponent("countvalue" + number);
        SetHandler("sortbutton" + number, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { SortContainer(TradeTagOf(button)); });
        RefreshContainer(static_cast<int32_t>(index));
    }
    SetOwnContainer(GameClient::Instance()->storage);
    SetTradeState(kStateOpen);
}

TradeScreen::~TradeScreen()
{
    // The drag icon is registered with the scene graph directly, so it is taken out by hand or it
    // could stay on the cursor after the screen has gone.
    RemoveDragNode(m_dragIcon);
    UnbindChat();
}

void TradeScreen::TakeComponents()
{
    SetHandler("okbutton", GUIComponent::kClick,
        [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { SendTradeCancel(); });
    SetHandler("moveleft", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { MoveAll(TradeTagOf(button)); });
    SetHandler("dropbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { AskDrop(); });
    SetHandler("tradebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnTradeClicked(); });
    // Both answers share a handler that tells them apart by the button's tag, so the layout must
    // give the agreeing one a tag above 0.
    for (const char* answer : { "agreebutton", "disagreebutton" }) {
        SetHandler(answer, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnAnswerClicked(button); });
    }
    SetHandler("saybutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSayClicked(); });
    m_info = GetComponent("info");
    m_errorInfo = GetComponent("errorinfo");
    m_tradeButton = GetComponent("tradebutton");
    m_delay = m_tradeButton ? m_tradeButton->FindChild("delay", true) : nullptr;
    if (!m_delay)
        LogLine(LogLevelWarning) << "TradeScreen: no delay label below the trade button";
    m_agreeButton = GetComponent("agreebutton");
    m_disagreeButton = GetComponent("disagreebutton");
    m_dropButton = GetComponent("dropbutton");
    m_moveLeft = GetComponent("moveleft");
    m_sayButton = GetComponent("saybutton");
    m_opponentPropose = GetComponent("opponentpropose");
    m_chatTabs = GetObject<GUITab>("chattab");
    m_messageList = GetObject<GUIEditBox>("messagelist");
    m_inputBox = GetObject<GUIEditBox>("inputbox");
    if (m_dropButton)
        m_dropButton->SetEnabled(false);
}

void TradeScreen::BuildGrids()
{
    for (size_t index = 0; index < kContainers; ++index) {
        IntrusivePtr<GUIComponent>& frame = m_frames[index];
        frame = GetComponent("frame" + std::to_string(index + 1));
        // A layout without this frame leaves the grid null; the container still works, and the
        // other methods test the grid before use.
        if (!frame)
            continue;
        const bool own = index == kOwnItems;
        auto grid = MakeCounted<GUIGrid>(*frame, own ? kOwnItemColumns : kOfferColumns,
            own ? kOwnItemRows : kOfferRows, kCellWidth, kCellHeight);
        grid->SetScreen(this);
        grid->SetUserData(static_cast<int64_t>(index));
        if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
            root->SetPosition(0, kGridY, kGridZ);
        m_grids[index] = grid;
        // The grid carries its container index, which the handlers read back through `at`. A grid
        // that is not editable gets no handlers here, so its cells start no move.
        if (!IsEditable(static_cast<int32_t>(index)))
            continue;
        auto at = [](const IntrusivePtr<GUIGrid>& g) { return static_cast<int32_t>(g->GetUserData()); };
        grid->SetHandler(GUIComponent::kLeftPressed,
            [this, at](const IntrusivePtr<GUIGrid>& g, int32_t position) { OnGridPressed(at(g), position); });
        grid->SetHandler(GUIComponent::kLeftReleased,
            [this, at](const IntrusivePtr<GUIGrid>& g, int32_t position) { OnGridReleased(at(g), position); });
        grid->SetHandler(GUIComponent::kRightClick,
            [this, at](const IntrusivePtr<GUIGrid>& g, int32_t position) { QuickMove(at(g), position); });
    }
}

const IntrusivePtr<GameContainer>& TradeScreen::GetContainer(int32_t index) const
{
    static const IntrusivePtr<GameContainer> none;
    return index >= 0 && index < static_cast<int32_t>(kContainers) ? m_containers[static_cast<size_t>(index)] : none;
}

const IntrusivePtr<GUIGrid>& TradeScreen::GetGrid(int32_t index) const
{
    static const IntrusivePtr<GUIGrid> none;
    return index >= 0 && index < static_cast<int32_t>(kContainers) ? m_grids[static_cast<size_t>(index)] : none;
}

void TradeScreen::BindChat()
{
    MessageManager& chat = GameClient::Instance()->messages;
    if (m_chatTabs)
        m_chatTabs->SetWidth(static_cast<float>(ScreenWidth) - kChatTabsMargin);
    // The widgets are bound before the name check, so the chat still shows here when no private
    // channel can be opened for the partner.
    chat.BindGui(m_chatTabs, m_messageList, m_inputBox);
    chat.HideChannels(kCommonChannel);
    chat.RebuildTabs();
    // Another player's nick that spells a channel code must not open that shared channel here.
    if (ChannelCodeOf(m_partnerNick) != kChannelPrivate) {
        LogLine(LogLevelWarning) << "TradeScreen: no private chat for the partner's name";
        return;
    }
    m_partnerChannel = chat.FindChannel(m_partnerNick);
    if (!m_partnerChannel)
        m_partnerChannel = chat.CreateChannel(m_partnerNick, false, false);
    if (!m_partnerChannel)
        return;
    chat.SetActiveChannel(m_partnerChannel);
    m_partnerChannel->isPrivate = false;
    m_partnerChannel->CreateTab(true);
    // Marked after its tab is made, which shows the channel: the lobby's rebuild of its strip leaves it out.
    m_partnerChannel->hidden = true;
    if (m_chatTabs)
        m_chatTabs->Rebuild();
}

void TradeScreen::UnbindChat()
{
    // A trade left on the stack at exit may go after the client.
    if (!m_messageList || !Singleton<GameClient>::Exists())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    // Another screen may have bound its own widgets meanwhile; clearing the binding then would cut
    // off its chat.
    if (chat.GetView() == m_messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

void TradeScreen::Execute()
{
    // A line's delivery may take the trade off the stack.
    IntrusivePtr<TradeScreen> self(this);
    GUIScreen::Execute();
    GameClient::Instance()->messages.Update();
}

void TradeScreen::SetTradeState(int32_t state)
{
    // The state indexes kStateKeys below, so a value outside the table is refused and the current
    // state stays.
    if (state < 0 || state >= kStateCount) {
        LogLine(LogLevelWarning) << "TradeScreen: no trade state " << state;
        return;
    }
    m_tradeState = state;
    const bool dealing = state == kStateOwnConfirmed || state == kStatePartnerConfirmed;
    if (dealing) {
        // From a confirmation on the offers must stay fixed: a held item goes back to its grid and
        // popups such as the drop question are removed, so a late answer cannot change the offer.
        CancelHold();
        RemoveScreensAbove();
    }
    const bool editing = state == kStateOpen;
    for (int32_t index : { kOwnItems, kOwnOffer }) {
        if (const IntrusivePtr<GUIComponent>& frame = m_frames[static_cast<size_t>(index)])
            frame->SetEnabled(editing);
        if (const IntrusivePtr<GUIGrid>& grid = m_grids[static_cast<size_t>(index)])
            grid->SetRootEnabled(editing);
    }
    if (dealing)
        PlaySound(kDealSound);
    ShowTradePart(m_tradeButton, editing);
    ShowTradePart(m_agreeButton, state == kStatePartnerConfirmed);
    ShowTradePart(m_disagreeButton, dealing);
    SetTradeCaption(m_info, Text(kStateKeys[static_cast<size_t>(state)]));
    UpdateTradeButton();
}

// Popups above the trade go. Only while the trade is on the stack: during its transition it is not, and the
// search for it would empty the whole stack.
void TradeScreen::RemoveScreensAbove()
{
    ScreenManager* screens = ScreenManager::Instance();
    if (!screens->Contains(this))
        return;
    // Stops at the first screen with this name, or when Remove refuses, since the same top would
    // otherwise be tried forever.
    for (IntrusivePtr<Screen> top = screens->Top(); top && top->name != name; top = screens->Top()) {
        if (!screens->Remove(top))
            break;
    }
}

int64_t TradeScreen::GetDealChecksum() const
{
    return GetOfferChecksum(*m_containers[kOwnOffer], *m_containers[kPartnerOffer]);
}

void TradeScreen::OnTradeClicked()
{
    // The state goes first because it shuts both own grids and ends a hold; the checksum is then
    // taken over offers the player can no longer edit.
    SetTradeState(kStateOwnConfirmed);
    SendTradeState(GetDealChecksum());
}

void TradeScreen::OnAnswerClicked(const IntrusivePtr<GUIComponent>& button)
{
    SendTradeAnswer(TradeTagOf(button) > 0, GetDealChecksum());
}

void TradeScreen::OnSayClicked()
{
    if (m_inputBox && SendTypedChat(m_inputBox->GetText()))
        m_inputBox->SetText("");
}

void TradeScreen::SetOwnContainer(const IntrusivePtr<GameContainer>& container)
{
    CancelHold();
    // The copy lets items leave for the offer without touching the container passed in. The offer
    // is emptied because items in it may be listed in the new container too and would then appear
    // twice.
    if (container)
        m_containers[kOwnItems] = MakeCounted<GameContainer>(*container);
    m_containers[kOwnOffer]->Clear();
    RefreshContainer(kOwnItems);
    RefreshContainer(kOwnOffer);
}

bool TradeScreen::ShowPartnerProposal(
    const IntrusivePtr<PlayerTag>& partner, const IntrusivePtr<GameContainer>& offer, int16_t freeRoom)
{
    // A new proposal starts the lock afresh, so the player cannot confirm at once what has just
    // changed. Free room and partner are stored before RefreshContainer, whose button update reads
    // both through CheckRoom.
    m_lockStart = GameNow();
    m_partnerFreeRoom = freeRoom;
    m_partnerTag = partner;
    // Another player's nick, drawn as typed.
    SetTradeCaption(
        m_opponentPropose, FormatText(Text(kProposalKey), { EscapeMarkup(partner ? partner->nick : std::string()) }));
    if (m_frames[kPartnerOffer])
        m_frames[kPartnerOffer]->SetVisible(true);
    if (offer)
        m_containers[kPartnerOffer] = offer;
    RefreshContainer(kPartnerOffer);
    // Going back to the open state drops an own confirmation given to the earlier offer and lets
    // both own grids be edited again.
    SetTradeState(kStateOpen);
    return true;
}

void TradeScreen::RefreshContainer(int32_t index)
{
    const IntrusivePtr<GameContainer>& container = GetContainer(index);
    if (!container)
        return;
    // Cells are rebuilt in container order, so cell 3 stands for GetAt(3), and the click handlers
    // rely on that. Clearing and refilling happen inside one update, with the scroll position put
    // back so the list does not jump.
    if (const IntrusivePtr<GUIGrid>& grid = GetGrid(index)) {
        const GameClient* client = GameClient::Instance();
        const int32_t scroll = grid->GetScrollPos();
        grid->BeginUpdate();
        grid->Clear();
        for (int32_t position = 0; position < container->GetCount(); ++position) {
            const IntrusivePtr<Stuff> item = container->GetAt(position);
            IntrusivePtr<SceneNode> node = MakeStuffIcon(item, container, nullptr, m_playerLevel, TeamScreen::kCellIconFlags);
            if (client->IsOnMarket(item->id))
                MarkStuffCellNode(node, TeamScreen::kLockedOverlay);
            const std::string hint = BuildStuffHint(item, nullptr, nullptr, m_playerLevel, nullptr, true, false);
            grid->AddItem(MakeStuffGridItem(node, hint, item->id));
        }
        grid->SetScrollPos(scroll);
        grid->EndUpdate();
    }
    ShowStuffCount(m_countLabels[static_cast<size_t>(index)], container->GetCount(), container->capacity);
    UpdateTradeButton();
}

TradeScreen::RoomCheck TradeScreen::CheckRoom() const
{
    const IntrusivePtr<GameContainer>& own = m_containers[kOwnItems];
    const IntrusivePtr<GameContainer>& offer = m_containers[kOwnOffer];
    const IntrusivePtr<GameContainer>& partner = m_containers[kPartnerOffer];
    // Until the first proposal there is no partner tag, and the result is unknown rather than
    // full.
    if (!own || !offer || !partner || !m_partnerTag)
        return { kRoomUnknown, 0 };
    // Offered items have already left the own container, so its count is what remains. With 18
    // left, 5 coming and a capacity of 20, 18 + 5 - 20 leaves 3 too many.
    const int32_t ownShortfall = own->GetCount() + partner->GetCount() - own->capacity;
    if (ownShortfall > 0)
        return { kRoomOwnTooSmall, ownShortfall };
    // What the partner gives away makes room on that side: 6 offered, 2 free places and 3 coming
    // back leave 6 - 2 - 3 = 1 too many.
    const int32_t partnerShortfall = offer->GetCount() - m_partnerFreeRoom - partner->GetCount();
    if (partnerShortfall > 0)
        return { kRoomPartnerTooSmall, partnerShortfall };
    return { kRoomOk, 0 };
}

void TradeScreen::UpdateTradeButton()
{
    SetTradeCaption(m_errorInfo, "");
    if (m_tradeState != kStateOpen)
        return;
    const RoomCheck room = CheckRoom();
    if (m_tradeButton) {
        m_tradeButton->SetEnabled(
            room.result == kRoomOk && m_containers[kOwnOffer]->GetCount() > 0 && m_lockStart == 0);
    }
    if (const char* key = RoomKey(room.result))
        SetTradeCaption(m_errorInfo, FormatText(Text(key), { room.shortfall }));
}

void TradeScreen::OnOfferChanged()
{
    // The lock is set before the button update, which therefore disables the button. The whole own
    // offer is sent, not the difference.
    m_lockStart = GameNow();
    UpdateTradeButton();
    SendTradeOffer(*m_containers[kOwnOffer]);
}

// Called twice for a move: with empty hands it picks up, otherwise it puts down. While held, the
// item stays in its container and only its grid cell is removed, so cancelling needs no more than
// a redraw.
void TradeScreen::PickOrDrop(int32_t index, int32_t position)
{
    if (!IsEditable(index))
        return;
    const IntrusivePtr<GameContainer>& target = m_containers[static_cast<size_t>(index)];
    if (!m_heldItem) {
        IntrusivePtr<Stuff> item = target->GetAt(position);
        if (!item || GameClient::Instance()->IsOnMarket(item->id))
            return;
        m_heldItem = item;
        m_heldSource = index;
        m_heldPosition = position;
        if (const IntrusivePtr<GUIGrid>& grid = m_grids[static_cast<size_t>(index)])
            grid->RemoveItem(position);
        SetDragIcon(item);
        return;
    }
    // A full target still takes back its own item, since removing it from there first frees the
    // place.
    if (!target->HasRoomFor(1) && index != m_heldSource)
        return;
    const IntrusivePtr<Stuff> item = m_heldItem;
    m_containers[static_cast<size_t>(m_heldSource)]->RemoveItem(item);
    target->AddStuff(item);
    m_heldItem = nullptr;
    m_heldSource = -1;
    m_heldPosition = -1;
    SetDragIcon(nullptr);
    RefreshContainer(kOwnItems);
    RefreshContainer(kOwnOffer);
    OnOfferChanged();
}

void TradeScreen::QuickMove(int32_t index, int32_t position)
{
    // A right click during a hold moves nothing; ProcessInput ends the hold when that button is
    // let go.
    if (!IsEditable(index) || m_heldItem)
        return;
    const IntrusivePtr<GameContainer>& source = m_containers[static_cast<size_t>(index)];
    // The local pointer keeps the item alive between leaving one container and entering the other.
    // `1 - index` picks the other side, so the two editable indices must be 0 and 1.
    const IntrusivePtr<Stuff> item = source->GetAt(position);
    if (!item || GameClient::Instance()->IsOnMarket(item->id))
        return;
    source->RemoveItem(item);
    m_containers[static_cast<size_t>(1 - index)]->AddStuff(item);
    RefreshContainer(kOwnItems);
    RefreshContainer(kOwnOffer);
    OnOfferChanged();
}

void TradeScreen::CancelHold()
{
    if (!m_heldItem)
        return;
    // The source is saved because the fields are reset before the refresh, which draws the held
    // item's cell again.
    const int32_t source = m_heldSource;
    m_heldItem = nullptr;
    m_heldSource = -1;
    m_heldPosition = -1;
    RefreshContainer(source);
    SetDragIcon(nullptr);
}

void TradeScreen::MoveAll(int32_t source)
{
    if (!IsEditable(source))
        return;
    // A held item moved with the others would be put down again from the wrong container.
    CancelHold();
    const IntrusivePtr<GameContainer>& from = m_containers[static_cast<size_t>(source)];
    const IntrusivePtr<GameContainer>& to = m_containers[static_cast<size_t>(1 - source)];
    const GameClient* client = GameClient::Instance();
    int32_t position = 0;
    // After a removal the next item slides into the same position, so only a market item moves the
    // index on. With A, market item B and C: A goes, B at 0 is passed, C at 1 goes. A full target
    // ends the loop.
    while (position < from->GetCount() && to->HasRoomFor(1)) {
        const IntrusivePtr<Stuff> item = from->GetAt(position);
        if (client->IsOnMarket(item->id)) {
            ++position;
            continue;
        }
        from->RemoveItem(item);
        to->AddStuff(item);
    }
    RefreshContainer(kOwnItems);
    RefreshContainer(kOwnOffer);
    OnOfferChanged();
}

void TradeScreen::SortContainer(int32_t index)
{
    const IntrusivePtr<GameContainer>& container = GetContainer(index);
    if (!container)
        return;
    SetDragIcon(nullptr);
    container->Sort();
    RefreshContainer(index);
}

void TradeScreen::AskDrop()
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text(TeamScreen::kDropQueryKey), 0, 0);
    // The callback captures nothing and looks the trade up by name, since the trade may be gone
    // when the answer comes.
    popup->SetYesCallback([](GUIScreen&) {
        IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kTradeScreen]);
        if (auto* trade = dynamic_cast<TradeScreen*>(found.Get()))
            trade->DropHeldStuff();
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void TradeScreen::DropHeldStuff()
{
    if (!m_heldItem || GameClient::Instance()->IsOnMarket(m_heldItem->id))
        return;
    const IntrusivePtr<Stuff> item = m_heldItem;
    const int32_t source = m_heldSource;
    SendTradeAddItem(item->id);
    PlaySound(kDropSound);
    m_containers[static_cast<size_t>(source)]->RemoveItem(item);
    m_heldItem = nullptr;
    m_heldSource = -1;
    m_heldPosition = -1;
    SetDragIcon(nullptr);
    RefreshContainer(source);
    OnOfferChanged();
}

void TradeScreen::SetDragIcon(const IntrusivePtr<Stuff>& item)
{
    RemoveDragNode(m_dragIcon);
    if (item) {
        m_dragIcon = item->CreateIconNode(nullptr, m_playerLevel, kDragIconFlags);
        if (m_dragIcon) {
            m_dragIcon->SetLayer(kDragIconLayer, true);
            m_dragIcon->SetPosition(static_cast<float>(m_mousePoint.x), static_cast<float>(m_mousePoint.y), 0);
            SceneGraph::Instance()->RegisterNode(m_dragIcon, true, true);
        }
    }
    if (m_dropButton)
        m_dropButton->SetEnabled(item != nullptr);
}

void TradeScreen::OnGridPressed(int32_t index, int32_t position)
{
    m_pressedIndex = index;
    m_pressedPosition = position;
    PickOrDrop(index, position);
}

void TradeScreen::OnGridReleased(int32_t index, int32_t position)
{
    // Letting go on another cell finishes a drag. Letting go on the cell of the press keeps the
    // item in hand, and the next press puts it down, so both dragging and two clicks work.
    if (index != m_pressedIndex || position != m_pressedPosition)
        PickOrDrop(index, position);
    m_pressedIndex = -1;
    m_pressedPosition = -1;
}

void TradeScreen::UpdateLock()
{
    int64_t remaining = 0;
    // Zero means no lock. It is cleared once when the time is up, and the button is updated only
    // then, not each frame.
    if (m_lockStart != 0) {
        remaining = m_lockStart + kLockMs - GameNow();
        if (remaining <= 0) {
            m_lockStart = 0;
            UpdateTradeButton();
        }
    }
    const bool counting = m_lockStart != 0 && m_containers[kOwnOffer]->GetCount() > 0;
    // Rounded to the nearest second: 1500 ms left gives (1500 + 500) / 1000 = 2, 1499 gives 1.
    // With nothing offered the label is blank though the lock still runs.
    SetTradeCaption(m_delay, counting ? std::to_string((remaining + kHalfSecondMs) / kSecondMs) : std::string());
}

void TradeScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    // SwitchToTradeScreen held incoming messages back; the first pass, with the trade fully built,
    // lets them through.
    if (!m_firstPassDone) {
        GameClient::Instance()->SetPauseIncoming(false);
        m_firstPassDone = true;
    }
    // A true result ends the pass, so the hold, the Return key and the lock wait for a later one.
    if (ShowDescriptionOnce(kTradeDescriptionFlag, kTradeDescriptionKey))
        return;
    InputManager* input = InputManager::Instance();
    IntrusivePtr<Mouse> mouse = input->GetMouse();
    // Mouse pixels become offsets from the screen's middle: at a width of 1024, x 612 gives 100.
    // Without a mouse the last point is kept, so nothing counts as moved.
    const IntPoint point = mouse ? IntPoint(mouse->GetX() - static_cast<int32_t>(ScreenWidth) / 2,
                                       mouse->GetY() - static_cast<int32_t>(ScreenHeight) / 2)
                                 : m_mousePoint;
    const bool moved = !(point == m_mousePoint);
    m_mousePoint = point;
    const bool rightDown = mouse && mouse->IsRightDown();
    if (m_rightWasDown && !rightDown && m_heldItem)
        CancelHold();
    m_rightWasDown = rightDown;
    IntrusivePtr<Keyboard> keyboard = input->GetKeyboard();
    int modifier = 0;
    const int key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    // Compared with the key of the last pass, so holding Return down sends one line rather than
    // one per pass.
    if (key == KEY_RETURN && m_lastKey != KEY_RETURN && m_sayButton)
        m_sayButton->Click(true);
    m_lastKey = key;
    if (m_dragIcon && moved)
        m_dragIcon->SetPosition(static_cast<float>(point.x), static_cast<float>(point.y), 0);
    UpdateLock();
}

void SwitchToTradeAction::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<TradeScreen>(m_partner), 0, true);
}

void SwitchToTradeScreen(const std::string& partner)
{
    BattleController::Instance()->ClosePopups();
    // Messages are held back before the transition starts: a proposal arriving before the screen
    // exists would find no trade to show it.
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToTradeAction>(partner));
    ScreenManager::Instance()->Push(transition, 0, true);
}
