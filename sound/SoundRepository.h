#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/xml/XMLElement.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"

#include <cstdint>
#include <map>
#include <string>

// Makes and caches every sound and playlist by the path it was asked for, reads the sound descriptions,
// playlists and the preload list, and sets the volume of whole groups.
class SoundRepository {
public:
    // Volume groups.
    static constexpr int32_t kSoundGroup = 0;
    static constexpr int32_t kMusicGroup = 1;

    SoundRepository();
    virtual ~SoundRepository() = default;

    static SoundRepository* Instance() { return Singleton<SoundRepository>::Instance(); }

    IntrusivePtr<Sound> GetSound(const std::string& path);
    IntrusivePtr<Sound> LoadSoundElement(const XMLElement& element);
    IntrusivePtr<Playlist> GetPlaylist(const std::string& path);
    bool LoadPreloadList(const std::string& path);
    bool PreloadSound(const XMLElement& element);
    bool PreloadPlaylist(const XMLElement& element);
    bool PlayByName(const std::string& path);
    void SetVolume(float volume, int32_t group);

    const IntrusivePtr<SoundManager>& GetManager() const { return m_manager; }

private:
    IntrusivePtr<Sound> LoadUncached(const std::string& path);

    IntrusivePtr<SoundManager> m_manager;
    std::map<std::string, IntrusivePtr<Sound>> m_sounds;
    std::map<std::string, IntrusivePtr<Playlist>> m_playlists;
};

// Plays the repository's sound of the path; nothing once the repository is gone at exit.
void PlaySound(const std::string& path);
