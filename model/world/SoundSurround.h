#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"

#include <cstdint>
#include <vector>

// The ambient sounds of a battle map, read from a map setting's "soundsurround" element.
class SoundSurround : public Object {
public:
    static constexpr int32_t kDefaultPeriod = 5000;
    static constexpr int64_t kStartDelay = 10000;
    static constexpr int64_t kCheckPeriod = 1000;

    // One ambient sound: a playlist or a single sound, played about every period milliseconds.
    struct Item {
        int64_t nextTime { 0 };
        IntrusivePtr<Playlist> playlist;
        IntrusivePtr<Sound> sound;
        int32_t period { kDefaultPeriod };
    };

    // Items without a sound or playlist are dropped; unknown tags are logged.
    explicit SoundSurround(const XMLElement* element);

    // No sound comes in the first seconds of the battle.
    void Start();
    // Once a second at most: each due item plays with one chance in two and is due again after about its period.
    void Update();

    int64_t lastCheck { 0 };
    std::vector<Item> items;

private:
    void ReadItem(const XMLElement& element);
    static void Play(Item& item, int64_t now);
};
