/*
 * Loads item, perk, ability and clan award prototypes from XML and hands them out by id. A lookup
 * that loads on demand checks whether its container is empty, runs the matching loader and then
 * searches. ReadDocument and ReadGroup fetch the resource files and FirstTopElement picks the
 * element to work on, while LoadPerks gathers its files from a folder. Items need a set file order
 * and a loading flag, because building one item can call back into FindStuff.
 */
#include "rules/PrototypeRepository.h"

#include "core/log/LogLine.h"
#include "core/util/file/dir/Directory.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"

#include <array>

namespace {

// The parts are joined by plain concatenation, so each folder and file name begins with its own
// slash, as in "data/prototype/-stuff/50010-58450-upgrade.xml".
constexpr const char* kPrototypeRoot = "data/prototype";
constexpr const char* kUnitPerkFolder = "/perc";
constexpr const char* kClanPerkFolder = "/perc2";
constexpr const char* kStuffFolder = "/-stuff";
constexpr const char* kAbilityFile = "/-ability.xml";
constexpr const char* kClanAwardFile = "/-clanaward.xml";

using StuffFactory = IntrusivePtr<StuffProto> (*)(const XMLElement& element);

// Gives the item constructors one function signature, so FindFactory can return them as plain
// pointers.
template<class T>
IntrusivePtr<StuffProto> MakeStuff(const XMLElement& element)
{
    return MakeCounted<T>(element);
}

// Maps a kind to the class built for it. The lookups that cast by GetKind rely on this pairing, so
// a kind must not be moved to another class here alone.
StuffFactory FindFactory(int32_t kind)
{
    switch (kind) {
    case StuffProto::kKindArmor: return &MakeStuff<ArmorProto>;
    case StuffProto::kKindWeapon: return &MakeStuff<WeaponProto>;
    case StuffProto::kKindMedkit: return &MakeStuff<MedkitProto>;
    case StuffProto::kKindTrap: return &MakeStuff<TrapProto>;
    case StuffProto::kKindSupply: return &MakeStuff<SupplyProto>;
    case StuffProto::kKindOptic: return &MakeStuff<OpticProto>;
    case StuffProto::kKindUpgrade: return &MakeStuff<StuffUpgradeProto>;
    case StuffProto::kKindSilencer: return &MakeStuff<SilencerProto>;
    case StuffProto::kKindLaserPointer: return &MakeStuff<LaserPointerProto>;
    case StuffProto::kKindSpecial: return &MakeStuff<SpecialProto>;
    default: return nullptr;
    }
}

// The kind alone decides which class the file's elements become; the number ranges in the names
// are not compared with the ids read.
struct StuffFile {
    const char* name;
    int32_t kind;
};

// Traps look their weapons up while they are read, so every weapon file comes first.
constexpr std::array<StuffFile, 20> kStuffFiles = { {
    { "/50010-58450-upgrade.xml", StuffProto::kKindUpgrade },
    { "/50000-50999-assault.xml", StuffProto::kKindWeapon },
    { "/52000-52999-sniper.xml", StuffProto::kKindWeapon },
    { "/53000-53999-submachine.xml", StuffProto::kKindWeapon },
    { "/54000-54999-shotgun.xml", StuffProto::kKindWeapon },
    { "/56000-56999-heavy.xml", StuffProto::kKindWeapon },
    { "/57000-57999-rocketlauncher.xml", StuffProto::kKindWeapon },
    { "/58000-58899-pistol.xml", StuffProto::kKindWeapon },
    { "/58900-58999-melee.xml", StuffProto::kKindWeapon },
    { "/59000-59100-grenade.xml", StuffProto::kKindWeapon },
    { "/60001-60100-trap-planted.xml", StuffProto::kKindWeapon },
    { "/49000-49100-ammo.xml", StuffProto::kKindSupply },
    { "/10000-10950-armor.xml", StuffProto::kKindArmor },
    { "/60201-60221-trap.xml", StuffProto::kKindTrap },
    { "/20000-20500-medkit.xml", StuffProto::kKindMedkit },
    { "/30000-30100-binocular.xml", StuffProto::kKindOptic },
    { "/installed-xxx11-optic.xml", StuffProto::kKindOptic },
    { "/installed-xxx31-silencer.xml", StuffProto::kKindSilencer },
    { "/installed-xxx51-laserpointer.xml", StuffProto::kKindLaserPointer },
    { "/00100-00300-specialitem.xml", StuffProto::kKindSpecial },
} };

// Accepts a null document, so callers can pass on a failed parse untested. The result points into
// the document and owns nothing.
const XMLElement::Child* FirstTopElement(const IntrusivePtr<XMLElement>& document)
{
    if (!document || document->children.empty())
        return nullptr;
    return &document->children.front();
}

}

