#include "DispatchFuzzSupport.h"

#include "client/NameTables.h"
#include "client/config/EquipPresetTable.h"
#include "core/net/DataGram.h"
#include "core/task/TaskManager.h"
#include "model/lobby/ShopCart.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/team/TradeScreen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

constexpr std::array<uint16_t, 12> kCommerceMessagesIds = { 111, 112, 125, 126, 127, 128, 302, 303, 307, 308, 309, 310 };
constexpr uint8_t kCommerceMessagesBattleBit = 0x01;
constexpr uint8_t kCommerceMessagesScreensBit = 0x02;
constexpr uint8_t kStorageBit = 0x04;
// Two bits choose the market tab that every market message rebuilds: search, sell or deals.
constexpr int kMarketTabShift = 3;
constexpr size_t kCommerceMessagesHeaderSize = 2;
// Entries of one list that the cart takes, enough to reach every path.
constexpr size_t kCartEntries = 64;

// The screens an input opens, built on the fresh session and kept for the next inputs while no message changed them
// (one market per tab). A handler changes nothing before it has read its whole body, and then only the screen of its
// own kind: a refused message leaves every kept screen as it was built. Building them for every input made the
// target crawl.
struct KeptScreens {
    IntrusivePtr<TradeScreen> trade;
    std::array<IntrusivePtr<MarketScreen>, MarketScreen::kTabCount> markets;
    IntrusivePtr<ShopScreen> shop;
};
constexpr uint16_t kFirstMarketId = 126;
constexpr uint16_t kLastMarketId = 128;
constexpr uint16_t kFirstTradeId = 302;
constexpr uint16_t kPartnerConfirmedId = 307;
// Tasks the task manager may hold before a pass drops the killed ones.
constexpr size_t kMostTasks = 64;

KeptScreens& Kept()
{
    static KeptScreens kept;
    return kept;
}

IntrusivePtr<MarketScreen>& KeptMarket()
{
    return Kept().markets[static_cast<size_t>(MarketScreen::currentTab)];
}

template<class Made>
void PushKept(IntrusivePtr<Made>& kept, const std::function<IntrusivePtr<Made>()>& make)
{
    if (!kept)
        kept = make();
    ScreenManager::Instance()->Push(kept, 0, true);
}

void CommerceMessagesOpenScreens()
{
    KeptScreens& kept = Kept();
    PushKept<TradeScreen>(kept.trade, [] { return MakeCounted<TradeScreen>("Rival"); });
    PushKept<MarketScreen>(KeptMarket(), [] { return MakeCounted<MarketScreen>(); });
    PushKept<ShopScreen>(kept.shop, [] { return MakeCounted<ShopScreen>(); });
}

// The kept screen of the message's kind, which its handler may have changed, is built afresh for the next input.
void DropChanged(uint16_t id)
{
    // The partner's confirmation only moves the trade's state: a trade result takes it back the same way.
    if (id == kPartnerConfirmedId && Kept().trade) {
        Kept().trade->SetTradeState(TradeScreen::kStateOpen);
        return;
    }
    if (id >= kFirstTradeId)
        Kept().trade = nullptr;
    else if (id >= kFirstMarketId && id <= kLastMarketId)
        KeptMarket() = nullptr;
    else
        Kept().shop = nullptr;
}

// The screens off the stack; a task manager's pass drops the killed tasks, and with them the screens no one keeps.
void CloseScreens(bool dropped)
{
    EndInput();
    TaskManager& tasks = *Application::Instance()->GetTaskManager();
    if (dropped || tasks.GetTaskCount() > kMostTasks)
        tasks.Update();
}

// A storage holding the item ids the seeds' lots name, and a unit to apply presets to.
void FillStorage()
{
    GameClient* client = GameClient::Instance();
    client->storage = MakeCounted<GameContainer>(0, 40);
    for (int64_t id : { 500, 501 }) {
        auto item = MakeCounted<Stuff>();
        item->SetPrototype(50001);
        item->id = id;
        client->storage->AddStuff(item);
    }
    client->unitContainers[0] = MakeCounted<GameContainer>(0, 10);
}

// Presets stored from what the message left behind apply to it again without harm.
void StoreAndApply()
{
    EquipPresetTable table;
    GameClient* client = GameClient::Instance();
    if (!client->unitContainers[0] || !client->storage)
        return;
    table.Store(0, 0, nullptr);
    std::vector<uint16_t> toBuy;
    table.Apply(0, 0, toBuy);
    table.GetText(0, 0);
}

void WalkGroups(const IntrusivePtr<ShopGroup>& group)
{
    if (!group)
        return;
    group->GetHint();
    for (const IntrusivePtr<ShopGroup>& subgroup : group->subgroups)
        WalkGroups(subgroup);
}

void LookUpSection(const ShopAssortment& assortment, size_t index)
{
    IntrusivePtr<ShopPart> part = assortment.parts[index];
    assortment.BuildHotPart(index);
    if (!part)
        return;
    WalkGroups(part->root);
    for (const IntrusivePtr<ShopItem>& item : part->items) {
        assortment.FindItem(index, item->id);
        item->GetPrice(0.5f);
    }
    for (const IntrusivePtr<ShopColorItem>& item : part->colorItems)
        part->FindColorItem(item->color)->GetPrice(0.01f);
    for (const IntrusivePtr<ShopGroupItem>& item : part->groupItems)
        part->FindGroupItem(item->group)->GetPrice(0.9f);
}

