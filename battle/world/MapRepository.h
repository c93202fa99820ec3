#pragma once

#include "battle/world/MapObjectProto.h"
#include "battle/world/MapSetting.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"

#include <map>
#include <string>
#include <vector>

// The process-wide store of the static map data; the object prototypes load from their folder on first use.
class MapRepository {
public:
    static constexpr const char* kPrototypeRoot = "data/prototype";
    static constexpr const char* kObjectFolder = "/mapobject";
    static constexpr const char* kParticleFile = "/mapobjectparticle.xml";

    MapRepository() = default;
    virtual ~MapRepository() = default;

    static MapRepository* Instance() { return Singleton<MapRepository>::Instance(); }

    // Null, with a log line, for an unknown name.
    IntrusivePtr<MapObjectProto> GetMapObjectProto(const std::string& name);
    void LoadMapObjectProtos(const std::string& folder);
    // The object prototypes, unless they are loaded already.
    void Preload();

    // Null, with a Warning, for an unknown id.
    IntrusivePtr<MapSetting> GetMapSetting(uint16_t id);

    size_t GetMapObjectProtoCount() const { return m_objectProtos.size(); }

private:
    void LoadObjectFile(const std::string& path);
    void Store(const IntrusivePtr<MapObjectProto>& proto, const std::string& path);
    void LoadParticles(const std::string& path);

    std::map<std::string, IntrusivePtr<MapObjectProto>> m_objectProtos;
    std::map<uint16_t, IntrusivePtr<MapSetting>> m_settings;
    // The particle file looks prototypes up while they load.
    bool m_loading { false };
};

// Appends the texts of the "file" children of the list file's first element.
void LoadResourceList(const std::string& path, std::vector<std::string>& list);
