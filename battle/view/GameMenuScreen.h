#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "model/lobby/PlayerItem.h"

#include <array>
#include <cstdint>
#include <functional>

// The menu of a battle: options, leaving, closing, and the switches of the abort wish and of the map marks. Its quit
// confirmation is also what closing the window during a battle opens.
class GameMenuScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/gamemenuscreen.xml";
    static constexpr int64_t kAbortCooldownMs = 60000;
    static constexpr int64_t kAbortWindowMs = 1800000;
    static constexpr int64_t kEarlyLeaveMs = 60000;
    static constexpr int32_t kMinPlayersForAbort = 6;
    static constexpr int8_t kAbortWishBit = 0x04;
    static constexpr const char* kSwitchOff = "#{checkbox}";
    static constexpr const char* kSwitchOn = "#{checkbox}#{<-32}#{btn_ok}";
    static constexpr const char* kGreyed = "#{!0x77000000}";

    // Opens the options screen; installed at start-up by the layer that owns it.
    static inline std::function<void()> onOptionsRequested;
    // Core clock time of the last toggle of the abort wish, 0 before the first; outlives the menu.
    static inline int64_t LastAbortToggleTime = 0;

    GameMenuScreen();
    // Sends the participant's flags when the abort wish was toggled.
    ~GameMenuScreen() override;

    // Closes the clicked component's screen when there is one, lets the game timer run and asks whether to leave
    // the battle; a watcher leaves at once.
    static void ShowQuitPopup(const IntrusivePtr<GUIComponent>& clicked);
    static void ShowQuitWarning2(const IntrusivePtr<GUIComponent>& clicked);
    static void ShowQuitWarning3(const IntrusivePtr<GUIComponent>& clicked);

    void OnSwitchClick(const IntrusivePtr<GUIComponent>& box);
    void RefreshSwitches();

    const IntrusivePtr<GUIComponent>& GetSwitchBox(size_t index) const { return m_switchBoxes[index]; }

private:
    void OnOptionsClick();
    void OnCancelClick();
    void BuildSwitches();

    IntrusivePtr<GUIComponent> m_abortSwitch;
    IntrusivePtr<GUIComponent> m_markSwitch;
    std::array<IntrusivePtr<GUIComponent>, 2> m_switchBoxes;
    std::array<bool, 2> m_changed { false, false };
    IntrusivePtr<PlayerItem> m_participant;
};

// Leaves the battle: the yes-action of every quit popup.
void ConfirmLeaveBattle(const IntrusivePtr<GUIComponent>& clicked);
