#include "rules/PrototypeRepository.h"

#include "core/log/LogLine.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"

#include <array>

namespace {

constexpr const char* kStuffFolder = "data/prototype/-stuff";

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

}

IntrusivePtr<StuffProto> PrototypeRepository::FindStuff(uint16_t id)
{
    if (id == 0)
        return nullptr;
    if (m_stuff.empty() && !m_loading)
        LoadStuff(kStuffFolder);
    auto found = m_stuff.find(id);
    if (found == m_stuff.end()) {
        LogLine(LogLevelWarning) << "Stuff not found. id: " << static_cast<uint32_t>(id);
        return nullptr;
    }
    return found->second;
}

void PrototypeRepository::LoadStuff(const std::string& folder)
{
    m_loading = true;
    for (const StuffFile& file : kStuffFiles)
        LoadStuffFile(folder + file.name, file.kind);
    m_loading = false;
    LogLine(LogLevelInfo) << "* Stuff prototypes loaded: " << static_cast<uint64_t>(m_stuff.size());
}

bool PrototypeRepository::LoadStuffFile(const std::string& path, int32_t kind)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    if (!stream) {
        LogLine(LogLevelWarning) << "Cannot read file: " << path;
        return false;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return false;
    const XMLElement::Child& top = root->children.front();
    if (top.first == "stuff") {
        auto proto = MakeCounted<StuffProto>(*top.second, kind);
        if (proto->id == 0)
            LogLine(LogLevelWarning) << "Invalid stuff prototype: " << path;
        else
            m_stuff[proto->id] = proto;
        return true;
    }
    if (top.first != "group")
        return true;
    for (const XMLElement::Child& child : top.second->children) {
        if (child.first != "stuff")
            continue;
        auto proto = MakeCounted<StuffProto>(*child.second, kind);
        if (proto->id != 0)
            m_stuff[proto->id] = proto;
    }
    return true;
}
