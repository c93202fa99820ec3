/*
 * Remembers what a unit carries as a preset and later rebuilds that outfit from the unit's
 * inventory and the shared storage. Store keeps prototypes, parts and modifications rather than
 * item ids, so Apply may pick other items of the same kind. Apply works on an Outfit of copies:
 * PresetMatcher chooses the items, installs missing parts and lists what to buy, and Commit writes
 * the result to the session only after the checks have passed. GetText describes a preset for
 * display.
 */
#include "client/config/EquipPresetTable.h"

#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "model/world/GameContainer.h"
#include "rules/PrototypeRepository.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int16_t kWorkCapacity = 2000;
// Indexed by upgrade position, so the order must match that of the upgrades array.
constexpr std::array<const char*, EquipPresetItem::kUpgrades> kPartKeys = { "stuff.silencer", "stuff.optic.suboptic",
    "stuff.weapon.subgrenadelauncher", "stuff.weapon.subsword", "stuff.laser" };

bool IsWeapon(const Stuff& item)
{
    return item.GetPrototype() && item.GetPrototype()->GetKind() == StuffProto::kKindWeapon;
}

// The size of a full stack according to the prototype; an item without one counts as a single
// piece.
int32_t StackSize(const Stuff& item)
{
    return item.GetPrototype() ? item.GetPrototype()->count : 1;
}

// The upgrade item that installs the part; 0 when there is none.
uint16_t FindUpgradeProtoId(uint16_t partId)
{
    IntrusivePtr<StuffUpgradeProto> proto = PrototypeRepository::Instance()->FindUpgradeByInstalledId(partId);
    return proto ? proto->id : 0;
}

// The unit's and the storage's items as Apply changes them: copies, so that a refused Apply leaves the
// session's containers as they were.
struct Outfit {
    IntrusivePtr<GameContainer> inventory;
    IntrusivePtr<GameContainer> storage;
    std::array<int64_t, EquipPreset::kSlots> slots {};
};

// Must be used in order: MatchAll chooses, StorageOverflows checks the outcome, Rebuild changes
// the outfit, GetResult reports. It keeps references to the preset, the outfit and the purchase
// list, so all three must outlive it.
class PresetMatcher {
public:
    PresetMatcher(const EquipPreset& preset, Outfit& outfit, std::vector<uint16_t>& toBuy)
        : m_preset(preset), m_outfit(outfit), m_toBuy(toBuy)
    {
        // One pool of everything the unit and the storage hold, so matching need not care where an
        // item lies.
        for (const GameContainer* container : { outfit.inventory.Get(), outfit.storage.Get() }) {
            for (int32_t position = 0; position < container->GetCount(); ++position)
                m_work.AddStuff(container->GetAt(position));
        }
        m_work.Sort();
    }

    void MatchAll()
    {
        for (const EquipPresetItem& wanted : m_preset.items)
            Match(wanted);
    }

    // Everything in the pool that was not chosen ends up in storage: with 50 items and 6 chosen,
    // 44 must fit. Parts installed by then have left the pool and do not count.
    bool StorageOverflows() const
    {
        return m_work.GetCount() - static_cast<int32_t>(m_chosen.size()) > m_outfit.storage->capacity;
    }

    void Rebuild()
    {
        GameContainer& inventory = *m_outfit.inventory;
        // Collected before the inventory is cleared, and the pointers keep these items alive until
        // they reach the storage.
        std::vector<IntrusivePtr<Stuff>> givenBack;
        for (int32_t position = 0; position < inventory.GetCount(); ++position) {
            IntrusivePtr<Stuff> item = inventory.GetAt(position);
            if (!m_used.contains(item->id))
                givenBack.push_back(item);
        }
        inventory.Clear();
        m_outfit.slots = {};
        for (const IntrusivePtr<Stuff>& item : m_chosen) {
            inventory.AddStuff(item);
            // Done for each chosen item, as it may have come from the storage and must not stay in
            // both places.
            m_outfit.storage->RemoveStuff(item->id);
            Equip(*item);
        }
        // Added last, when the chosen items have already left the storage and made room.
        for (const IntrusivePtr<Stuff>& item : givenBack)
            m_outfit.storage->AddStuff(item);
    }

