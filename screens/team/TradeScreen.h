#pragma once

#include "gui/Action.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "media/SceneNode.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/GameContainer.h"
#include "rules/Stuff.h"
#include "screens/lobby/common/IntPoint.h"
#include "screens/team/StuffSlotView.h"

#include <array>
#include <cstdint>
#include <string>

// The exchange of items with another player: the items the player keeps (container 0), the player's offer (1) and
// the partner's offer (2). The player moves items between the first two with the mouse; every change of the offer
// goes to the server, which relays the partner's offers. It stays until a later screen switch replaces it.
class TradeScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/tradescreen.xml";
    static constexpr const char* kDropSound = TeamScreen::kDropSound;
    static constexpr const char* kDealSound = "/sound/lookedenemy.ogg";
    static constexpr size_t kContainers = 3;
    static constexpr int32_t kOwnItems = 0;
    static constexpr int32_t kOwnOffer = 1;
    static constexpr int32_t kPartnerOffer = 2;
    static constexpr int64_t kLockMs = 3000;
    static constexpr int32_t kDragIconLayer = 15;
    // The chat's tab strip leaves this much of the screen's width to the rest.
    static constexpr float kChatTabsMargin = 400;

    enum ETradeState : int32_t {
        kStateOpen = 0,
        kStateOwnConfirmed = 2,
        kStatePartnerConfirmed = 3,
        kStateCount = 4,
    };

    // The outcome of the room check.
    enum ERoom : int32_t {
        kRoomUnknown = -1,
        kRoomOk = 0,
        kRoomOwnTooSmall = 1,
        kRoomPartnerTooSmall = 2,
    };

    struct RoomCheck {
        int32_t result { kRoomOk };
        // How many items too many.
        int32_t shortfall { 0 };
    };

    explicit TradeScreen(const std::string& partner = "");
    ~TradeScreen() override;

    void Execute() override;
    void ProcessInput() override;

    // 2 and 3 end the hold and close the screens above the trade; the editable side takes moves only in 0.
    void SetTradeState(int32_t state);
    int32_t GetTradeState() const { return m_tradeState; }
    // The own items as they now are: the hand is emptied, container 0 becomes a copy and the own offer is emptied.
    void SetOwnContainer(const IntrusivePtr<GameContainer>& container);
    // The partner's offer with the partner's record and free room; the partner's side locks the deal too.
    bool ShowPartnerProposal(
        const IntrusivePtr<PlayerTag>& partner, const IntrusivePtr<GameContainer>& offer, int16_t freeRoom);

    void RefreshContainer(int32_t index);
    RoomCheck CheckRoom() const;
    void UpdateTradeButton();
    // Locks the deal and sends the offer.
    void OnOfferChanged();
    // Picks the item at the position up, or puts the held item into the container.
    void PickOrDrop(int32_t index, int32_t position);
    // The item at the position into the other container.
    void QuickMove(int32_t index, int32_t position);
    // The held item back to its grid.
    void CancelHold();
    // Every item the other container has room for, items on the market staying.
    void MoveAll(int32_t source);
    void SortContainer(int32_t index);
    // Throws the held item away.
    void DropHeldStuff();
    // None removes the icon.
    void SetDragIcon(const IntrusivePtr<Stuff>& item);

    // The sum of the ids of both offers that the deal's request and answer carry.
    int64_t GetDealChecksum() const;

    const std::string& GetPartnerNick() const { return m_partnerNick; }
    const IntrusivePtr<GameContainer>& GetContainer(int32_t index) const;
    const IntrusivePtr<GUIGrid>& GetGrid(int32_t index) const;
    const IntrusivePtr<PlayerTag>& GetPartnerTag() const { return m_partnerTag; }
    int32_t GetPartnerFreeRoom() const { return m_partnerFreeRoom; }
    int64_t GetLockStart() const { return m_lockStart; }
    const IntrusivePtr<Stuff>& GetHeldItem() const { return m_heldItem; }
    int32_t GetHeldSource() const { return m_heldSource; }
    const IntrusivePtr<SceneNode>& GetDragIcon() const { return m_dragIcon; }
    // The private channel with the partner; null for a nick that names no private conversation.
    const IntrusivePtr<MsgChannelData>& GetPartnerChannel() const { return m_partnerChannel; }

private:
    void TakeComponents();
    void BuildGrids();
    void OnGridPressed(int32_t index, int32_t position);
    void OnGridReleased(int32_t index, int32_t position);
    void AskDrop();
    void UpdateLock();
    void BindChat();
    void UnbindChat();
    void RemoveScreensAbove();
    void OnTradeClicked();
    void OnAnswerClicked(const IntrusivePtr<GUIComponent>& button);
    void OnSayClicked();
    bool IsEditable(int32_t index) const { return index == kOwnItems || index == kOwnOffer; }

    std::string m_partnerNick;
    std::array<IntrusivePtr<GameContainer>, kContainers> m_containers;
    std::array<IntrusivePtr<GUIGrid>, kContainers> m_grids;
    std::array<IntrusivePtr<GUIComponent>, kContainers> m_frames;
    std::array<IntrusivePtr<GUIComponent>, kContainers> m_countLabels;
    IntrusivePtr<GUIComponent> m_info;
    IntrusivePtr<GUIComponent> m_errorInfo;
    IntrusivePtr<GUIComponent> m_delay;
    IntrusivePtr<GUIComponent> m_tradeButton;
    IntrusivePtr<GUIComponent> m_agreeButton;
    IntrusivePtr<GUIComponent> m_disagreeButton;
    IntrusivePtr<GUIComponent> m_dropButton;
    IntrusivePtr<GUIComponent> m_moveLeft;
    IntrusivePtr<GUIComponent> m_sayButton;
    IntrusivePtr<GUIComponent> m_opponentPropose;
    IntrusivePtr<GUITab> m_chatTabs;
    IntrusivePtr<GUIEditBox> m_messageList;
    IntrusivePtr<GUIEditBox> m_inputBox;
    IntrusivePtr<MsgChannelData> m_partnerChannel;
    int32_t m_tradeState { kStateOpen };
    int32_t m_partnerFreeRoom { 0 };
    bool m_firstPassDone { false };
    IntrusivePtr<PlayerTag> m_partnerTag;
    int64_t m_lockStart { 0 };
    IntPoint m_mousePoint {};
    IntrusivePtr<Stuff> m_heldItem;
    int32_t m_heldPosition { -1 };
    int32_t m_heldSource { -1 };
    IntrusivePtr<SceneNode> m_dragIcon;
    int32_t m_playerLevel { 0 };
    int32_t m_pressedIndex { -1 };
    int32_t m_pressedPosition { -1 };
    bool m_rightWasDown { false };
    int32_t m_lastKey { 0 };
};

// Pushes a trade with the partner at a transition's switch point; the trade lets the held messages through.
class SwitchToTradeAction : public Action {
public:
    explicit SwitchToTradeAction(const std::string& partner) : m_partner(partner) { }
    void Execute() override;

private:
    std::string m_partner;
};

// Closes the battle's popups, holds the server's messages and fades to a trade with the partner.
void SwitchToTradeScreen(const std::string& partner);