PrototypeRepository::PrototypeRepository()
    : m_root(kPrototypeRoot)
{
}

void PrototypeRepository::LoadAll()
{
    // A category that stored nothing in an earlier attempt is still empty and is tried again here.
    if (m_unitPerks.empty())
        LoadPerks(m_unitPerks, m_root + kUnitPerkFolder);
    if (m_clanPerks.empty())
        LoadPerks(m_clanPerks, m_root + kClanPerkFolder);
    if (m_abilities.empty())
        LoadAbilities(m_root + kAbilityFile);
    if (m_clanAwards.empty())
        LoadClanAwards(m_root + kClanAwardFile);
    if (m_stuff.empty())
        LoadStuff(m_root + kStuffFolder);
}

IntrusivePtr<StuffProto> PrototypeRepository::FindStuff(uint16_t id)
{
    if (id == 0)
        return nullptr;
    // While LoadStuff runs, the map may still be empty when a trap asks for its weapon, if the
    // earlier files gave no items. Without the flag that call would start LoadStuff again, reach
    // the same trap and recurse without end.
    if (m_stuff.empty() && !m_loadingStuff)
        LoadStuff(m_root + kStuffFolder);
    auto found = m_stuff.find(id);
    if (found == m_stuff.end()) {
        LogLine(LogLevelWarning) << "Stuff not found. id: " << static_cast<uint32_t>(id);
        return nullptr;
    }
    return found->second;
}

std::vector<uint16_t> PrototypeRepository::ListStuffOfKind(int32_t kind)
{
    if (m_stuff.empty() && !m_loadingStuff)
        LoadStuff(m_root + kStuffFolder);
    std::vector<uint16_t> ids;
    for (const auto& [id, proto] : m_stuff) {
        if (proto->GetKind() == kind)
            ids.push_back(id);
    }
    return ids;
}

std::vector<uint16_t> PrototypeRepository::ListWeaponsOfType(int32_t weaponType) const
{
    std::vector<uint16_t> ids;
    // A const method cannot load, so before the items are loaded this finds nothing.
    for (const auto& [id, proto] : m_stuff) {
        const bool weapon = proto->GetKind() == StuffProto::kKindWeapon;
        // The kind is tested first because static_cast does not check the type at run time.
        if (weapon && static_cast<const WeaponProto&>(*proto).weapontype == weaponType)
            ids.push_back(id);
    }
    return ids;
}

IntrusivePtr<StuffUpgradeProto> PrototypeRepository::FindUpgradeByInstalledId(uint16_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& entry : m_stuff) {
        const IntrusivePtr<StuffProto>& proto = entry.second;
        if (proto->GetKind() != StuffProto::kKindUpgrade)
            continue;
        auto* upgrade = static_cast<StuffUpgradeProto*>(proto.Get());
        if (upgrade->installedprotoid == id)
            return IntrusivePtr<StuffUpgradeProto>(upgrade);
    }
    return nullptr;
}

