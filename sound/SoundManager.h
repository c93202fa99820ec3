#pragma once

#include "core/object/IntrusivePtr.h"
#include "sound/Sound.h"

#include <string>

// Makes sounds from files.
class SoundManager : public Counted {
public:
    virtual IntrusivePtr<Sound> CloneSound(const IntrusivePtr<Sound>& sound) = 0;
    virtual IntrusivePtr<Sound> LoadSound(const std::string& path) = 0;
};
