/*
 * Reads the shop's sections from a stream and answers lookups and price questions about them. Data
 * comes in from the top down: the assortment reads its sections, a section its three goods lists
 * and then its category tree, and the tree reads itself recursively. These readers return false
 * once the stream has run out, and their callers pass that up. A hot page is built as a new
 * section that shares its item objects with the original.
 */
#include "model/lobby/ShopAssortment.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "gui/LanguageResources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <tuple>

namespace {

// A factor of exactly 0.99f, as a 1 percent discount gives, is not above the limit and still
// lowers the price.
constexpr float kNoDiscountAbove = 0.99f;
constexpr const char* kHintKey = "Screen.Shop.hintcategory";

int32_t ReadState(BaseFile& stream)
{
    int8_t state = 0;
    stream >> state;
    return state;
}

// Reads count entries; stops at the end of the stream.
template<class Entry, class ReadEntry>
bool ReadList(BaseFile& stream, std::vector<IntrusivePtr<Entry>>& list, ReadEntry&& read)
{
    uint16_t count = 0;
    stream >> count;
    // The overrun test ends the loop early, so a cut stream that announces 60000 entries does not
    // create them all. The entry during which the stream ran out is still appended.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto entry = MakeCounted<Entry>();
        read(*entry);
        list.push_back(entry);
    }
    return !stream.HasOverrun();
}

// The first entry whose key matches; null with the Warning line when there is none.
template<class Entry, class Key>
IntrusivePtr<Entry> FindEntry(
    const std::vector<IntrusivePtr<Entry>>& list, Key Entry::*field, int64_t key, const char* missText)
{
    // The comparison is made at 64 bits, so a wanted group of 65537 is not cut down to 1 and
    // cannot match group 1.
    auto found = std::ranges::find_if(list, [&](const IntrusivePtr<Entry>& entry) { return (*entry).*field == key; });
    if (found != list.end())
        return *found;
    LogLine(LogLevelWarning) << missText << key;
    return nullptr;
}

bool IsOnHotPage(const ShopItem& item)
{
    return item.state == ShopAssortment::kStateHot || item.state == ShopAssortment::kStateNew;
}

// Negating the state lets an ascending sort put higher states first: (-5, 200, 7) comes before
// (-3, 100, 2).
auto HotOrder(const ShopItem& item)
{
    return std::make_tuple(-static_cast<int64_t>(item.state), item.price, item.id);
}

}

int32_t GetDiscountedPrice(int32_t price, float factor)
{
    if (price <= 1 || factor > kNoDiscountAbove)
        return price;
    // Adding a half and rounding down rounds to the nearest: 0.75 times 10 is 7.5, plus 0.5 is 8,
    // so the price is 8.
    float discounted = factor * static_cast<float>(price);
    discounted += 0.5f;
    // Also catches a negative or not-a-number factor before the conversion.
    if (!(discounted >= 1.0f))
        return 1;
    return static_cast<int32_t>(std::floor(discounted));
}

void ShopItem::Read(BaseFile& stream, bool withDays)
{
    stream >> id >> price;
    state = ReadState(stream);
    if (withDays)
        stream >> days;
}

void ShopColorItem::Read(BaseFile& stream)
{
    stream >> color >> argb >> price;
    state = ReadState(stream);
}

void ShopGroupItem::Read(BaseFile& stream)
{
    stream >> group >> price;
    state = ReadState(stream);
}

bool ShopGroup::Read(BaseFile& stream, int32_t depth)
{
    // Depth 16 is still read and 17 refused, which bounds the recursion.
    if (depth > kMaxDepth) {
        LogLine(LogLevelWarning) << "ShopGroup: categories nested deeper than " << kMaxDepth;
        return false;
    }
    stream >> name >> number;
    uint16_t count = 0;
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        uint16_t id = 0;
        stream >> id;
        itemIds.push_back(id);
    }
    stream >> count;
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto group = MakeCounted<ShopGroup>();
        // A refused subcategory leaves its bytes unread, so the stream position no longer fits and
        // all levels above must stop too.
        if (!group->Read(stream, depth + 1))
            return false;
        subgroups.push_back(group);
    }
    return !stream.HasOverrun();
}

