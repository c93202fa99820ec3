#pragma once

#include "core/object/IntrusivePtr.h"
#include "sound/Sound.h"

#include <string>

// Makes sounds from files.
class SoundManager : public Counted {
public:
    virtual IntrusivePtr<Sound> CloneSound(const IntrusivePtr<Sound>& sound) = 0;
    virtual IntrusivePtr<Sound> LoadSound(const std::string& path) = 0;
    // False when the sounds it makes never play (there is no audio device).
    virtual bool CanPlay() const { return true; }
};
