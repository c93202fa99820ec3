// Received lobby messages, half 204 chat lines and half 202 updates of a 200-player location list, taken from
// the connection's receive queue by GameClient::Update on a manual clock, beside the same bodies read with the
// stream operators into plain records pushed into a vector.
#include "HeadlessClient.h"

#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "model/lobby/MessageQueue.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace {

// Both sides run on a heap that keeps its pages. By default glibc maps large blocks apart and gives freed
// memory back, adjusting its thresholds to what was freed last: the page faults that follow took up to ten times
// the baseline's work, and by how much depended on the benchmarks run before.
const bool kSteadyHeap = mallopt(M_MMAP_THRESHOLD, 64 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 128 << 20) == 1;

constexpr int32_t kListPlayers = 200;
constexpr uint16_t kMessageChat = 204;
constexpr uint16_t kMessageListUpdate = 202;

std::string Nick(int32_t index)
{
    return "Player" + std::to_string(index);
}

IntrusivePtr<MemoryFile> ChatBody(int32_t index)
{
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    *body << Nick(index % kListPlayers) << std::string("")
          << ("a line of the location chat number " + std::to_string(index));
    return body;
}

// One tag of a listed player: in the location, in a game of an area.
IntrusivePtr<MemoryFile> ListUpdateBody(int32_t index)
{
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    *body << uint16_t { 1 } << Nick(index % kListPlayers) << static_cast<uint8_t>(index % 40 + 1) << int8_t { 3 }
          << uint16_t { 0 } << uint16_t { 0 } << uint8_t { 0 } << uint8_t { 1 } << uint8_t { 0 } << int16_t { 2 }
          << std::string("a battle");
    return body;
}

std::vector<IntrusivePtr<MemoryFile>> Bodies(int64_t count)
{
    std::vector<IntrusivePtr<MemoryFile>> bodies;
    for (int32_t i = 0; i < count; ++i)
        bodies.push_back(i % 2 == 0 ? ChatBody(i) : ListUpdateBody(i));
    return bodies;
}

class Session {
public:
    Session()
    {
        StartHeadlessClient();
        client = GameClient::Instance();
        client->Connect("127.0.0.1", peer.GetPort());
        peer.Accept();
        client->Update();
        client->state = GameClient::kStateLobby;
        client->ownPlayer = MakeCounted<Player>();
    }

    ~Session() { client->Disconnect(); }

    // The frames wait in the connection's receive queue; the location list holds its 200 players.
    void Prepare(const std::vector<IntrusivePtr<MemoryFile>>& bodies)
    {
        auto list = MakeCounted<PlayerTagSortedBlock>();
        for (int32_t i = 0; i < kListPlayers; ++i)
            list->Insert(MakeCounted<PlayerTag>(Nick(i)));
        client->playerLists[GameClient::kListLocation] = list;
        IntrusivePtr<NetClient> connection = client->GetSocket()->GetClient();
        for (size_t i = 0; i < bodies.size(); ++i) {
            IntrusivePtr<DataGram> message = MakeCounted<DataGram>(i % 2 == 0 ? kMessageChat : kMessageListUpdate);
            message->body = bodies[i];
            bodies[i]->Seek(0, BaseFile::kSeekBegin);
            const ScriptedPeer::Bytes frame = ScriptedPeer::Pack(message);
            connection->OnData(frame.data(), static_cast<int32_t>(frame.size()));
        }
    }

    ManualClock clock;
    ScriptedPeer peer;
    GameClient* client { nullptr };
};

Session& TheSession()
{
    static Session session;
    return session;
}

void DrainChat()
{
    while (MessageQueue::Instance()->HasMessages())
        MessageQueue::Instance()->Pop();
}

void BM_LobbyDispatch_Road(benchmark::State& state)
{
    Session& session = TheSession();
    const std::vector<IntrusivePtr<MemoryFile>> bodies = Bodies(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        session.Prepare(bodies);
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i)
            session.client->Update();
        state.PauseTiming();
        DrainChat();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LobbyDispatch_Road)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

struct PlainLine {
    std::string sender;
    std::string channel;
    std::string text;
};

struct PlainTag {
    std::string nick;
    uint8_t level { 0 };
    int8_t grade { 0 };
    uint16_t clanId { 0 };
    uint16_t flags { 0 };
    uint8_t away { 0 };
    uint8_t state { 0 };
    uint8_t country { 0 };
    int16_t areaId { 0 };
    std::string game;
};

void BM_LobbyDispatch_Baseline(benchmark::State& state)
{
    const std::vector<IntrusivePtr<MemoryFile>> bodies = Bodies(state.range(0));
    for (auto _ : state) {
        std::vector<PlainLine> lines;
        std::vector<PlainTag> tags;
        for (size_t i = 0; i < bodies.size(); ++i) {
            MemoryFile& body = *bodies[i];
            body.Seek(0, BaseFile::kSeekBegin);
            if (i % 2 == 0) {
                PlainLine& line = lines.emplace_back();
                body >> line.sender >> line.channel >> line.text;
                continue;
            }
            uint16_t count = 0;
            PlainTag& tag = tags.emplace_back();
            body >> count >> tag.nick >> tag.level >> tag.grade >> tag.clanId >> tag.flags >> tag.away >> tag.state
                >> tag.country >> tag.areaId >> tag.game;
        }
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(tags.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LobbyDispatch_Baseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}
