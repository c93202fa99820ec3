#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"

#include <array>
#include <cstdint>

// The five game times of the player's tournament round: the player picks exactly three and confirms with OK,
// which stores the choice in the match state and tells the server.
class TourTimeScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/tourtimescreen.xml";
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kChoiceCount = 3;

    TourTimeScreen();

    // Switches, time colours, the counter and the OK button from the choice.
    void Refresh();
    void OnSlotClick(const IntrusivePtr<GUIComponent>& toggle);
    void OnOkClick();

    bool IsChosen(int32_t slot) const { return m_chosen[static_cast<size_t>(slot)]; }
    // Bit s-1 for each chosen slot s.
    uint8_t GetMask() const;

private:
    IntrusivePtr<GUIComponent> m_okButton;
    IntrusivePtr<GUIComponent> m_counter;
    std::array<IntrusivePtr<GUIComponent>, kSlotCount> m_switches;
    std::array<IntrusivePtr<GUIComponent>, kSlotCount> m_times;
    std::array<bool, kSlotCount> m_chosen {};
};
