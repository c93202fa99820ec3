#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "model/world/GroundCompound.h"
#include "model/world/MapCompound.h"
#include "model/world/MapObjectProto.h"
#include "model/world/MapSetting.h"

#include <map>
#include <string>
#include <vector>

// The process-wide store of the static map data: object prototypes, map settings, compounds and ground compounds,
// each loaded on first use.
class MapRepository {
public:
    static constexpr const char* kPrototypeRoot = "data/prototype";
    static constexpr const char* kObjectFolder = "/mapobject";
    static constexpr const char* kParticleFile = "/mapobjectparticle.xml";
    static constexpr const char* kSettingFolder = "/-mapsetting/";
    static constexpr const char* kSettingList = "filelist.xml";
    static constexpr const char* kCompoundFolder = "/-mapcompound/";
    static constexpr const char* kGroundCompoundFolder = "/-mapgroundcompound/";

    MapRepository() = default;
    virtual ~MapRepository() = default;

    static MapRepository* Instance() { return Singleton<MapRepository>::Instance(); }

    // Null, with a log line, for an unknown name.
    IntrusivePtr<MapObjectProto> GetMapObjectProto(const std::string& name);
    void LoadMapObjectProtos(const std::string& folder);
    // The object prototypes and the map settings (with all they name), unless they are loaded already.
    void Preload();

    // Null, with a log line, for an unknown id.
    IntrusivePtr<MapSetting> GetMapSetting(uint16_t id);
    // Loaded from its file on the first request; null, with a log line, when there is none.
    IntrusivePtr<MapCompound> GetMapCompound(const std::string& name);
    IntrusivePtr<GroundCompound> GetGroundCompound(const std::string& name);
    // The settings of the folder's file list; a setting with id 0 or without cells is refused.
    void LoadMapSettings(const std::string& folder);

    size_t GetMapObjectProtoCount() const { return m_objectProtos.size(); }
    const std::map<uint16_t, IntrusivePtr<MapSetting>>& GetMapSettings() const { return m_settings; }

private:
    void PreloadObjectProtos();
    void LoadObjectFile(const std::string& path);
    void Store(const IntrusivePtr<MapObjectProto>& proto, const std::string& path);
    void LoadParticles(const std::string& path);

    std::map<uint16_t, IntrusivePtr<MapSetting>> m_settings;
    std::map<std::string, IntrusivePtr<MapObjectProto>> m_objectProtos;
    std::map<std::string, IntrusivePtr<MapCompound>> m_compounds;
    std::map<std::string, IntrusivePtr<GroundCompound>> m_groundCompounds;
    // The particle file looks prototypes up while they load.
    bool m_loading { false };
};

// The document's first top element when it has that name, else null.
const XMLElement* FindTopElement(const IntrusivePtr<XMLElement>& root, const std::string& name);
