#pragma once

#include "core/object/Singleton.h"
#include "rules/Ability.h"
#include "rules/ClanMedalProto.h"
#include "rules/PercProto.h"
#include "rules/StuffKinds.h"
#include "rules/WeaponProto.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The store of the static prototypes of the data tree: items, unit and clan perks, abilities and clan awards.
// A category loads on its first lookup and counts as loaded once it holds an entry.
class PrototypeRepository {
public:
    using PerkMap = std::map<int16_t, IntrusivePtr<PercProto>>;

    static constexpr int32_t kUnitPerks = 0;
    static constexpr int32_t kClanPerks = 1;

    PrototypeRepository();
    virtual ~PrototypeRepository() = default;

    static PrototypeRepository* Instance() { return Singleton<PrototypeRepository>::Instance(); }

    // Every category that is still empty.
    void LoadAll();

    // Null for id 0 (no load, no log) and for an unknown id.
    IntrusivePtr<StuffProto> FindStuff(uint16_t id);
    // Ascending ids; loads the items first.
    std::vector<uint16_t> ListStuffOfKind(int32_t kind);
    // Ascending ids of the weapons of the class among those loaded.
    std::vector<uint16_t> ListWeaponsOfType(int32_t weaponType) const;
    // The first upgrade, by id, that installs the part; does not load.
    IntrusivePtr<StuffUpgradeProto> FindUpgradeByInstalledId(uint16_t id) const;
    // Null without a log for an owner kind other than unit or clan.
    IntrusivePtr<PercProto> FindPerk(int32_t ownerKind, int16_t id);
    // Null for an owner kind other than unit or clan; loads the kind's perks when it has none.
    const PerkMap* GetPerkMap(int32_t ownerKind);
    IntrusivePtr<Ability> FindAbility(uint16_t id);
    IntrusivePtr<ClanMedalProto> FindClanMedal(uint16_t id);

    void LoadStuff(const std::string& folder);
    bool LoadStuffFile(const std::string& path, int32_t kind);
    void LoadPerks(PerkMap& perks, const std::string& folder);
    void LoadAbilities(const std::string& path);
    void LoadClanAwards(const std::string& path);

private:
    // The parsed resource file, null when it does not parse; false after a log line when it cannot be read.
    bool ReadDocument(const std::string& path, IntrusivePtr<XMLElement>& document);
    // The file's "group" top element, an empty one for another top element; false after a log line without one.
    bool ReadGroup(const std::string& path, const char* invalidFileLine, IntrusivePtr<XMLElement>& group);
    void StorePerk(PerkMap& perks, const XMLElement::Child& element, bool grouped, const std::string& path);

    std::string m_root;
    std::map<int16_t, IntrusivePtr<ClanMedalProto>> m_clanAwards;
    std::map<uint16_t, IntrusivePtr<StuffProto>> m_stuff;
    std::vector<IntrusivePtr<Ability>> m_abilities;
    PerkMap m_unitPerks;
    PerkMap m_clanPerks;
    // Traps look their weapons up while the items load; that lookup must not load again.
    bool m_loadingStuff { false };
};
