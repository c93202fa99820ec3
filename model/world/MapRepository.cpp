/*
 * Loads map data on demand, parses it and keeps the results in maps keyed by name or id, so that
 * later requests share one object. Object prototypes are loaded together in one pass, and the
 * particle names are attached to them at its end. Map settings are loaded together from a list,
 * while compounds and ground compounds are fetched one at a time. Parsing a setting calls back
 * into this store for the compounds it names, so loading settings also fills the compound maps.
 */
#include "model/world/MapRepository.h"

#include "core/log/LogLine.h"
#include "core/util/file/dir/Directory.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"
#include "rules/ResourceList.h"

namespace {

const std::string& ParticlePath()
{
    // Built on the first call and kept; the joined result is data/prototype/mapobjectparticle.xml.
    static const std::string path = std::string(MapRepository::kPrototypeRoot) + MapRepository::kParticleFile;
    return path;
}

// The first top element of the file, or null.
IntrusivePtr<XMLElement> FirstElement(XMLLoader& loader, std::string* name)
{
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The root is only a holder whose children are the top elements of the document. When null is
    // returned the name stays as it was, so callers test the pointer before they look at the name.
    if (!root || root->children.empty())
        return nullptr;
    *name = root->children.front().first;
    return root->children.front().second;
}

// Reads the resource through the engine and parses it from memory; false when it does not exist. The root is null
// when the bytes are no document.
bool LoadResourceDocument(const std::string& path, IntrusivePtr<XMLElement>& root)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    if (!stream)
        return false;
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    // Bytes that do not parse still count as a found resource. For a setting, MapSetting::Parse
    // turns the null root into an object with id 0, which LoadMapSettings then refuses.
    root = loader.Execute();
    return true;
}

}

IntrusivePtr<MapObjectProto> MapRepository::GetMapObjectProto(const std::string& name)
{
    PreloadObjectProtos();
    auto found = m_objectProtos.find(name);
    if (found == m_objectProtos.end()) {
        LogLine(LogLevelWarning) << "Object prototype not found: " << name;
        return nullptr;
    }
    return found->second;
}

void MapRepository::PreloadObjectProtos()
{
    // An empty map counts as not loaded, so a pass that found nothing is repeated on the next
    // request. LoadParticles asks for prototypes during the pass; without the flag, doing so over
    // an empty map would start the load again from inside itself.
    if (m_objectProtos.empty() && !m_loading)
        LoadMapObjectProtos(std::string(kPrototypeRoot) + kObjectFolder);
}

void MapRepository::Preload()
{
    PreloadObjectProtos();
    if (m_settings.empty())
        LoadMapSettings(std::string(kPrototypeRoot) + kSettingFolder);
}

IntrusivePtr<MapSetting> MapRepository::GetMapSetting(uint16_t id)
{
    if (m_settings.empty())
        LoadMapSettings(std::string(kPrototypeRoot) + kSettingFolder);
    auto found = m_settings.find(id);
    if (found == m_settings.end()) {
        LogLine(LogLevelWarning) << "MapSetting not found. ID: " << uint32_t(id);
        return nullptr;
    }
    return found->second;
}

void MapRepository::LoadMapSettings(const std::string& folder)
{
    std::vector<std::string> files;
    // The folder must end in a slash, because names are simply joined to it:
    // data/prototype/-mapsetting/ plus filelist.xml.
    LoadResourceList(folder + kSettingList, files);
    for (const std::string& file : files) {
        std::string path = folder + file;
        IntrusivePtr<XMLElement> root;
        if (!LoadResourceDocument(path, root)) {
            LogLine(LogLevelWarning) << "MapSetting prototype not found: " << path;
            continue;
        }
        IntrusivePtr<MapSetting> setting = MapSetting::Parse(root);
        // Parse does not return null. A document it could not recognise, or one without an id,
        // still has the default id 0.
        if (setting->id == 0) {
            LogLine(LogLevelWarning) << "Cannot load MapSettings: " << path;
            continue;
        }
        // A map without cells would divide by its size while it is generated.
        if (!setting->HasValidSize()) {
            LogLine(LogLevelWarning) << "Invalid MapSetting size: " << path;
            continue;
        }
        // When two files carry the same id, the later one in the list replaces the earlier one.
        m_settings[setting->id] = setting;
        LogLine(LogLevelInfo) << "MapSetting loaded. Name: " << file << ", ID: " << uint32_t(setting->id);
    }
}

