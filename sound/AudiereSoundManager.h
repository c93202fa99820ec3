#pragma once

#include "platform/Audio.h"
#include "sound/SoundManager.h"

#include <memory>

// Opens the default audio device once; without one it still makes sounds, which then have no voices.
class AudiereSoundManager : public SoundManager {
public:
    AudiereSoundManager();

    IntrusivePtr<Sound> CloneSound(const IntrusivePtr<Sound>& sound) override;
    IntrusivePtr<Sound> LoadSound(const std::string& path) override;

    const std::shared_ptr<platform::AudioDevice>& GetDevice() const { return m_device; }

private:
    std::shared_ptr<platform::AudioDevice> m_device;
};