    // Complete only when each wanted item was found and no part or worn weapon was left
    // unresolved.
    int32_t GetResult() const
    {
        const bool allChosen = m_chosen.size() == m_preset.items.size();
        return allChosen && m_allMatched ? EquipPresetTable::kApplyComplete : EquipPresetTable::kApplyPartial;
    }

private:
    // The perfect candidate, else the first one that lacks only parts; perfect tells which.
    IntrusivePtr<Stuff> FindCandidate(const EquipPresetItem& wanted, bool& perfect) const
    {
        const GameClient* client = GameClient::Instance();
        IntrusivePtr<Stuff> fallback;
        perfect = false;
        for (int32_t position = 0; position < m_work.GetCount(); ++position) {
            IntrusivePtr<Stuff> item = m_work.GetAt(position);
            // The m_used test makes two equal preset entries take two different items. Items
            // offered on the market are not touched.
            if (item->protoId != wanted.protoId || !item->modifications.Equals(wanted.modifications)
                || m_used.contains(item->id) || client->IsOnMarket(item->id))
                continue;
            bool extra = false;
            bool missing = false;
            for (size_t part = 0; part < EquipPresetItem::kUpgrades; ++part) {
                // Each position is compared as filled or empty. A part the preset does not want
                // rules the item out, while a missing one can still be installed.
                extra = extra || (item->upgrades[part] != 0 && wanted.upgrades[part] == 0);
                missing = missing || (item->upgrades[part] == 0 && wanted.upgrades[part] != 0);
            }
            // A stack that is not full is not a perfect match; if it lacks no parts either, it is
            // not taken at all, and the entry counts as missing.
            if (!extra && !missing && item->count >= StackSize(*item)) {
                perfect = true;
                return item;
            }
            if (missing && !extra && !fallback)
                fallback = item;
        }
        return fallback;
    }

    // Handles one preset entry. Without a candidate it goes to the purchase list; otherwise the
    // item is reserved, and a candidate that is not perfect gets its missing parts where possible.
    void Match(const EquipPresetItem& wanted)
    {
        bool perfect = false;
        IntrusivePtr<Stuff> chosen = FindCandidate(wanted, perfect);
        if (!chosen) {
            AddMissing(wanted);
            return;
        }
        m_used.insert(chosen->id);
        m_chosen.push_back(chosen);
        if (perfect)
            return;
        // Parts go only into weapons with at least half their durability. Another item stays
        // chosen as it is, but the result becomes partial.
        if (!IsWeapon(*chosen) || chosen->durability < chosen->GetMaxDurability() / 2) {
            m_allMatched = false;
            return;
        }
        for (size_t part = 0; part < EquipPresetItem::kUpgrades; ++part) {
            if (chosen->upgrades[part] == 0 && wanted.upgrades[part] != 0 && !InstallPart(*chosen, part, wanted))
                m_allMatched = false;
        }
    }

    // Installs one part by using up an upgrade item from the pool. When the pool has none, the
    // upgrade is put on the purchase list, provided one exists for the part.
    bool InstallPart(Stuff& weapon, size_t part, const EquipPresetItem& wanted)
    {
        const uint16_t partId = wanted.upgrades[part];
        IntrusivePtr<Stuff> upgrade = m_work.FindUpgradeFor(weapon.protoId, partId);
        if (!upgrade) {
            if (uint16_t protoId = FindUpgradeProtoId(partId))
                m_toBuy.push_back(protoId);
            return false;
        }
        // An upgrade already reserved as a preset entry of its own is not used up here.
        if (m_used.contains(upgrade->id) || !weapon.CanInstallUpgrade(upgrade))
            return false;
        weapon.upgrades[part] = partId;
        // The upgrade item is now part of the weapon, so it leaves all three containers. Left in
        // the inventory, Rebuild would hand it back to storage, and left in the pool, it could be
        // installed a second time.
        m_outfit.inventory->RemoveStuff(upgrade->id);
        m_outfit.storage->RemoveStuff(upgrade->id);
        m_work.RemoveStuff(upgrade->id);
        return true;
    }

