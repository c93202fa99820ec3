#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Entries of a list by exact nick, (*entry)->nick, several of one nick allowed. Open addressing over a table of a
// power of two with linear probing: a lookup costs a hash and a probe or two, and nothing is allocated per entry.
template<class Entry>
class NickIndex {
public:
    void Add(Entry entry)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        Place(Slot { HashOf(Nick(entry)), entry, true });
        ++m_count;
    }

    // Calls visit(entry) for each entry of exactly that nick.
    template<class Visit>
    void ForEach(const std::string& nick, Visit visit) const
    {
        if (m_count == 0)
            return;
        const uint64_t hash = HashOf(nick);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].used; i = (i + 1) & mask) {
            if (m_slots[i].hash == hash && Nick(m_slots[i].entry) == nick)
                visit(m_slots[i].entry);
        }
    }

    // False when the entry is not indexed.
    bool Erase(Entry entry)
    {
        if (m_count == 0)
            return false;
        const uint64_t hash = HashOf(Nick(entry));
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].used; i = (i + 1) & mask) {
            if (m_slots[i].entry == entry) {
                Vacate(i);
                --m_count;
                return true;
            }
        }
        return false;
    }

    void Clear()
    {
        m_slots.clear();
        m_count = 0;
    }

    size_t GetCount() const { return m_count; }

private:
    struct Slot {
        uint64_t hash { 0 };
        Entry entry {};
        bool used { false };
    };

    static constexpr size_t kFirstSize = 16;

    static const std::string& Nick(const Entry& entry) { return (*entry)->nick; }
    static uint64_t HashOf(const std::string& nick) { return std::hash<std::string_view> {}(nick); }

    void Place(const Slot& slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? kFirstSize : old.size() * 2, Slot {});
        for (const Slot& slot : old) {
            if (slot.used)
                Place(slot);
        }
    }

    // Empties slot i and moves back the later slots of its run that would no longer be found past the gap.
    void Vacate(size_t i)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t j = (i + 1) & mask; m_slots[j].used; j = (j + 1) & mask) {
            const size_t home = m_slots[j].hash & mask;
            // The slot stays where it is when its home lies cyclically in (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays)
                continue;
            m_slots[i] = m_slots[j];
            i = j;
        }
        m_slots[i] = Slot {};
    }

    std::vector<Slot> m_slots;
    size_t m_count { 0 };
};
