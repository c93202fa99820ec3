#pragma once

#include "core/object/Singleton.h"

#include <cstdint>

// The unit face elements of the outfit folder, loaded once.
class UnitFaceRepository {
public:
    static constexpr const char* kOutfitFolder = "data/prototype/-outfit";

    UnitFaceRepository() = default;
    virtual ~UnitFaceRepository() = default;

    static UnitFaceRepository* Instance() { return Singleton<UnitFaceRepository>::Instance(); }

    // Loads the elements unless they are loaded already.
    void Preload();
    bool IsLoaded() const { return m_loaded; }
    int32_t GetPreloadCount() const { return m_preloads; }

private:
    bool m_loaded { false };
    int32_t m_preloads { 0 };
};