    void AddMissing(const EquipPresetItem& wanted)
    {
        // Items with a modification level are not put on the purchase list, and neither are their
        // parts.
        if (wanted.modifications.GetLevel() != 0)
            return;
        m_toBuy.push_back(wanted.protoId);
        for (uint16_t partId : wanted.upgrades) {
            const uint16_t protoId = partId != 0 ? FindUpgradeProtoId(partId) : 0;
            // A part is listed only when the pool holds no upgrade item for it.
            if (protoId != 0 && !m_work.FindByProtoId(protoId))
                m_toBuy.push_back(protoId);
        }
    }

    // Puts the item into the first free slot that remembers its prototype. If slots 1 and 2 both
    // remember prototype 12, the first such item takes slot 1 and the second slot 2; an item with
    // no matching slot is just carried.
    void Equip(const Stuff& item)
    {
        if (std::ranges::find(m_outfit.slots, item.id) != m_outfit.slots.end())
            return;
        for (size_t slot = 0; slot < EquipPreset::kSlots; ++slot) {
            if (m_outfit.slots[slot] == 0 && m_preset.slotProtoIds[slot] == item.protoId) {
                m_outfit.slots[slot] = item.id;
                return;
            }
        }
    }

    const EquipPreset& m_preset;
    Outfit& m_outfit;
    std::vector<uint16_t>& m_toBuy;
    GameContainer m_work { 0, kWorkCapacity };
    std::set<int64_t> m_used;
    std::vector<IntrusivePtr<Stuff>> m_chosen;
    bool m_allMatched { true };
};

// Fills the session's container with the result, keeping the session's item objects (others may hold them).
void Commit(GameContainer& target, const GameContainer& result, const std::map<int64_t, IntrusivePtr<Stuff>>& originals)
{
    // The originals map still holds the session's items, so clearing the container does not
    // destroy them.
    target.Clear();
    for (int32_t position = 0; position < result.GetCount(); ++position) {
        IntrusivePtr<Stuff> item = result.GetAt(position);
        auto original = originals.find(item->id);
        // An id unknown to the session has no object to keep, so the result's own item goes in.
        if (original == originals.end()) {
            target.AddStuff(item);
            continue;
        }
        *original->second = *item;
        target.AddStuff(original->second);
    }
}

// Covers both containers, because an item may have moved from one to the other. Should an id occur
// twice, the first container's item is kept.
std::map<int64_t, IntrusivePtr<Stuff>> MapItems(const GameContainer& first, const GameContainer& second)
{
    std::map<int64_t, IntrusivePtr<Stuff>> items;
    for (const GameContainer* container : { &first, &second }) {
        for (int32_t position = 0; position < container->GetCount(); ++position) {
            IntrusivePtr<Stuff> item = container->GetAt(position);
            items.emplace(item->id, item);
        }
    }
    return items;
}

}

// Builds a temporary item to get the icon and name. Parts are named for weapons only, and an entry
// without a prototype gives an empty text.
std::string EquipPresetItem::GetText() const
{
    if (protoId == 0)
        return "";
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(protoId);
    item->modifications.CopyFrom(modifications);
    std::string text = Stuff::GetIconMarkup(item) + " " + item->GetDisplayName(false);
    if (!IsWeapon(*item))
        return text;
    for (size_t part = 0; part < kUpgrades; ++part) {
        if (upgrades[part] != 0)
            text += " + " + LanguageResources::Instance()->GetText(kPartKeys[part]);
    }
    return text;
}

bool EquipPresetTable::IsValidIndex(int32_t unit, int32_t preset)
{
    return unit >= 0 && preset >= 0 && static_cast<size_t>(unit) < kUnits && static_cast<size_t>(preset) < kPresets;
}

