/*
 * Loads map object prototypes from XML files into a store by name and answers lookups on it. The
 * first prototype lookup runs Preload, which reads the object files and then the particle file,
 * whose entries amend prototypes already stored. That second step calls GetMapObjectProto itself,
 * so the object files must come first. LoadResourceList stands apart from the store and reads a
 * list of texts through the node template cache.
 */
#include "battle/world/MapRepository.h"

#include "core/log/LogLine.h"
#include "core/util/file/dir/Directory.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"

namespace {

const std::string& ParticlePath()
{
    static const std::string path = std::string(MapRepository::kPrototypeRoot) + MapRepository::kParticleFile;
    return path;
}

// The first top element of the file, or null.
IntrusivePtr<XMLElement> FirstElement(XMLLoader& loader, std::string* name)
{
    // The name is written only on success, so callers must test the pointer before they use it.
    // Further top elements are ignored.
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return nullptr;
    *name = root->children.front().first;
    return root->children.front().second;
}

}

IntrusivePtr<MapObjectProto> MapRepository::GetMapObjectProto(const std::string& name)
{
    Preload();
    auto found = m_objectProtos.find(name);
    if (found == m_objectProtos.end()) {
        LogLine(LogLevelWarning) << "Object prototype not found: " << name;
        return nullptr;
    }
    return found->second;
}

IntrusivePtr<MapSetting> MapRepository::GetMapSetting(uint16_t id)
{
    auto found = m_settings.find(id);
    if (found == m_settings.end()) {
        LogLine(LogLevelWarning) << "MapSetting not found. ID: " << static_cast<uint64_t>(id);
        return nullptr;
    }
    return found->second;
}

void MapRepository::Preload()
{
    // The flag matters when no object file gave a prototype: the map is then still empty while the
    // particle file looks names up, and without the flag each lookup would start the load again.
    // After a load that found nothing, the next call tries once more.
    if (m_objectProtos.empty() && !m_loading)
        LoadMapObjectProtos(std::string(kPrototypeRoot) + kObjectFolder);
}

// Does not clear the store: a further folder adds its prototypes to those present and replaces the
// ones with the same name.
void MapRepository::LoadMapObjectProtos(const std::string& folder)
{
    m_loading = true;
    std::vector<std::string> paths;
    CollectFiles(folder, ".xml", paths, true);
    for (const std::string& path : paths)
        LoadObjectFile(path);
    LogLine(LogLevelInfo) << "Map object prototypes loaded: " << static_cast<uint64_t>(m_objectProtos.size());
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
    // A file holds either one prototype as its top element or a "group" of them; other top
    // elements are skipped without a log line.
    if (name == "mapobject") {
        Store(MapObjectProto::Parse(*top), path);
        return;
    }
    if (name != "group")
        return;
    for (const auto& [childName, child] : top->children) {
        if (childName == "mapobject")
            Store(MapObjectProto::Parse(*child), path);
    }
}

void MapRepository::Store(const IntrusivePtr<MapObjectProto>& proto, const std::string& path)
{
    // The name is the key, so a prototype without one could not be found again.
    if (proto->name.empty()) {
        LogLine(LogLevelWarning) << "Map object prototype corrupt: " << path;
        return;
    }
    // For a repeated name the last one loaded wins; whoever holds the earlier object keeps it.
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
        // Children are read in order, so "name" must stand before its "particle". Each particle
        // goes to the latest name above it, and the last particle for a name wins. An unknown name
        // sets the target back to null, so its particle is logged and does not land on the
        // previous prototype.
        IntrusivePtr<MapObjectProto> target;
        for (const auto& [name, child] : entry->children) {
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

// The list is only appended to, so several files can be gathered in one vector, and a failed load
// leaves it as it was.
void LoadResourceList(const std::string& path, std::vector<std::string>& list)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    if (!stream) {
        LogLine(LogLevelWarning) << "MapSetting prototype not found: " << path;
        return;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    std::string name;
    IntrusivePtr<XMLElement> top = FirstElement(loader, &name);
    if (!top) {
        LogLine(LogLevelError) << "Unable to load resource list from file: " << path;
        return;
    }
    for (const auto& [childName, child] : top->children) {
        if (childName == "file")
            list.push_back(child->text);
    }
}
