/*
 * Dispatches a message 402 or 403 to a client whose state the input's second byte sets up, then
 * works the room screen on whatever the message left. The order matters: the session is reset
 * first, then the player and settings are prepared, then the screens are pushed, and only then
 * does the message arrive. The client, screen manager, settings and message queue are singletons
 * that outlive one input, so the queue is drained and the input ended before returning.
 */
#include "DispatchFuzzSupport.h"

#include "client/config/UserConfig.h"
#include "core/net/DataGram.h"
#include "model/lobby/MessageQueue.h"
#include "screens/commerce/PreGameScreen.h"
#include "screens/lobby/location/LocationScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array<uint16_t, 2> kPreGameMessagesIds = { 402, 403 };
constexpr uint8_t kLocationBit = 0x01;
constexpr uint8_t kRoomBit = 0x02;
constexpr uint8_t kIgnoreBit = 0x04;
constexpr uint8_t kOptionsBit = 0x08;
constexpr uint8_t kCreatorBit = 0x10;
constexpr size_t kPreGameMessagesHeaderSize = 2;
// The nick the seeds use for creators and players.
constexpr const char* kSeedNick = "Al";

// The bits are independent, so neither, one or both screens may be open; the room goes on last and
// starts with default parameters and slots. Flags 0x12 open the room alone and make the player the
// creator.
void PreGameMessagesOpenScreens(uint8_t flags)
{
    ScreenManager* screens = ScreenManager::Instance();
    if ((flags & kLocationBit) != 0)
        screens->Push(MakeCounted<LocationScreen>(), 0, true);
    if ((flags & kRoomBit) != 0)
        screens->Push(MakeCounted<PreGameScreen>(GameParamsHeader {}, PreGamePlayerSlots {}), 0, true);
}

void SetUpPlayer(uint8_t flags)
{
    GameClient* client = GameClient::Instance();
    // Taking the seeds' nick makes the player match the creator named in a seed body; the other
    // nick makes him a stranger to it.
    client->ownPlayer->SetNick((flags & kCreatorBit) != 0 ? kSeedNick : "Kestrel");
    if ((flags & kIgnoreBit) != 0) {
        auto ignored = MakeCounted<PlayerTagSortedBlock>();
        ignored->Insert(MakeCounted<PlayerTag>(kSeedNick));
        client->playerLists[GameClient::kListIgnore] = ignored;
    }
    UserSettings& settings = UserConfig::Instance()->settings;
    // The settings outlive one input, so they return to their defaults before the flag is applied.
    settings = UserSettings {};
    const bool on = (flags & kOptionsBit) != 0;
    settings.notifyNewGame = on;
    settings.ignore[UserSettings::kIgnoreGameCreate] = on;
    settings.ignore[UserSettings::kIgnoreGameJoin] = on;
}

// Every action of the room on the slots the message left.
void ActInRoom()
{
    // Null when no room is open, for instance when its flag was off; then there is nothing to act
    // on.
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName("PreGameScreen");
    auto* room = dynamic_cast<PreGameScreen*>(screen.Get());
    if (!room)
        return;
    // Runs from -1 to kSlotCount inclusive, one step outside the valid slots at either end.
    for (int32_t slot = -1; slot <= static_cast<int32_t>(PreGamePlayerSlots::kSlotCount); ++slot) {
        room->OnSlotClick(slot);
        room->OnKick(slot);
        room->OnBan();
    }
    room->OnStart();
    room->CommitSettings();
    room->Execute();
}

}

// First byte: 402 or 403; second: open screens, ignore list, options and creator flags; the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPreGameMessagesHeaderSize)
        return 0;
    StartHeadlessClient();
    // An even first byte picks 402, an odd one 403.
    const uint16_t id = kPreGameMessagesIds[data[0] % kPreGameMessagesIds.size()];
    ResetSession(false, true);
    SetUpPlayer(data[1]);
    PreGameMessagesOpenScreens(data[1]);

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    // An input of just the two header bytes gives a message with an empty body.
    payload->Write(data + kPreGameMessagesHeaderSize, static_cast<int32_t>(size - kPreGameMessagesHeaderSize));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    ActInRoom();
    while (MessageQueue::Instance()->HasMessages())
        MessageQueue::Instance()->Pop();
    EndInput();
    return 0;
}
