#pragma once

#include "platform/Audio.h"
#include "sound/SoundManager.h"

// Opens the default audio device once; without one it still makes sounds, which then have no voices.
class AudiereSoundManager : public SoundManager {
public:
    AudiereSoundManager();

    IntrusivePtr<Sound> CloneSound(const IntrusivePtr<Sound>& sound) override;
    IntrusivePtr<Sound> LoadSound(const std::string& path) override;

    const IntrusivePtr<platform::AudioDevice>& GetDevice() const { return m_device; }

private:
    IntrusivePtr<platform::AudioDevice> m_device;
};