// Every goods id of the read assortment in a cart, its group and colour rows on and off again, then the body.
void BuildCart(const IntrusivePtr<ShopAssortment>& assortment, float stuffFactor, float faceFactor, float abilityFactor)
{
    ShopCart cart(1, 2, 3);
    for (size_t index = 0; index < ShopAssortment::kPartCount; ++index) {
        IntrusivePtr<ShopPart> part = assortment->parts[index];
        if (!part)
            continue;
        for (size_t i = 0; i < part->items.size() && i < kCartEntries; ++i) {
            const uint16_t id = part->items[i]->id;
            cart.Add(static_cast<int32_t>(index), id, id % ShopCart::kUnitCount);
        }
        for (size_t i = 0; i < part->groupItems.size() && i < kCartEntries; ++i)
            cart.AddGroupColor(part->groupItems[i]->group, 0, static_cast<int32_t>(i % ShopCart::kUnitCount));
        for (size_t i = 0; i < part->colorItems.size() && i < kCartEntries; ++i)
            cart.AddGroupColor(0, part->colorItems[i]->color, static_cast<int32_t>(i % ShopCart::kUnitCount));
    }
    cart.GetTotalPrice(assortment, stuffFactor, faceFactor, abilityFactor);
    cart.current = cart.chosen;
    for (int32_t unit = 0; unit < ShopCart::kUnitCount; ++unit) {
        cart.GetCount(ShopCart::kKindFace, 0, unit);
        cart.GetIds(ShopCart::kKindFace, unit);
        cart.RemoveGroupColor(0, 1, unit);
    }
    cart.GetTotalPrice(assortment, stuffFactor, faceFactor, abilityFactor);
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    cart.Write(*body);
    const size_t expected = 106 + 4 * (cart.stuff.size() + cart.abilities.size());
    if (static_cast<size_t>(body->GetSize()) != expected)
        std::abort();
}

// Every shop and market lookup on what the message left behind.
void LookUpEverything()
{
    GameClient* client = GameClient::Instance();
    float factors[ShopAssortment::kPartCount] = { 1.0f, 1.0f, 1.0f };
    for (int32_t kind = ShopBonus::kDiscountStuff; kind <= ShopBonus::kUnlockFeature; ++kind) {
        IntrusivePtr<ShopBonus> bonus = client->shopBonuses.FindBonus(kind);
        if (bonus && kind < static_cast<int32_t>(ShopAssortment::kPartCount))
            factors[kind] = bonus->GetPriceFactor();
    }
    std::set<int64_t> stuff;
    std::set<int64_t> face;
    std::set<int64_t> ability;
    client->shopBonuses.CollectUnlocks(stuff, face, ability);

    for (const IntrusivePtr<MarketPage>& page : { client->marketPage, client->marketPage2, client->marketRecord }) {
        if (!page)
            continue;
        page->FindConcluded();
        for (const IntrusivePtr<MarketItem>& lot : page->items)
            CanSellOnMarket(lot->stuff);
    }

    if (IntrusivePtr<ShopAssortment> assortment = client->shopAssortment) {
        for (size_t index = 0; index < ShopAssortment::kPartCount; ++index)
            LookUpSection(*assortment, index);
        assortment->BuildHotPart(ShopAssortment::kPartCount);
        BuildCart(assortment, factors[0], factors[1], factors[2]);
    }
}


// The open trade's moves on what the message left in its containers.
void MoveTradeItems()
{
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kTradeScreen]);
    auto* trade = dynamic_cast<TradeScreen*>(found.Get());
    if (!trade)
        return;
    trade->QuickMove(TradeScreen::kOwnItems, 0);
    trade->PickOrDrop(TradeScreen::kOwnItems, 0);
    trade->PickOrDrop(TradeScreen::kOwnOffer, 0);
    trade->MoveAll(TradeScreen::kOwnItems);
    trade->PickOrDrop(TradeScreen::kOwnOffer, 0);
    trade->SortContainer(TradeScreen::kPartnerOffer);
    trade->DropHeldStuff();
    trade->MoveAll(TradeScreen::kOwnOffer);
    trade->CheckRoom();
}
}

// First byte: the message among the commerce ids; second: battle, open screens and filled storage flags and the
// market's tab; the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kCommerceMessagesHeaderSize)
        return 0;
    StartHeadlessClient();
    const uint16_t id = kCommerceMessagesIds[data[0] % kCommerceMessagesIds.size()];
    ResetSession((data[1] & kCommerceMessagesBattleBit) != 0, true);
    MarketScreen::currentTab = (data[1] >> kMarketTabShift) % MarketScreen::kTabCount;
    const bool screens = (data[1] & kCommerceMessagesScreensBit) != 0;
    if (screens)
        CommerceMessagesOpenScreens();
    if (data[1] & kStorageBit)
        FillStorage();

    IntrusivePtr<MemoryFile> payload = MakeCounted<MemoryFile>();
    *payload << id;
    payload->Write(data + kCommerceMessagesHeaderSize, static_cast<int32_t>(size - kCommerceMessagesHeaderSize));
    const bool accepted = GameClient::Instance()->Dispatch(DataGramFromStream(payload));
    StoreAndApply();
    LookUpEverything();
    MoveTradeItems();
    if (screens && accepted)
        DropChanged(id);
    CloseScreens(screens && accepted);
    return 0;
}
