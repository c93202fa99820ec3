// The market's result page of 1000 lots sorted by kind and laid out by RefreshBrowsePage (cells with the item's icon,
// the price text and the mark) should take at most 2 times the plain work of sorting the same lots with a plain
// comparator and building the same icon nodes and text blocks into a vector (baseline); 2000 lots at most 2.3 times
// what 1000 take.
#include "HeadlessEngine.h"
#include "client/GameClient.h"
#include "gui/GUIRepository.h"
#include "gui/IconManager.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "model/lobby/Player.h"
#include "screens/commerce/MarketScreen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Times two ways of turning the same generated lots into a page. StartMarket prepares one engine
// and client for both, and MakePage derives each lot from its index alone, so equal counts give
// equal data. The road puts its page into the client's marketRecord and lets a pushed MarketScreen
// refresh itself; the baseline sorts the lots and builds the nodes directly. StartMarket has to
// come first in each benchmark, and the lots are made outside the timed loops.
constexpr uint16_t kProtos[] = { 50001, 50002, 10001, 20001, 58001, 58901, 52001, 60201, 100 };
constexpr int32_t kPlayerLevel = 13;

void StartMarket()
{
    // The initializer of a static local runs once, so both benchmarks, at each size, share this
    // engine and client.
    static bool started = [] {
        StartHeadlessEngine("tarvex-market-bench");
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        GameClient* client = GameClient::Instance();
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->level = kPlayerLevel;
        client->ownPlayer->counters[Player::kCounterCoins1] = 5000;
        client->marketRecord = MakeCounted<MarketPage>();
        client->marketPage2 = MakeCounted<MarketPage>();
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

// Lots of every kind in a scrambled order, one in five an auction, one in seven with a bid.
IntrusivePtr<MarketPage> MakePage(int32_t count)
{
    auto page = MakeCounted<MarketPage>();
    page->filter = MakeCounted<MarketFilter>();
    page->found = count;
    for (int32_t i = 0; i < count; ++i) {
        auto offer = MakeCounted<MarketItem>();
        offer->stuff = MakeCounted<Stuff>();
        // The step of 7 and the nine prototypes share no factor, so nine lots in a row take all
        // nine entries, in the order 0, 7, 5, 3, 1, 8, 6, 4, 2.
        offer->stuff->SetPrototype(kProtos[static_cast<uint32_t>(i * 7) % std::size(kProtos)]);
        // 100003 is prime and above the counts used, so no two lots share an id: lot 12 gets
        // 1095028, and lot 13 wraps round to 1002944.
        offer->stuff->id = 1000000 + ((static_cast<int64_t>(i) * 7919) % 100003);
        offer->price = 100 + (i * 37) % 5000;
        offer->auction = i % 5 == 0;
        // A bid of 0 means none. Lot 35 is an auction with a bid: its price is 100 + 1295 = 1395
        // and its bid 1495. Lot 7 has a bid without being an auction.
        offer->bid = i % 7 == 0 ? offer->price + 100 : 0;
        page->AddItem(offer);
    }
    return page;
}

void BM_MarketBrowse_Road(benchmark::State& state)
{
    StartMarket();
    MarketScreen::currentTab = MarketScreen::kTabSearch;
    MarketScreen::sortMode = 2;
    GameClient::Instance()->marketRecord = MakePage(static_cast<int32_t>(state.range(0)));
    auto screen = MakeCounted<MarketScreen>();
    ScreenManager::Instance()->Push(screen, 0, true);
    for (auto _ : state) {
        screen->RefreshBrowsePage();
        benchmark::DoNotOptimize(screen->GetBrowseGrid()->GetItemCount());
    }
    // Takes the screen down, so the next size does not start with this one still pushed.
    ScreenManager::Instance()->RemoveAll();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarketBrowse_Road)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A lot without a prototype gets -1, which the baseline's descending order puts behind kinds of 0
// and up.
int32_t KindOf(const IntrusivePtr<MarketItem>& offer)
{
    return offer->stuff->GetPrototype() ? offer->stuff->GetPrototype()->GetKind() : -1;
}

void BM_MarketBrowse_Baseline(benchmark::State& state)
{
    StartMarket();
    const IntrusivePtr<MarketPage> page = MakePage(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // Each round sorts a fresh copy; sorting page->items itself would hand later rounds an
        // already sorted list.
        std::vector<IntrusivePtr<MarketItem>> offers = page->items;
        std::sort(offers.begin(), offers.end(), [](const IntrusivePtr<MarketItem>& a, const IntrusivePtr<MarketItem>& b) {
            // Kinds run from high to low, the other keys from low to high, and the weapon type
            // counts only within kind 1. Ids differ between lots, so the last key settles the
            // remaining ties.
            if (KindOf(a) != KindOf(b))
                return KindOf(a) > KindOf(b);
            if (KindOf(a) == 1 && a->stuff->GetWeaponType() != b->stuff->GetWeaponType())
                return a->stuff->GetWeaponType() < b->stuff->GetWeaponType();
            if (a->stuff->protoId != b->stuff->protoId)
                return a->stuff->protoId < b->stuff->protoId;
            return a->stuff->id < b->stuff->id;
        });
        std::vector<IntrusivePtr<SceneNode>> cells;
        cells.reserve(offers.size());
        for (const IntrusivePtr<MarketItem>& offer : offers) {
            auto cell = MakeCounted<SceneNode>();
            if (IntrusivePtr<SceneNode> icon = offer->stuff->CreateIconNode(nullptr, kPlayerLevel, 1))
                cell->Attach(icon);
            auto price = MakeCounted<SceneNode>();
            // A bid replaces the price in the text: lot 35 shows 1495, not 1395, in the auction
            // colour.
            BuildTextBlock(std::to_string(offer->bid != 0 ? offer->bid : offer->price) + "#{ec}", price, 1,
                offer->auction ? 0xFFFFFF22 : 0xFFFFFFFF, 0, 0xFF000000);
            price->AlignAt(Vector2(65, 0), SceneNode::kAlignRight, -1, false);
            cell->Attach(price);
            if (offer->auction) {
                if (IntrusivePtr<SceneNode> mark
                    = IconManager::Instance()->CreateIconNode("auction", 0xFFFFFFFF, 30, -1, 0, true))
                    cell->Attach(mark);
            }
            cells.push_back(cell);
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarketBrowse_Baseline)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}
