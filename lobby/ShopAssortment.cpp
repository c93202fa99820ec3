/*
 * Decodes the shop's goods from a binary stream into a tree of counted objects. The assortment
 * reads up to three sections; each holds a list of items, one of colours and one of groups, then
 * its category tree, which reads itself recursively. Lists share one counted format, and a failure
 * at a lower level ends the whole read with false.
 */
#include "lobby/ShopAssortment.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

namespace {

// The wire holds one signed byte, widened here: 0xFF becomes -1.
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
    // The overrun test keeps a large count in a cut body from filling the list with up to 65535
    // empty entries.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto entry = MakeCounted<Entry>();
        read(*entry);
        list.push_back(entry);
    }
    return !stream.HasOverrun();
}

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
    // Tested before anything is read, so data cannot drive the recursion past 16 levels of stack.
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
        if (!group->Read(stream, depth + 1))
            return false;
        subgroups.push_back(group);
    }
    return !stream.HasOverrun();
}

bool ShopPart::Read(BaseFile& stream, bool withDays)
{
    ReadList(stream, items, [&](ShopItem& item) { item.Read(stream, withDays); });
    ReadList(stream, colorItems, [&](ShopColorItem& item) { item.Read(stream); });
    ReadList(stream, groupItems, [&](ShopGroupItem& item) { item.Read(stream); });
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
    for (size_t index = 0; index < count && index < kPartCount && !stream.HasOverrun(); ++index) {
        auto part = MakeCounted<ShopPart>();
        if (!part->Read(stream, index == kFacePart))
            return false;
        // Stored only after a complete read, so a failing section never takes its slot while the
        // earlier ones stay.
        parts[index] = part;
    }
    return !stream.HasOverrun();
}