IntrusivePtr<PercProto> PrototypeRepository::FindPerk(int32_t ownerKind, int16_t id)
{
    // GetPerkMap returns null for just these kinds, so this test must stay ahead of the
    // dereference below.
    if (ownerKind != kUnitPerks && ownerKind != kClanPerks)
        return nullptr;
    const bool unit = ownerKind == kUnitPerks;
    const PerkMap& perks = *GetPerkMap(ownerKind);
    auto found = perks.find(id);
    if (found == perks.end()) {
        LogLine(LogLevelWarning) << (unit ? "Unit Perk not found: " : "Clan Perk not found: ")
                                 << static_cast<int32_t>(id);
        return nullptr;
    }
    return found->second;
}

const PrototypeRepository::PerkMap* PrototypeRepository::GetPerkMap(int32_t ownerKind)
{
    if (ownerKind != kUnitPerks && ownerKind != kClanPerks)
        return nullptr;
    const bool unit = ownerKind == kUnitPerks;
    PerkMap& perks = unit ? m_unitPerks : m_clanPerks;
    if (perks.empty())
        LoadPerks(perks, m_root + (unit ? kUnitPerkFolder : kClanPerkFolder));
    return &perks;
}

IntrusivePtr<Ability> PrototypeRepository::FindAbility(uint16_t id)
{
    if (m_abilities.empty())
        LoadAbilities(m_root + kAbilityFile);
    // Searched from the front, so of two abilities with the same id the first one loaded is
    // returned. The maps do the opposite and keep the last.
    for (const IntrusivePtr<Ability>& ability : m_abilities) {
        if (static_cast<uint16_t>(ability->id) == id)
            return ability;
    }
    LogLine(LogLevelWarning) << "Ability not found: " << static_cast<uint32_t>(id);
    return nullptr;
}

IntrusivePtr<ClanMedalProto> PrototypeRepository::FindClanMedal(uint16_t id)
{
    if (m_clanAwards.empty())
        LoadClanAwards(m_root + kClanAwardFile);
    // The key is cast just as LoadClanAwards casts it, so large ids still meet: 40000 becomes
    // -25536 on both sides. Changing one cast alone would lose them.
    auto found = m_clanAwards.find(static_cast<int16_t>(id));
    if (found == m_clanAwards.end()) {
        LogLine(LogLevelWarning) << "ClanMedal prototype not found: " << static_cast<uint32_t>(id);
        return nullptr;
    }
    return found->second;
}

bool PrototypeRepository::ReadDocument(const std::string& path, IntrusivePtr<XMLElement>& document)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    if (!stream) {
        LogLine(LogLevelWarning) << "Cannot read file: " << path;
        return false;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    // A null result of the parse still counts as success here; the callers catch it through
    // FirstTopElement.
    document = loader.Execute();
    return true;
}

void PrototypeRepository::LoadStuff(const std::string& folder)
{
    // Covers the whole loop, so that lookups made while items are built search what is already
    // stored. The result of each file is ignored, and an unreadable one does not stop the rest.
    m_loadingStuff = true;
    for (const StuffFile& file : kStuffFiles)
        LoadStuffFile(folder + file.name, file.kind);
    m_loadingStuff = false;
    LogLine(LogLevelInfo) << "* Stuff prototypes loaded: " << static_cast<uint64_t>(m_stuff.size());
}

// Reads a file that holds either one "stuff" element or a "group" of them. False means no factory,
// no readable file or no top element; an unknown top element or a rejected id still returns true.
// An id already stored is replaced, so the later file wins.
bool PrototypeRepository::LoadStuffFile(const std::string& path, int32_t kind)
{
    StuffFactory make = FindFactory(kind);
    IntrusivePtr<XMLElement> document;
    if (!make || !ReadDocument(path, document))
        return false;
    const XMLElement::Child* top = FirstTopElement(document);
    if (!top)
        return false;
    if (top->first == "stuff") {
        IntrusivePtr<StuffProto> proto = make(*top->second);
        if (proto->id == 0)
            LogLine(LogLevelWarning) << "Invalid stuff prototype: " << path;
        else
            m_stuff[proto->id] = proto;
        return true;
    }
    if (top->first != "group")
        return true;
    for (const XMLElement::Child& child : top->second->children) {
        if (child.first != "stuff")
            continue;
        IntrusivePtr<StuffProto> proto = make(*child.second);
        // Id 0 is skipped here without a log line, unlike the single item above; FindStuff treats
        // 0 as no item.
        if (proto->id != 0)
            m_stuff[proto->id] = proto;
    }
    return true;
}

