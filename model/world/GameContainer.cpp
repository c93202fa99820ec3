/*
 * Keeps an ordered list of shared item pointers, where the index in the list is the display
 * position. Lookups scan the list from the front and return the first match, so the order also
 * decides which of several fitting items is found. Reading, writing and copying share one stream
 * form: owner, capacity, count, then the items. Sorting and stack merging change the list in
 * place, and merging also asks the session which items are on the market.
 */
#include "model/world/GameContainer.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "model/lobby/SessionState.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <array>

namespace {

// Pre-game weight of an item by its kind code.
constexpr std::array<float, 11> kKindFactors = { 0.14f, 0.14f, 0.09f, 0.09f, 0.06f, 0.07f, 0, 0, 0, 0, 0 };
constexpr float kKindFactorFloor = 0.01f;
constexpr float kKindFactorExtra = 0.1f;
constexpr int32_t kChargePerPersonal = 40;
constexpr int32_t kChargePerOther = 200;
constexpr int32_t kMostCharge = 1000;

// The -1 for an item without a prototype sorts it before the non-negative kinds and keeps it out
// of the factor table.
int32_t KindOf(const Stuff& item)
{
    return item.GetPrototype() ? item.GetPrototype()->GetKind() : -1;
}

// An item without a prototype gets 0, which the merge code treats as not stackable, since it asks
// for more than 1.
int16_t StackSizeOf(const Stuff& item)
{
    return item.GetPrototype() ? static_cast<int16_t>(item.GetPrototype()->count) : int16_t { 0 };
}

bool IsSpecial(const Stuff& item)
{
    return (item.GetPrototype() && item.GetPrototype()->special != 0) || item.IsModified();
}

struct SortOrder {
    bool operator()(const IntrusivePtr<Stuff>& a, const IntrusivePtr<Stuff>& b) const
    {
        return CompareStuffForSort(a, b);
    }
};

}

// Kind and prototype ascend, while durability, count and id descend, so the least worn and fullest
// items come first within a prototype. The id is the last tie-breaker; two entries that agree in
// this too count as equal, and Sort depends on that.
bool CompareStuffForSort(const IntrusivePtr<Stuff>& a, const IntrusivePtr<Stuff>& b)
{
    const int32_t kindA = KindOf(*a);
    const int32_t kindB = KindOf(*b);
    if (kindA != kindB)
        return kindA < kindB;
    if (a->protoId != b->protoId)
        return a->protoId < b->protoId;
    if (a->durability != b->durability)
        return a->durability > b->durability;
    if (a->count != b->count)
        return a->count > b->count;
    return a->id > b->id;
}

GameContainer::GameContainer(BaseFile& stream)
{
    Read(stream);
}

GameContainer::GameContainer(const GameContainer& other)
    : Object()
{
    // The copy goes through the stream form, so what Write and Read leave out of an item is not
    // carried over. The seek is needed because writing leaves the position at the end.
    auto stream = MakeCounted<MemoryFile>();
    other.Write(*stream);
    stream->Seek(0, BaseFile::kSeekBegin);
    Read(*stream);
}

bool GameContainer::Read(BaseFile& stream)
{
    Clear();
    uint16_t itemCapacity = 0;
    uint16_t count = 0;
    stream >> ownerId >> itemCapacity >> count;
    // The count is checked before use; on a cut header the container is left empty and keeps its
    // former capacity.
    if (stream.HasOverrun())
        return false;
    capacity = static_cast<int16_t>(itemCapacity);
    for (uint16_t index = 0; index < count; ++index) {
        auto item = MakeCounted<Stuff>();
        if (item->Read(stream)) {
            m_items.push_back(item);
            continue;
        }
        // An unknown item's size is unknown too: what follows cannot be found.
        if (stream.HasOverrun())
            LogLine(LogLevelWarning) << "GameContainer: item " << static_cast<uint32_t>(index) << " of "
                                     << static_cast<uint32_t>(count) << " is cut";
        else
            LogLine(LogLevelWarning) << "GameContainer: item " << static_cast<uint32_t>(index)
                                     << " has an unknown prototype: " << static_cast<uint32_t>(item->protoId);
        return false;
    }
    // The result is ignored on purpose of the return value: duplicate ids are logged, but the read
    // still succeeds.
    ValidContainer();
    return true;
}

void GameContainer::Write(BaseFile& stream) const
{
    stream << ownerId << static_cast<uint16_t>(capacity) << static_cast<uint16_t>(GetCount());
    for (const IntrusivePtr<Stuff>& item : m_items)
        item->Write(stream);
}

bool GameContainer::HasRoomFor(int16_t count) const
{
    return static_cast<int16_t>(GetCount() + count) <= capacity;
}

IntrusivePtr<Stuff> GameContainer::GetAt(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(position)];
}

IntrusivePtr<Stuff> GameContainer::FindById(int64_t id) const
{
    // Id 0 does not identify an item, so RemoveStuff, which searches through here, also returns
    // false for it. RemoveItem handles such items by pointer.
    if (id == 0)
        return nullptr;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

IntrusivePtr<Stuff> GameContainer::FindByProtoId(uint16_t protoId) const
{
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (item->protoId == protoId)
            return item;
    }
    return nullptr;
}

