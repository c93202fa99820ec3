#pragma once

#include "platform/Audio.h"
#include "sound/SoundManager.h"

#include <memory>

// Opens the default audio device once. Without one it says so once and still makes sounds, which then open no
// voices and play nothing.
class AudiereSoundManager : public SoundManager {
public:
    AudiereSoundManager();

    IntrusivePtr<Sound> CloneSound(const IntrusivePtr<Sound>& sound) override;
    IntrusivePtr<Sound> LoadSound(const std::string& path) override;
    bool CanPlay() const override { return m_device != nullptr; }

    const std::shared_ptr<platform::AudioDevice>& GetDevice() const { return m_device; }

private:
    std::shared_ptr<platform::AudioDevice> m_device;
};
