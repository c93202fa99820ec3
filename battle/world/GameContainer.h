#pragma once

#include "core/util/file/BaseFile.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <vector>

// A unit's or a player's container of items, in display order.
class GameContainer : public Object {
public:
    GameContainer(int64_t owner, int16_t itemCapacity) : ownerId(owner), capacity(itemCapacity) { }

    // False for a cut stream and for an item of an unknown prototype: the items before it stay.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    int16_t GetCount() const { return static_cast<int16_t>(m_items.size()); }
    IntrusivePtr<Stuff> GetAt(int32_t position) const;
    // Null for id 0.
    IntrusivePtr<Stuff> FindById(int64_t id) const;
    // Appends a non-null item; neither the capacity nor duplicate ids are checked.
    void AddStuff(const IntrusivePtr<Stuff>& item);
    bool RemoveStuff(int64_t id);
    void Clear() { m_items.clear(); }
    // Logs every duplicate item id.
    bool ValidContainer() const;

    int64_t ownerId { 0 };
    int16_t capacity { 0 };

private:
    std::vector<IntrusivePtr<Stuff>> m_items;
};