int32_t GameContainer::CountProto(uint16_t protoId, int32_t& total) const
{
    total = 0;
    int32_t found = 0;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (item->protoId != protoId)
            continue;
        ++found;
        total += std::max<int32_t>(item->count, 0);
    }
    return found;
}

IntrusivePtr<Stuff> GameContainer::FindUpgradeFor(uint16_t protoId) const
{
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (KindOf(*item) != StuffProto::kKindUpgrade)
            continue;
        // The cast relies on the kind test before it, which also passes over items without a
        // prototype.
        if (static_cast<const StuffUpgradeProto&>(*item->GetPrototype()).installedprotoid == protoId)
            return item;
    }
    return nullptr;
}

IntrusivePtr<Stuff> GameContainer::FindUpgradeFor(uint16_t weaponProtoId, uint16_t partId) const
{
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (KindOf(*item) != StuffProto::kKindUpgrade)
            continue;
        const auto& proto = static_cast<const StuffUpgradeProto&>(*item->GetPrototype());
        if (proto.forprotoid == weaponProtoId && proto.installedprotoid == partId)
            return item;
    }
    return nullptr;
}

IntrusivePtr<Stuff> GameContainer::FindAmmoFor(const IntrusivePtr<Stuff>& weapon) const
{
    if (!weapon || weapon->GetAmmoPerShot() == 0)
        return nullptr;
    const std::vector<int32_t>& supply = weapon->GetSupplyList();
    // The container's order decides, not the order of the supply list: the frontmost item whose
    // prototype appears anywhere in the list is taken.
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (std::ranges::find(supply, static_cast<int32_t>(item->protoId)) != supply.end())
            return item;
    }
    return nullptr;
}

bool GameContainer::HasWeapon() const
{
    return std::ranges::any_of(m_items, [](const IntrusivePtr<Stuff>& item) {
        return KindOf(*item) == StuffProto::kKindWeapon;
    });
}

int32_t GameContainer::GetWeight() const
{
    int32_t weight = 0;
    for (const IntrusivePtr<Stuff>& item : m_items)
        weight += item->GetWeight();
    return weight;
}

int64_t GameContainer::GetIdSum() const
{
    // The sum is unsigned because signed overflow is undefined in C++, while unsigned addition
    // wraps.
    uint64_t sum = 0;
    for (const IntrusivePtr<Stuff>& item : m_items)
        sum += static_cast<uint64_t>(item->id);
    return static_cast<int64_t>(sum);
}

bool GameContainer::Equals(const IntrusivePtr<GameContainer>& other) const
{
    if (!other || other->GetCount() != GetCount())
        return false;
    // The counts were compared first, so the same index can be used in both lists. The same items
    // in another order do not count as equal.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const IntrusivePtr<Stuff>& mine = m_items[i];
        const IntrusivePtr<Stuff>& theirs = other->m_items[i];
        if (!mine || !theirs || mine->Compare(theirs) != Stuff::kCompareIdentical)
            return false;
    }
    return true;
}

// Adds the factor of each item's kind, and a flat 0.1 once the sum exceeds 0.01. Two items of kind
// 0 give 0.14 + 0.14 + 0.1 = 0.38, while a container holding only kinds 6 to 10 stays at 0 and
// gets no extra.
float GameContainer::GetKindFactorSum() const
{
    float sum = 0.0f;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        const int32_t kind = KindOf(*item);
        if (kind >= 0 && static_cast<size_t>(kind) < kKindFactors.size())
            sum += kKindFactors[static_cast<size_t>(kind)];
    }
    return sum > kKindFactorFloor ? sum + kKindFactorExtra : sum;
}

int16_t GameContainer::CountSpecialItems() const
{
    return static_cast<int16_t>(std::ranges::count_if(m_items, [](const IntrusivePtr<Stuff>& item) {
        return IsSpecial(*item);
    }));
}

int32_t GameContainer::SumSpecialItemCharge(int32_t n) const
{
    int32_t sum = 0;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (!IsSpecial(*item))
            continue;
        const int32_t factor = item->IsPersonal() ? kChargePerPersonal : kChargePerOther;
        // The limit applies to each item, not to the sum. For n = 10 a personal item adds 400 and
        // another one min(2000, 1000) = 1000, together 1400.
        sum += std::min(n * factor, kMostCharge);
    }
    return sum;
}

bool GameContainer::ValidContainer() const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        const IntrusivePtr<Stuff>& item = m_items[index];
        if (!item) {
            LogLine(LogLevelWarning) << "ValidContainer: stuff not found. index: " << static_cast<uint64_t>(index);
            return false;
        }
        // The inner loop also meets the item itself, so 1 is the normal count and 2 means a
        // duplicate. The method returns at the first id found twice, after logging its repeats;
        // ids further on are then not examined. The cost grows with the square of the item count.
        int32_t same = 0;
        for (const IntrusivePtr<Stuff>& other : m_items) {
            if (!other || other->id != item->id)
                continue;
            if (++same > 1)
                LogLine(LogLevelWarning) << "Dublicate ID: " << other->id << ", proto: "
                                         << static_cast<uint32_t>(other->protoId);
        }
        if (same > 1) {
            LogLine(LogLevelWarning) << "ValidContainer: stuff dublicate found. ID: " << item->id << ", proto: "
                                     << static_cast<uint32_t>(item->protoId);
            return false;
        }
    }
    return true;
}

