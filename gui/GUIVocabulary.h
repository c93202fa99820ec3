#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kEventCount = 23;
inline constexpr int32_t kComponentTypeCount = 10;
inline constexpr int32_t kAlignmentCount = 5;

// The value of a screen's pending hint that asks for nothing.
inline constexpr const char* kNoHint = "\\";

inline constexpr const char* kDefaultMouseOverSound = "/sound/mouseover.wav";
inline constexpr const char* kDefaultMouseOutSound = "/sound/mouseout.wav";
inline constexpr const char* kDefaultClickSound = "/sound/mouseclick.wav";

// The sounds that buttons without looks of their own play; start-up may change them, an empty path plays nothing.
struct ButtonSoundSet {
    std::string mouseOver { kDefaultMouseOverSound };
    std::string mouseOut { kDefaultMouseOutSound };
    std::string click { kDefaultClickSound };
};
inline ButtonSoundSet ButtonSounds;

// The cursor's button indicator: none, then the left and the right button.
inline constexpr const char* kMouseButtonTextures[] = { "/texture/gui/mouse/none.png",
    "/texture/gui/mouse/leftbtn.png", "/texture/gui/mouse/rightbtn.png" };

inline constexpr const char* kTabTitleName = "tabtitle";
inline constexpr const char* kTabCloseButtonName = "tabclosebtn0";
inline constexpr const char* kTabActiveCloseButtonName = "tabclosebtn1";

// The name of an event index; empty outside the table.
std::string EventName(int32_t index);
// The index of an event name; -1 for an empty or unknown name.
int32_t EventIndexFromName(const std::string& name);

// The index of a component type name or of the index written in decimal; -1 when nothing matches.
int32_t ParseComponentType(const std::string& text);

// The index of an alignment name or of the index written in decimal; 0 (centre) when nothing matches.
int32_t ParseAlignment(const std::string& text);
