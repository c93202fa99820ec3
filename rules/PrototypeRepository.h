#pragma once

#include "core/object/Singleton.h"
#include "rules/StuffProto.h"

#include <cstdint>
#include <map>
#include <string>

// The store of the item prototypes read from the data files, loaded on the first lookup.
class PrototypeRepository {
public:
    PrototypeRepository() = default;
    virtual ~PrototypeRepository() = default;

    static PrototypeRepository* Instance() { return Singleton<PrototypeRepository>::Instance(); }

    // Null for id 0 (no load, no log) and for an unknown id.
    IntrusivePtr<StuffProto> FindStuff(uint16_t id);

    void LoadStuff(const std::string& folder);
    bool LoadStuffFile(const std::string& path, int32_t kind);

private:
    std::map<uint16_t, IntrusivePtr<StuffProto>> m_stuff;
    bool m_loading { false };
};
