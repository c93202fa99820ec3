// Lobby requests built and sent through the session to a connected scripted peer (201, and 209 with a full
// storage and three equipped units), beside the same bytes written into a memory stream and framed directly.
#include "HeadlessClient.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/Application.h"
#include "core/net/NetDatagram.h"
#include "core/util/file/StreamOperators.h"
#include "support/ScriptedPeer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kAreaId = 1201;
constexpr int16_t kStorageCapacity = 200;
constexpr int16_t kUnitCapacity = 12;
// The road run drains the connection after this many sends, so at most 64 requests wait in it
// while the benchmark goes on.
constexpr int32_t kFlushEvery = 64;
constexpr uint16_t kProtos[] = { 50001, 10001, 49000, 20001, 100 };

IntrusivePtr<Stuff> NewItem(int64_t id, uint16_t proto)
{
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(proto);
    item->id = id;
    item->text = proto == 100 ? "a letter" : "";
    return item;
}

// A full storage and three units, each wearing a vest and two rifles.
void FillTeam(GameClient& client)
{
    // One counter numbers the items of all the containers, so no id repeats: the storage takes 1
    // to 200, and the units 201 to 212, 213 to 224 and 225 to 236.
    int64_t id = 1;
    client.storage = MakeCounted<GameContainer>(77, kStorageCapacity);
    for (int16_t i = 0; i < kStorageCapacity; ++i)
        client.storage->AddStuff(NewItem(id++, kProtos[i % std::size(kProtos)]));
    for (size_t unit = 0; unit < GameClient::kTeamSize; ++unit) {
        auto inventory = MakeCounted<GameContainer>(static_cast<int64_t>(unit + 1), kUnitCapacity);
        const int64_t vest = id++;
        const int64_t first = id++;
        const int64_t second = id++;
        inventory->AddStuff(NewItem(vest, 10001));
        inventory->AddStuff(NewItem(first, 50001));
        inventory->AddStuff(NewItem(second, 50002));
        // Starts at 3 because the vest and the two rifles already count towards the capacity; nine
        // more items bring the container to 12.
        for (int16_t i = 3; i < kUnitCapacity; ++i)
            inventory->AddStuff(NewItem(id++, kProtos[i % std::size(kProtos)]));
        client.unitContainers[unit] = inventory;
        // The slots hold item ids, not pointers, so they must name items added to this same unit's
        // container just above. The unit objects have to exist already, since only their slots are
        // set here.
        client.units[unit]->equipSlots = { vest, first, second };
    }
}

// One connected client and its peer on a single thread. The peer is a member, so it exists before
// the constructor body asks for its port, and it still exists when the destructor disconnects the
// client.
class Session {
public:
    Session()
    {
        StartHeadlessClient();
        client = GameClient::Instance();
        client->Connect("127.0.0.1", peer.GetPort());
        peer.Accept();
        FillTeam(*client);
    }

    ~Session() { client->Disconnect(); }

    // Sends what is queued and lets the peer take it.
    void Drain()
    {
        // Sending and reading take turns because both ends run on this thread: the peer has to
        // take bytes out while the client still has more to push.
        while (client->GetSocket()->GetClient()->HasOutgoing()) {
            client->GetSocket()->Poll(0);
            peer.Pump();
        }
        // Picks up what arrived after the last read in the loop. Clearing then keeps the peer from
        // holding the frames of the whole run.
        peer.Pump();
        peer.ClearReceived();
    }

    ScriptedPeer peer;
    GameClient* client { nullptr };
};

// Built on the first call and shared, so the road and the baseline read the same storage and units
// whichever of them runs first.
Session& TheSession()
{
    static Session session;
    return session;
}

// Writes the owner, capacity and item count, then the items in container order. The stream carries
// no field names, so order and integer width are the format: the casts fix capacity and count at
// two bytes each. Items need a prototype, because its kind decides which fields follow the common
// four.
void WriteContainer(BaseFile& body, const GameContainer& container)
{
    body << container.ownerId << static_cast<uint16_t>(container.capacity) << static_cast<uint16_t>(container.GetCount());
    for (int16_t i = 0; i < container.GetCount(); ++i) {
        const Stuff& item = *container.GetAt(i);
        body << item.id << item.protoId << item.count << item.durability;
        const int32_t kind = item.GetPrototype()->GetKind();
        // A weapon writes its upgrades and then also its three modification ids; armor writes the
        // ids alone. Neither block has a count or a marker in front.
        if (kind == StuffProto::kKindWeapon) {
            for (uint16_t upgrade : item.upgrades)
                body << upgrade;
        }
        if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindArmor)
            body << item.modifications.ids[0] << item.modifications.ids[1] << item.modifications.ids[2];
        if (kind == StuffProto::kKindSpecial)
            body << item.text;
    }
}

// Wraps the body twice: the typed message is turned into a stream, which becomes the payload of a
// network frame packed with the client's own send options.
IntrusivePtr<MemoryFile> FrameBody(uint16_t type, const IntrusivePtr<MemoryFile>& body)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    message->body = body;
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>(0);
    frame->payload = DataGramToStream(message);
    return GetRawDataFromDatagram(frame, GameClient::kSendOptions);
}

// Builds the bytes without the session. The enter request is just the two-byte area id; any other
// type gets the storage, then for each unit its slot ids followed by its container.
IntrusivePtr<MemoryFile> FrameBare(const GameClient& client, uint16_t type)
{
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    if (type == kMessageEnterLocation) {
        *body << static_cast<uint16_t>(kAreaId);
        return FrameBody(type, body);
    }
    WriteContainer(*body, *client.storage);
    for (size_t unit = 0; unit < GameClient::kTeamSize; ++unit) {
        for (int64_t slot : client.units[unit]->equipSlots)
            *body << slot;
        WriteContainer(*body, *client.unitContainers[unit]);
    }
    return FrameBody(type, body);
}

// The argument is the message type. Draining happens with the timer paused, so the timing is of
// the send calls. With 100,000 iterations there are 1,562 drains inside the loop, and the one
// after it takes the remaining 32 requests.
void BM_LobbyRequests_Road(benchmark::State& state)
{
    Session& session = TheSession();
    const auto type = static_cast<uint16_t>(state.range(0));
    int32_t sent = 0;
    for (auto _ : state) {
        const bool done = type == kMessageEnterLocation ? SendEnterLocation(kAreaId) : SendUnitStorageChange();
        benchmark::DoNotOptimize(done);
        if (++sent % kFlushEvery == 0) {
            state.PauseTiming();
            session.Drain();
            state.ResumeTiming();
        }
    }
    session.Drain();
}
BENCHMARK(BM_LobbyRequests_Road)->Arg(kMessageEnterLocation)->Arg(kMessageUnitStorageChange)->Iterations(100000);

// Frames the same contents and drops the result at the end of each iteration; nothing goes to the
// peer, so no draining is needed.
void BM_LobbyRequests_Baseline(benchmark::State& state)
{
    const GameClient& client = *TheSession().client;
    const auto type = static_cast<uint16_t>(state.range(0));
    for (auto _ : state) {
        IntrusivePtr<MemoryFile> raw = FrameBare(client, type);
        benchmark::DoNotOptimize(raw.Get());
    }
}
BENCHMARK(BM_LobbyRequests_Baseline)->Arg(kMessageEnterLocation)->Arg(kMessageUnitStorageChange)->Iterations(100000);

}
