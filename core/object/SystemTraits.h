#pragma once

#include "core/object/Singleton.h"

// Obtained before the storage-folder choice and the log banner; offers nothing else.
class SystemTraits {
public:
    virtual ~SystemTraits() = default;

    static SystemTraits* Instance() { return Singleton<SystemTraits>::Instance(); }
};
