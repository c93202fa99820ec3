/*
 * Carries out the trade messages: opening the trade screen, replacing own containers, showing the
 * partner's offer and confirmation, and ending the trade. Apart from opening, which goes through
 * SwitchToTradeScreen, the handlers reach the screen through FindTradeScreen, which yields null
 * while a battle runs. The trade's progress is kept in the screen's trade state, which
 * HandleTradeState sets and HandleTradeResult reads and resets. Messages with containers are
 * checked for repeated item ids before anything is stored or shown.
 */
#include "handlers/TradeMessages.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "model/lobby/MessageQueue.h"
#include "screens/team/TradeScreen.h"
#include "sound/SoundRepository.h"

#include <set>

namespace {

constexpr const char* kTradeMessagesActiveChannel = "$sd";
constexpr const char* kCompletedSound = "/sound/exchange_complete.ogg";
constexpr const char* kFailedSound = "/sound/exchange_failed.ogg";
constexpr const char* kCompletedKey = "Screen.Trade.MsgStuffExchanged";
constexpr const char* kFailedKey = "Screen.Trade.MsgOpponentDisagree";

bool IsControllerRunning()
{
    return BattleController::Instance()->IsRunning();
}

// The open trade screen outside a battle, or null.
IntrusivePtr<TradeScreen> FindTradeScreen()
{
    if (IsControllerRunning())
        return nullptr;
    return FindScreen<TradeScreen>(kTradeScreen);
}

// The own storage or a unit's container, by the owner id; false for anyone else's.
bool StoreOwnContainer(GameClient& client, const IntrusivePtr<GameContainer>& container)
{
    // The storage is tried first; ownPlayer may still be null, and then the units alone are
    // searched.
    if (client.ownPlayer && container->ownerId == client.ownPlayer->id) {
        client.storage = container;
        return true;
    }
    // A negative slot means the owner is none of the own units, so it must be ruled out before the
    // cast to size_t, which would turn it into a huge index.
    const int32_t slot = client.GetUnitSlot(container->ownerId);
    if (slot < 0)
        return false;
    client.unitContainers[static_cast<size_t>(slot)] = container;
    return true;
}

// A container naming one item id twice would leave the trade's picture with two items where the server has one.
bool RefuseRepeatedIds(uint16_t type, const GameContainer& container)
{
    std::set<int64_t> ids;
    for (int32_t position = 0; position < container.GetCount(); ++position) {
        // The insert fails on an id already in the set: for ids 5, 7, 5 the third one does, and
        // the container is refused.
        if (ids.insert(container.GetAt(position)->id).second)
            continue;
        LogLine(LogLevelWarning) << "Client: message " << static_cast<int32_t>(type)
                                 << " refused: a container repeats an item id";
        return true;
    }
    return false;
}

}

bool HandleTradeOpen(const IntrusivePtr<DataGram>& message)
{
    // During a battle the message is turned down before it is read, so the trade screen cannot
    // replace the battle.
    if (IsControllerRunning())
        return false;
    MessageReader reader(message);
    std::string partner;
    reader >> partner;
    if (!reader.Finish(false))
        return false;
    SwitchToTradeScreen(partner);
    return true;
}

bool HandleTradePartnerContainer(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    IntrusivePtr<GameContainer> container = ReadContainer(reader);
    // The order matters: the container is dereferenced for the id check after Finish has accepted
    // the message.
    if (!reader.Finish(false) || RefuseRepeatedIds(message->type, *container))
        return false;
    // Storing comes before the screen lookup, so the client's copy is updated during a battle or
    // with no trade open; the result then tells whether the owner was recognised.
    const bool stored = StoreOwnContainer(*GameClient::Instance(), container);
    IntrusivePtr<TradeScreen> trade = FindTradeScreen();
    if (!trade)
        return stored;
    trade->SetOwnContainer(container);
    return true;
}

bool HandleTradeState(const IntrusivePtr<DataGram>&)
{
    IntrusivePtr<TradeScreen> trade = FindTradeScreen();
    if (!trade)
        return false;
    trade->SetTradeState(TradeScreen::kStatePartnerConfirmed);
    return true;
}

bool HandleTradeCompleted(const IntrusivePtr<DataGram>&)
{
    return HandleTradeResult(true);
}

bool HandleTradeFailed(const IntrusivePtr<DataGram>&)
{
    return HandleTradeResult(false);
}

bool HandleTradeResult(bool completed)
{
    IntrusivePtr<TradeScreen> trade = FindTradeScreen();
    if (!trade)
        return false;
    // The state must be read before the reset below. The sound and the chat line appear if either
    // side had confirmed; a trade ended from any other state just returns to open.
    const int32_t state = trade->GetTradeState();
    if (state == TradeScreen::kStateOwnConfirmed || state == TradeScreen::kStatePartnerConfirmed) {
        PlaySound(completed ? kCompletedSound : kFailedSound);
        const std::string text = LanguageResources::Instance()->GetText(completed ? kCompletedKey : kFailedKey);
        MessageQueue::Instance()->Push(MakeCounted<MSGData>("", kTradeMessagesActiveChannel, text));
    }
    trade->SetTradeState(TradeScreen::kStateOpen);
    // False is returned even after the screen was updated, so callers cannot use the result to
    // tell success from failure.
    return false;
}

bool HandleTradeProposal(const IntrusivePtr<DataGram>& message)
{
    IntrusivePtr<TradeScreen> trade = FindTradeScreen();
    if (!trade)
        return false;
    MessageReader reader(message);
    auto partner = MakeCounted<PlayerTag>();
    uint16_t value = 0;
    reader.Record([&](BaseFile& stream) {
        partner->Read(stream, false);
        return true;
    });
    reader >> value;
    IntrusivePtr<GameContainer> offer = ReadContainer(reader);
    if (!reader.Finish() || RefuseRepeatedIds(message->type, *offer))
        return false;
    // The 16 bits are read unsigned and passed on as signed, so 65535 arrives as -1.
    return trade->ShowPartnerProposal(partner, offer, static_cast<int16_t>(value));
}
