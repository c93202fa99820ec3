#include "DispatchFuzzSupport.h"

#include "core/net/DataGram.h"
#include "model/lobby/PrizeNotify.h"
#include "screens/commerce/RewardScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint16_t kPrizeNoticeMessage = 114;
constexpr int64_t kPrizeStoredItem = 500;

// A storage holding the item id of the seeds and a known clan, so that item and clan prizes meet a record.
void PrizeNoticeSeedSession()
{
    GameClient* client = GameClient::Instance();
    client->storage = MakeCounted<GameContainer>(0, 40);
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(50001);
    item->id = kPrizeStoredItem;
    client->storage->AddStuff(item);
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = 12;
    clan->name = "W#{ec}lves";
    client->allClans = MakeCounted<ClanTagBlock>();
    client->allClans->Add(clan);
}

}

// The body of a prize notice, dispatched as message 114; every queued notice opens a reward screen, which is
// closed with its OK button.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    ResetSession(false, true);
    PrizeNotifyQueue::Instance()->Clear();
    PrizeNoticeSeedSession();

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << kPrizeNoticeMessage;
    payload->Write(data, static_cast<int32_t>(size));
    GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    while (IntrusivePtr<PrizeNotify> notice = PrizeNotifyQueue::Instance()->Pop()) {
        if (notice->kind == PrizeNotify::kKindNone)
            std::abort();
        auto screen = MakeCounted<RewardScreen>(notice);
        ScreenManager::Instance()->Push(screen, 0, true);
        screen->OnOkClick();
    }
    EndInput();
    return 0;
}
