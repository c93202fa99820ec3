#pragma once

#include "core/util/file/BaseFile.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <set>
#include <vector>

// A unit's or a player's container of items, in display order.
class GameContainer : public Object {
public:
    GameContainer(int64_t owner, int16_t itemCapacity) : ownerId(owner), capacity(itemCapacity) { }
    // Reads the stream form; what the read reports is not kept.
    explicit GameContainer(BaseFile& stream);
    // Deep: the copy holds new items equal to the source's.
    GameContainer(const GameContainer& other);
    GameContainer& operator=(const GameContainer&) = delete;

    // False for a cut stream and for an item of an unknown prototype: the items before it stay.
    bool Read(BaseFile& stream);
    void Write(BaseFile& stream) const;

    int16_t GetCount() const { return static_cast<int16_t>(m_items.size()); }
    bool HasRoomFor(int16_t count) const;
    IntrusivePtr<Stuff> GetAt(int32_t position) const;
    // Null for id 0.
    IntrusivePtr<Stuff> FindById(int64_t id) const;
    // This very item, whatever its id.
    bool Contains(const IntrusivePtr<Stuff>& item) const;
    IntrusivePtr<Stuff> FindByProtoId(uint16_t protoId) const;
    // The number of items of the prototype; total: their stack counts, negative counts adding nothing.
    int32_t CountProto(uint16_t protoId, int32_t& total) const;
    // The first upgrade that installs the part.
    IntrusivePtr<Stuff> FindUpgradeFor(uint16_t protoId) const;
    // The first upgrade for the weapon prototype that installs the part.
    IntrusivePtr<Stuff> FindUpgradeFor(uint16_t weaponProtoId, uint16_t partId) const;
    // The first item the weapon accepts as ammunition; null for a weapon that uses none.
    IntrusivePtr<Stuff> FindAmmoFor(const IntrusivePtr<Stuff>& weapon) const;
    bool HasWeapon() const;
    int32_t GetWeight() const;
    // Wraps.
    int64_t GetIdSum() const;
    // Position by position the same items and installed parts.
    bool Equals(const IntrusivePtr<GameContainer>& other) const;
    float GetKindFactorSum() const;
    int16_t CountSpecialItems() const;
    int32_t SumSpecialItemCharge(int32_t n) const;
    // Logs every duplicate item id.
    bool ValidContainer() const;

    void Clear() { m_items.clear(); }
    // Appends a non-null item and moves it to a position >= 0; neither the capacity nor duplicate ids are checked.
    void AddStuff(const IntrusivePtr<Stuff>& item, int32_t position = -1);
    bool RemoveStuff(int64_t id);
    // This very item, whatever its id: a server may send id 0 or one id twice.
    bool RemoveItem(const IntrusivePtr<Stuff>& item);
    // At the end for a position past the others, at the front for 0 or less.
    bool MoveStuff(int64_t id, int32_t position);
    // By kind, prototype, durability, count and id; unchanged with an Error line when two entries are equal.
    void Sort();
    // Fills the first stacks of the prototype (every stackable prototype for 0) and removes the emptied ones,
    // leaving items on the market alone; removedIds, when given, receives the ids of the removed items.
    bool MergeStacks(uint16_t protoId, std::set<int64_t>* removedIds);

    int64_t ownerId { 0 };
    int16_t capacity { 0 };

private:
    void PlaceAt(std::vector<IntrusivePtr<Stuff>>::iterator found, int32_t position);
    bool MergeStacksOf(uint16_t protoId, std::set<int64_t>* removedIds);

    std::vector<IntrusivePtr<Stuff>> m_items;
};

// Whether a goes strictly before b in a sorted container.
bool CompareStuffForSort(const IntrusivePtr<Stuff>& a, const IntrusivePtr<Stuff>& b);