void PrototypeRepository::LoadPerks(PerkMap& perks, const std::string& folder)
{
    std::vector<std::string> files;
    CollectFiles(folder, ".xml", files, true);
    // Perks go into the map in the order of this list, so a repeated id keeps the perk of the
    // later file.
    for (const std::string& path : files) {
        XMLLoader loader { path };
        const XMLElement::Child* top = FirstTopElement(loader.Execute());
        if (!top) {
            LogLine(LogLevelWarning) << "Empty Perk file: " << path;
            continue;
        }
        // The flag tells StorePerk which id rule applies: false for a perk on its own, true for
        // one in a group.
        if (top->first == "perc") {
            StorePerk(perks, *top, false, path);
            continue;
        }
        if (top->first != "group")
            continue;
        for (const XMLElement::Child& child : top->second->children) {
            if (child.first == "perc")
                StorePerk(perks, child, true, path);
        }
    }
    LogLine(LogLevelInfo) << "* Perks loaded: " << static_cast<uint64_t>(perks.size());
}

void PrototypeRepository::StorePerk(
    PerkMap& perks, const XMLElement::Child& element, bool grouped, const std::string& path)
{
    auto perk = MakeCounted<PercProto>(element.second);
    // A single perk may have id 0, a grouped one a negative id.
    const bool valid = grouped ? perk->id != 0 : perk->id >= 0;
    if (!valid) {
        LogLine(LogLevelWarning) << "Invalid Perk prototype in file: " << path;
        return;
    }
    perks[perk->id] = perk;
}

// Shared by abilities and clan awards, which pass in their own log text. Handing back an empty
// group lets the callers' loops run zero times, with no null to test.
bool PrototypeRepository::ReadGroup(
    const std::string& path, const char* invalidFileLine, IntrusivePtr<XMLElement>& group)
{
    IntrusivePtr<XMLElement> document;
    if (!ReadDocument(path, document))
        return false;
    const XMLElement::Child* top = FirstTopElement(document);
    if (!top) {
        LogLine(LogLevelWarning) << invalidFileLine << path;
        return false;
    }
    // Another top element loads nothing.
    group = top->first == "group" ? top->second : MakeCounted<XMLElement>();
    return true;
}

// The list is only appended to, so loading the same file twice would double its entries; LoadAll
// and FindAbility call this only while the list is empty.
void PrototypeRepository::LoadAbilities(const std::string& path)
{
    IntrusivePtr<XMLElement> group;
    if (!ReadGroup(path, "Invalid ability file: ", group))
        return;
    for (const XMLElement::Child& child : group->children) {
        if (child.first != "ability")
            continue;
        auto ability = MakeCounted<Ability>(child.second);
        if (ability->id < 0)
            LogLine(LogLevelWarning) << "Invalid Ability found!";
        else
            m_abilities.push_back(ability);
    }
    LogLine(LogLevelInfo) << "* Abilities loaded: " << static_cast<uint64_t>(m_abilities.size());
}

void PrototypeRepository::LoadClanAwards(const std::string& path)
{
    IntrusivePtr<XMLElement> group;
    if (!ReadGroup(path, "Invalid clan medal file: ", group))
        return;
    for (const XMLElement::Child& child : group->children) {
        if (child.first != "medal")
            continue;
        auto award = MakeCounted<ClanMedalProto>(*child.second);
        if (award->id == 0)
            LogLine(LogLevelWarning) << "Invalid Clan Award prototype found!";
        else
            m_clanAwards[static_cast<int16_t>(award->id)] = award;
    }
    LogLine(LogLevelInfo) << "* Clan Awards loaded: " << static_cast<uint64_t>(m_clanAwards.size());
}
