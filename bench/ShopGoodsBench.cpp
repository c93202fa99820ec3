// A shop goods page of 2000 and of 4000 cells laid out by the list rebuild (BM_ShopGoods_Road: grid filled, marks
// ordered, prices, baskets) should take at most 2 times the plain building of the same icon nodes and price texts
// into a vector (BM_ShopGoods_Baseline), and its time per cell should grow at most 1.1 times from 2000 to 4000.
#include "HeadlessTeam.h"
#include "client/GameClient.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextRun.h"
#include "model/lobby/Player.h"
#include "model/lobby/ShopAssortment.h"
#include "rules/StatBonus.h"
#include "rules/Stuff.h"
#include "screens/commerce/ShopScreen.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <vector>

namespace {

constexpr int64_t kOwner = 700;
constexpr uint16_t kGoods[] = { 50001, 50002, 10001, 10002, 20001, 49000, 50010, 53001, 54001, 58001 };
// Every mark but the restricted one, which a player who is no moderator is not shown.
constexpr int32_t kMarks[] = { 5, 4, 3, 2, 0 };
// In the cart, each twice: a basket with its count.
constexpr uint16_t kInCart[] = { 50002, 49000 };

void StartShop()
{
    static bool started = [] {
        StartOwnTeam("tarvex-shop-bench", kOwner, 100).ownPlayer->counters[Player::kCounterCoins1] = 500;
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

// One goods category of the given number of cells over the goods above, their marks in turn.
void SetGoodsPage(int32_t cells)
{
    auto part = MakeCounted<ShopPart>();
    for (size_t index = 0; index < std::size(kGoods); ++index) {
        auto item = MakeCounted<ShopItem>();
        item->id = kGoods[index];
        item->price = 40 + static_cast<int32_t>(index) * 45;
        item->state = kMarks[index % std::size(kMarks)];
        part->items.push_back(item);
    }
    part->root = MakeCounted<ShopGroup>();
    auto category = MakeCounted<ShopGroup>();
    category->name = "Goods";
    category->number = 1;
    for (int32_t cell = 0; cell < cells; ++cell)
        category->itemIds.push_back(kGoods[static_cast<size_t>(cell) % std::size(kGoods)]);
    part->root->subgroups.push_back(category);
    auto assortment = MakeCounted<ShopAssortment>();
    assortment->parts[ShopAssortment::kStuffPart] = part;
    GameClient::Instance()->shopAssortment = assortment;
}

void BM_ShopGoods_Road(benchmark::State& state)
{
    StartShop();
    SetGoodsPage(static_cast<int32_t>(state.range(0)));
    ShopScreen::ResetSharedState();
    auto shop = MakeCounted<ShopScreen>();
    for (uint16_t id : kInCart) {
        shop->cart->Add(ShopCart::kKindStuff, id, 0);
        shop->cart->Add(ShopCart::kKindStuff, id, 0);
    }
    shop->SelectPage(0);
    for (auto _ : state) {
        shop->RefreshItemList();
        benchmark::DoNotOptimize(shop->GetGrid(0)->GetItemCount());
    }
    if (shop->GetGrid(0)->GetItemCount() != state.range(0))
        state.SkipWithError("the goods page is not filled");
}
BENCHMARK(BM_ShopGoods_Road)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same icon nodes, price texts and baskets, in the group's order, into a vector.
void BM_ShopGoods_Baseline(benchmark::State& state)
{
    StartShop();
    SetGoodsPage(static_cast<int32_t>(state.range(0)));
    const ShopPart& part = *GameClient::Instance()->shopAssortment->parts[ShopAssortment::kStuffPart];
    const ShopGroup& category = *part.root->subgroups.front();
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(1);
    StatBonus bonus {};
    for (auto _ : state) {
        std::vector<IntrusivePtr<SceneNode>> cells;
        for (uint16_t id : category.itemIds) {
            auto item = MakeCounted<Stuff>();
            item->SetPrototype(id);
            IntrusivePtr<SceneNode> cell = item->CreateIconNode(&bonus, 5, 1);
            auto price = MakeCounted<SceneNode>();
            LayoutTextRun(font, "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}" + std::to_string(part.items[0]->price)
                    + "#{ec}", price.Get(), 0xFFFFFFFF, 0xFF000000, 0, true);
            cell->Attach(price);
            if (id == kInCart[0] || id == kInCart[1])
                cell->Attach(NodeTemplateCache::Instance()->Spawn("/-object/iconbasket.xml", 0));
            cells.push_back(cell);
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_ShopGoods_Baseline)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}