// The old preset is cleared first, so a unit without an inventory leaves an empty one. With null
// slotIds the items are remembered but no slots are.
void EquipPresetTable::Store(int32_t unit, int32_t preset, const std::array<int64_t, EquipPreset::kSlots>* slotIds)
{
    if (!IsValidIndex(unit, preset))
        return;
    EquipPreset& stored = m_presets[static_cast<size_t>(unit)][static_cast<size_t>(preset)];
    stored.Clear();
    const IntrusivePtr<GameContainer>& inventory = GameClient::Instance()->unitContainers[static_cast<size_t>(unit)];
    if (!inventory)
        return;
    for (int32_t position = 0; position < inventory->GetCount(); ++position) {
        IntrusivePtr<Stuff> item = inventory->GetAt(position);
        EquipPresetItem remembered;
        remembered.protoId = item->protoId;
        remembered.upgrades = item->upgrades;
        remembered.modifications.CopyFrom(item->modifications);
        stored.items.push_back(remembered);
    }
    if (!slotIds)
        return;
    for (size_t slot = 0; slot < EquipPreset::kSlots; ++slot) {
        // Slots remember the prototype, since the item worn now may not be the one chosen later.
        if (IntrusivePtr<Stuff> worn = inventory->FindById((*slotIds)[slot]))
            stored.slotProtoIds[slot] = worn->protoId;
    }
}

// Returns invalid or storage full without touching the session's containers or slots. With storage
// full the purchase list may already have entries, since matching has run by then.
int32_t EquipPresetTable::Apply(int32_t unit, int32_t preset, std::vector<uint16_t>& toBuy)
{
    toBuy.clear();
    if (!IsValidIndex(unit, preset))
        return kApplyInvalid;
    GameClient* client = GameClient::Instance();
    const auto slot = static_cast<size_t>(unit);
    const IntrusivePtr<Unit>& owner = client->units[slot];
    const IntrusivePtr<GameContainer>& inventory = client->unitContainers[slot];
    if (!owner || !inventory || !client->storage)
        return kApplyInvalid;
    const EquipPreset& wanted = m_presets[slot][static_cast<size_t>(preset)];
    Outfit outfit { MakeCounted<GameContainer>(*inventory), MakeCounted<GameContainer>(*client->storage),
        owner->equipSlots };
    // Runs before the matcher gathers its pool, because FindCandidate judges items by the size of
    // their stacks.
    outfit.storage->MergeStacks(0, nullptr);
    outfit.inventory->MergeStacks(0, nullptr);
    if (static_cast<size_t>(outfit.inventory->capacity) < wanted.items.size())
        return kApplyInvalid;
    PresetMatcher matcher(wanted, outfit, toBuy);
    matcher.MatchAll();
    if (matcher.StorageOverflows())
        return kApplyStorageFull;
    matcher.Rebuild();

    // Must be built before the first Commit, which clears the inventory. Both commits then find
    // the session's object for an item that changed containers.
    const std::map<int64_t, IntrusivePtr<Stuff>> originals = MapItems(*inventory, *client->storage);
    Commit(*inventory, *outfit.inventory, originals);
    Commit(*client->storage, *outfit.storage, originals);
    owner->equipSlots = outfit.slots;
    return matcher.GetResult();
}

// Equal items share a line with their number, so two of a kind end in " x 2". Lines come out
// sorted by text, not in preset order, and each starts with a line break, including the first.
std::string EquipPresetTable::GetText(int32_t unit, int32_t preset) const
{
    if (!IsValidIndex(unit, preset))
        return "";
    std::map<std::string, int32_t> counts;
    for (const EquipPresetItem& item : m_presets[static_cast<size_t>(unit)][static_cast<size_t>(preset)].items)
        ++counts[item.GetText()];
    std::string text;
    for (const auto& [line, count] : counts) {
        text += "\n" + line;
        if (count > 1)
            text += " x " + std::to_string(count);
    }
    return text;
}
