/*
 * Loads, saves and searches an owner's list of items. Read and Write must keep the same field
 * order: owner, capacity, count, then the items. Ids are expected to be unique, but AddStuff does
 * not check this; ValidContainer reports repeats in the log.
 */
#include "battle/world/GameContainer.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

#include <algorithm>

bool GameContainer::Read(BaseFile& stream)
{
    Clear();
    uint16_t itemCapacity = 0;
    uint16_t count = 0;
    stream >> ownerId >> itemCapacity >> count;
    if (stream.HasOverrun())
        return false;
    // Write casts the other way, so a capacity of -1 travels as 65535 and comes back as -1.
    capacity = static_cast<int16_t>(itemCapacity);
    for (uint16_t index = 0; index < count; ++index) {
        auto item = MakeCounted<Stuff>();
        if (!item->Read(stream)) {
            LogLine(LogLevelWarning) << "GameContainer: unreadable item " << static_cast<uint32_t>(index) << " of "
                                     << static_cast<uint32_t>(count);
            // Items read before the failure stay in the list: if item 2 is unreadable, items 0 and
            // 1 remain.
            return false;
        }
        m_items.push_back(item);
    }
    // The result is not used: duplicates are logged, and the read still succeeds.
    ValidContainer();
    return true;
}

void GameContainer::Write(BaseFile& stream) const
{
    stream << ownerId << static_cast<uint16_t>(capacity) << static_cast<uint16_t>(GetCount());
    for (const IntrusivePtr<Stuff>& item : m_items)
        item->Write(stream);
}

IntrusivePtr<Stuff> GameContainer::GetAt(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(position)];
}

IntrusivePtr<Stuff> GameContainer::FindById(int64_t id) const
{
    // Zero counts as no id, so an item with id 0 cannot be found or removed through this.
    if (id == 0)
        return nullptr;
    for (const IntrusivePtr<Stuff>& item : m_items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

void GameContainer::AddStuff(const IntrusivePtr<Stuff>& item)
{
    if (item)
        m_items.push_back(item);
}

bool GameContainer::RemoveStuff(int64_t id)
{
    IntrusivePtr<Stuff> item = FindById(id);
    if (!item)
        return false;
    std::erase(m_items, item);
    return true;
}

bool GameContainer::ValidContainer() const
{
    for (const IntrusivePtr<Stuff>& item : m_items) {
        // Each item also meets itself, so a unique id ends at 1. For ids 7, 7, 9 the first item
        // reaches 2 and the check ends there.
        int32_t same = 0;
        for (const IntrusivePtr<Stuff>& other : m_items) {
            if (other->id != item->id)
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