IntrusivePtr<MapCompound> MapRepository::GetMapCompound(const std::string& name)
{
    auto found = m_compounds.find(name);
    if (found != m_compounds.end())
        return found->second;
    // The name becomes part of the path as it is: wall gives data/prototype/-mapcompound/wall.xml.
    std::string path = std::string(kPrototypeRoot) + kCompoundFolder + name + ".xml";
    IntrusivePtr<XMLElement> root;
    // A failure is not stored, so asking for a missing name again repeats the read and the log
    // line.
    if (!LoadResourceDocument(path, root)) {
        LogLine(LogLevelError) << "Map compound not found: " << path;
        return nullptr;
    }
    IntrusivePtr<MapCompound> compound = MapCompound::Parse(root);
    m_compounds[name] = compound;
    LogLine(LogLevelInfo) << "Loaded map compound: " << name;
    return compound;
}

IntrusivePtr<GroundCompound> MapRepository::GetGroundCompound(const std::string& name)
{
    auto found = m_groundCompounds.find(name);
    if (found != m_groundCompounds.end())
        return found->second;
    std::string path = std::string(kPrototypeRoot) + kGroundCompoundFolder + name + ".xml";
    IntrusivePtr<XMLElement> root;
    if (!LoadResourceDocument(path, root)) {
        LogLine(LogLevelWarning) << "GroundCompound prototype not found: " << path;
        return nullptr;
    }
    IntrusivePtr<GroundCompound> compound = GroundCompound::Parse(root);
    m_groundCompounds[name] = compound;
    LogLine(LogLevelInfo) << "Loaded map groundcompound: " << name;
    return compound;
}

void MapRepository::LoadMapObjectProtos(const std::string& folder)
{
    m_loading = true;
    std::vector<std::string> paths;
    CollectFiles(folder, ".xml", paths, true);
    for (const std::string& path : paths)
        LoadObjectFile(path);
    LogLine(LogLevelInfo) << "Map object prototypes loaded: " << static_cast<uint64_t>(m_objectProtos.size());
    // Particles have to come after the object files, since they are attached to prototypes that
    // must already be in the map.
    LoadParticles(ParticlePath());
    m_loading = false;
}

void MapRepository::LoadObjectFile(const std::string& path)
{
    XMLLoader loader(path);
    std::string name;
    IntrusivePtr<XMLElement> top = FirstElement(loader, &name);
    if (!top)
        return;
    if (name == "mapobject") {
        Store(MapObjectProto::Parse(*top), path);
        return;
    }
    // A file holds either one mapobject or a group of them. Only direct children of the group are
    // read, and other top elements are skipped without a log line.
    if (name != "group")
        return;
    for (const auto& [childName, child] : top->children) {
        if (childName == "mapobject")
            Store(MapObjectProto::Parse(*child), path);
    }
}

void MapRepository::Store(const IntrusivePtr<MapObjectProto>& proto, const std::string& path)
{
    if (proto->name.empty()) {
        LogLine(LogLevelWarning) << "Map object prototype corrupt: " << path;
        return;
    }
    // The name is the key, so of two prototypes with the same name the one read last stays.
    m_objectProtos[proto->name] = proto;
}

void MapRepository::LoadParticles(const std::string& path)
{
    XMLLoader loader(path);
    std::string name;
    IntrusivePtr<XMLElement> top = FirstElement(loader, &name);
    if (!top || name != "particles") {
        LogLine(LogLevelWarning) << "Invalid MapObjectParticle file: " << path;
        return;
    }
    for (const auto& [entryName, entry] : top->children) {
        if (entryName != "mapobject")
            continue;
        IntrusivePtr<MapObjectProto> target;
        for (const auto& [name, child] : entry->children) {
            // The order of the children matters: a particle goes to the last name before it. The
            // sequence name A, particle p, name B, particle q gives p to A and q to B. An unknown
            // name resets the target to null, so a particle after it is logged instead of landing
            // on the previous prototype.
            if (name == "name")
                target = GetMapObjectProto(child->text);
            else if (name == "particle" && target)
                target->particle = child->text;
            else if (name == "particle")
                LogLine(LogLevelWarning) << "MapObjectParticle: target MapObject not found for particle: "
                                         << child->text;
        }
    }
}

const XMLElement* FindTopElement(const IntrusivePtr<XMLElement>& root, const std::string& name)
{
    if (!root || root->children.empty() || root->children.front().first != name)
        return nullptr;
    // The pointer is borrowed from the tree, so the caller must hold the root for as long as it
    // uses the element.
    return root->children.front().second.Get();
}
