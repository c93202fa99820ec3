#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "media/SceneNode.h"
#include "sound/Playlist.h"

#include <cstdint>
#include <string>

// The lobby's music and area backdrop, and the screens' passing effects.
class AmbienceManager {
public:
    static constexpr int64_t kMusicFadeMs = 3000;
    static constexpr int64_t kBackdropFadeMs = 1200;
    static constexpr const char* kBackdropTemplate = "/-object/area-bg/%03d.xml";
    static constexpr const char* kFogTemplate = "/-object/area-bg/%03d-fog.xml";
    static constexpr int32_t kCalloutLayer = 20;
    static constexpr uint32_t kCalloutColor = 0xAA000000;
    static constexpr int64_t kCalloutGrowMs = 200;
    static constexpr int64_t kFlyUpMs = 800;

    // Callout sides: where the box sits from the point it shows.
    enum ESide : int32_t { kAbove = 0, kBelow = 1, kRight = 2, kLeft = 3 };

    AmbienceManager() = default;
    virtual ~AmbienceManager();

    static AmbienceManager* Instance() { return Singleton<AmbienceManager>::Instance(); }

    // False, and the old music goes on, for a playlist that cannot be read or that is already playing.
    bool PlayMusic(const std::string& path);
    // Fades the shown backdrop out and the area's one in; a negative area takes the backdrop away at once.
    void ShowAreaBackground(int32_t layer, int16_t area, bool fog);

    // A text box with a pointer whose tip is near the node's origin; the caller attaches and removes it.
    IntrusivePtr<SceneNode> CreateHintCallout(const std::string& text, int32_t side, int32_t shift, bool fadeIn);
    // A copy of the source that rises a little, grows and fades out, staying on the source's line; null without a
    // source.
    IntrusivePtr<SceneNode> PlayFlyUpEffect(const IntrusivePtr<SceneNode>& source);

    IntrusivePtr<SceneNode> GetBackdrop() const { return m_backdrop; }
    IntrusivePtr<Playlist> GetMusic() const { return m_music; }

private:
    IntrusivePtr<SceneNode> m_backdrop;
    IntrusivePtr<Playlist> m_music;
};
