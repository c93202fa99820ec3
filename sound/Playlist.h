#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"
#include "sound/Sound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Plays its items one after another in random order, or one random item once, with an optional volume fade.
// A task that runs on every pass.
class Playlist : public Task {
public:
    struct Item {
        IntrusivePtr<Sound> sound;
        float factor { 1.0f }; // of the playlist's volume
    };

    static constexpr size_t kNoItem = static_cast<size_t>(-1);
    // A fade that ends at or below this volume may stop the playlist.
    static constexpr float kSilentVolume = 0.001f;

    Playlist();

    void Execute() override;

    void Play();
    void Stop();
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    void StartFade(bool active, int64_t start, int64_t end, float startVolume, float endVolume, bool stopAtEnd);
    void EndFade();
    void AddItem(const IntrusivePtr<Sound>& sound);
    void SetPlayOnce(bool playOnce) { m_playOnce = playOnce; }
    bool GetPlayOnce() const { return m_playOnce; }

    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t group) { m_group = group; }
    const std::vector<Item>& GetItems() const { return m_items; }
    // kNoItem before the first Play.
    size_t GetCurrent() const { return m_current; }
    bool IsStopped() const { return m_stopped; }
    bool IsFading() const { return m_fadeActive; }

private:
    void StopAfterFade();

    float m_volume { 1.0f };
    int32_t m_group { 0 };
    bool m_playOnce { false };
    std::vector<Item> m_items;
    size_t m_current { kNoItem };
    bool m_stopped { true };
    bool m_fadeActive { false };
    int64_t m_fadeStart { 0 };
    int64_t m_fadeEnd { 0 };
    float m_fadeStartVolume { 0.0f };
    float m_fadeEndVolume { 0.0f };
    bool m_stopAtFadeEnd { false };
};