void GameContainer::AddStuff(const IntrusivePtr<Stuff>& item, int32_t position)
{
    if (!item)
        return;
    m_items.push_back(item);
    // The iterator is taken after push_back, which may reallocate the list and invalidate earlier
    // ones.
    if (position >= 0)
        PlaceAt(m_items.end() - 1, position);
}

bool GameContainer::RemoveStuff(int64_t id)
{
    IntrusivePtr<Stuff> item = FindById(id);
    if (!item)
        return false;
    // Erases by pointer, so another item with the same id stays in the list.
    std::erase(m_items, item);
    return true;
}

bool GameContainer::Contains(const IntrusivePtr<Stuff>& item) const
{
    return item && std::ranges::find(m_items, item) != m_items.end();
}

bool GameContainer::RemoveItem(const IntrusivePtr<Stuff>& item)
{
    return item && std::erase(m_items, item) > 0;
}

bool GameContainer::MoveStuff(int64_t id, int32_t position)
{
    // Compares ids directly instead of using FindById, because PlaceAt needs the iterator. Unlike
    // FindById, this also matches id 0.
    auto found = std::ranges::find_if(m_items, [id](const IntrusivePtr<Stuff>& item) { return item->id == id; });
    if (found == m_items.end())
        return false;
    PlaceAt(found, position);
    return true;
}

void GameContainer::PlaceAt(std::vector<IntrusivePtr<Stuff>>::iterator found, int32_t position)
{
    // This copy keeps the item alive while its entry is erased. The position counts in the list
    // without the item: moving A to 2 in A, B, C, D leaves B, C, D first and then gives B, C, A,
    // D.
    IntrusivePtr<Stuff> item = *found;
    m_items.erase(found);
    if (position >= static_cast<int32_t>(m_items.size()))
        m_items.push_back(item);
    else if (position <= 0)
        m_items.insert(m_items.begin(), item);
    else
        m_items.insert(m_items.begin() + position, item);
}

void GameContainer::Sort()
{
    if (m_items.empty())
        return;
    // A set drops entries that compare equal, so the sizes are compared before the list is
    // overwritten; on a mismatch the old order and all items stay.
    std::set<IntrusivePtr<Stuff>, SortOrder> sorted(m_items.begin(), m_items.end());
    if (sorted.size() != m_items.size()) {
        LogLine(LogLevelError) << "Container::Sort() fail: stuff lost.";
        return;
    }
    m_items.assign(sorted.begin(), sorted.end());
}

bool GameContainer::MergeStacks(uint16_t protoId, std::set<int64_t>* removedIds)
{
    if (protoId != 0)
        return MergeStacksOf(protoId, removedIds);
    // The prototypes are collected first because MergeStacksOf erases from the list, which would
    // invalidate a loop over it.
    std::set<uint16_t> stackable;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (StackSizeOf(*item) > 1)
            stackable.insert(item->protoId);
    }
    bool changed = false;
    // The call stands left of the "||" so that it runs for each prototype, even after an earlier
    // one has changed something.
    for (uint16_t id : stackable)
        changed = MergeStacksOf(id, removedIds) || changed;
    return changed;
}

// Pools the counts of the prototype's items and deals them out again from the front. With a stack
// size of 50 and counts 30, 40 and 10 the pool is 80: the first item gets 50, the second 30, and
// the third is removed. The items change in place, so other holders of the same pointers see the
// new counts.
bool GameContainer::MergeStacksOf(uint16_t protoId, std::set<int64_t>* removedIds)
{
    const SessionState* session = SessionState::Instance();
    std::vector<IntrusivePtr<Stuff>> candidates;
    int32_t remaining = 0;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        // Items on the market are left out of both the pool and the refill, so their counts
        // neither feed other stacks nor change.
        if (item->protoId != protoId || StackSizeOf(*item) <= 1 || session->IsOnMarket(item->id))
            continue;
        candidates.push_back(item);
        remaining += item->count;
    }
    bool changed = false;
    // Walks the separate candidate list, so erasing from the container does not disturb the loop,
    // and the removed item stays alive through its pointer there.
    for (const IntrusivePtr<Stuff>& item : candidates) {
        const int16_t stackSize = StackSizeOf(*item);
        if (remaining > 0) {
            const auto count = static_cast<int16_t>(std::min<int32_t>(remaining, stackSize));
            // The old count must be compared before it is overwritten; stacks that already hold
            // the right amounts report no change.
            changed = changed || item->count != count;
            item->count = count;
        } else {
            if (removedIds)
                removedIds->insert(item->id);
            std::erase(m_items, item);
            changed = true;
        }
        // This may go below zero after a partly filled stack, and the items that follow then take
        // the removal branch.
        remaining -= stackSize;
    }
    return changed;
}
