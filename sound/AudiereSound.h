#pragma once

#include "core/object/IntrusivePtr.h"
#include "platform/Audio.h"
#include "sound/Sound.h"

#include <memory>
#include <string>
#include <vector>

class AudiereSoundManager;

// Each voice is a fully decoded copy of the same file, so that the sound can overlap itself.
class AudiereSound : public Sound {
public:
    explicit AudiereSound(const IntrusivePtr<AudiereSoundManager>& manager);
    // A clone: the settings and as many voices as the source has; repeat off.
    AudiereSound(const AudiereSound& source);
    AudiereSound& operator=(const AudiereSound&) = delete;

    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    void SetVolume(float volume) override;
    float GetVolume() override { return m_volume; }
    void SetPan(float pan) override;
    void SetVerticalPan(float pan) override;
    float GetPan() override { return m_pan; }
    float GetVerticalPan() override { return m_verticalPan; }
    void SetPitch(float pitch) override;
    float GetPitch() override { return m_pitch; }
    void SetRepeat(bool repeat) override;
    bool GetRepeat() override { return m_repeat; }
    void SetStackSize(int size) override;
    int GetStackSize() override { return static_cast<int>(m_voices.size()); }
    void SetHoldDelay(int64_t milliseconds) override { m_holdDelay = milliseconds; }
    int64_t GetHoldDelay() override { return m_holdDelay; }

    // Drops every voice, takes the file and opens one voice of it.
    void Open(const std::string& path);
    // One more voice from the file, with the sound's settings; none, and no line, without an audio device.
    void PushSound();

    const std::string& GetFile() const { return m_file; }
    const std::vector<std::unique_ptr<platform::OutputStream>>& GetVoices() const { return m_voices; }

private:
    std::vector<std::unique_ptr<platform::OutputStream>> m_voices;
    IntrusivePtr<AudiereSoundManager> m_manager;
    int64_t m_lastStart { 0 };
    int64_t m_holdDelay { 0 };
    float m_volume { 1.0f };
    float m_pan { 0.0f };
    float m_verticalPan { 0.0f };
    float m_pitch { 1.0f };
    bool m_repeat { false };
    std::string m_file;
};