std::string ShopGroup::GetHint() const
{
    char digits[16];
    // Number 7 gives 07 and 123 stays 123.
    std::snprintf(digits, sizeof(digits), "%.2d", number);
    return LanguageResources::Instance()->GetText(kHintKey + std::string(digits));
}

bool ShopPart::Read(BaseFile& stream, bool withDays)
{
    ReadList(stream, items, [&](ShopItem& item) { item.Read(stream, withDays); });
    ReadList(stream, colorItems, [&](ShopColorItem& item) { item.Read(stream); });
    ReadList(stream, groupItems, [&](ShopGroupItem& item) { item.Read(stream); });
    // One check covers the three lists above and keeps the tree from being read after a cut.
    if (stream.HasOverrun())
        return false;
    root = MakeCounted<ShopGroup>();
    return root->Read(stream);
}

bool ShopAssortment::Read(BaseFile& stream)
{
    int32_t unused = 0;
    uint16_t count = 0;
    stream >> unused >> name >> count;
    // A count above 3 leaves the further sections unread, and one below 3 leaves the later entries
    // of parts as they were.
    for (size_t index = 0; index < count && index < kPartCount && !stream.HasOverrun(); ++index) {
        auto part = MakeCounted<ShopPart>();
        if (!part->Read(stream, index == kFacePart))
            return false;
        // A section is stored only once it was read whole; after a failure the earlier ones
        // remain.
        parts[index] = part;
    }
    return !stream.HasOverrun();
}

IntrusivePtr<ShopItem> ShopPart::FindItem(uint16_t id) const
{
    return FindEntry(items, &ShopItem::id, id, "ShopPart: ShopItem not found. id: ");
}

IntrusivePtr<ShopColorItem> ShopPart::FindColorItem(uint8_t color) const
{
    return FindEntry(colorItems, &ShopColorItem::color, color, "ShopPart: ShopColorItem not found. id: ");
}

IntrusivePtr<ShopGroupItem> ShopPart::FindGroupItem(int32_t group) const
{
    return FindEntry(groupItems, &ShopGroupItem::group, group, "ShopPart: ShopGroupItem not found. Group: ");
}

IntrusivePtr<ShopPart> ShopAssortment::GetPart(size_t index) const
{
    if (index < kPartCount && parts[index])
        return parts[index];
    LogLine(LogLevelWarning) << "ShopAssortment: section not found: " << static_cast<uint64_t>(index);
    return nullptr;
}

IntrusivePtr<ShopItem> ShopAssortment::FindItem(size_t index, uint16_t id) const
{
    IntrusivePtr<ShopPart> part = GetPart(index);
    return part ? part->FindItem(id) : nullptr;
}

IntrusivePtr<ShopPart> ShopAssortment::BuildHotPart(size_t index) const
{
    IntrusivePtr<ShopPart> section = GetPart(index);
    if (!section)
        return nullptr;
    std::vector<IntrusivePtr<ShopItem>> hot;
    std::ranges::copy_if(section->items, std::back_inserter(hot), [](const IntrusivePtr<ShopItem>& item) {
        return IsOnHotPage(*item);
    });
    std::ranges::stable_sort(hot, {}, [](const IntrusivePtr<ShopItem>& item) { return HotOrder(*item); });
    // Only neighbours are compared, so the sort has to come first. Entries are repeats when state,
    // price and id all agree; one id at two prices stays twice.
    auto repeats = std::ranges::unique(hot, {}, [](const IntrusivePtr<ShopItem>& item) { return HotOrder(*item); });
    hot.erase(repeats.begin(), repeats.end());

    auto page = MakeCounted<ShopPart>();
    // The page gets its own root even when the section has none, because the loop below fills the
    // root's ids.
    page->root = MakeCounted<ShopGroup>();
    if (section->root) {
        page->root->name = section->root->name;
        page->root->number = section->root->number;
    }
    for (const IntrusivePtr<ShopItem>& item : hot) {
        page->items.push_back(item);
        page->root->itemIds.push_back(item->id);
    }
    return page;
}
