#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"

#include <array>
#include <cstdint>
#include <string>

class PlayerLock;

// The hub between the account dialogue and the lobby: a panning backdrop that opens the login screen until a
// game server is entered, then the welcome line, play, character deletion and the lock panel.
class MainMenuScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/mainmenuscreen.xml";
    static constexpr size_t kLayerCount = 4;
    static constexpr float kStartPan = 0.5f;
    static constexpr float kPanDivisor = 2000.0f;
    static constexpr int32_t kDeletableBelowLevel = 20;
    static constexpr int32_t kCodeFromLevel = 6;
    static constexpr int32_t kMaxDelayDays = 7;
    static constexpr int32_t kDeletionCodeMinLength = 33;
    static constexpr int32_t kDeletionCodeMaxLength = 40;
    static constexpr uint16_t kKindNotUnlockable = 0;
    static constexpr uint16_t kKindBan = 1;
    static constexpr int64_t kBanDurationLimitDays = 1000;

    MainMenuScreen();

    void Execute() override;
    void ProcessInput() override;

    static IntrusivePtr<MainMenuScreen> Find();
    // Everything that depends on the account.
    void Refresh();

    float GetPan() const { return m_pan; }
    void SetPan(float pan);
    IntrusivePtr<GUIGrid> GetLockGrid() const { return m_lockGrid; }
    int32_t GetRefreshCount() const { return m_refreshCount; }

    // The caption of the window title's build stamp, "(build ...)"; empty without one.
    static std::string BuildStampOf(const std::string& title);
    // The error page's text for a session's exit reason.
    static std::string ExitReasonText(int32_t reason);

private:
    void BindButtons();
    void BuildLockGrid();
    void ApplyParallax();
    // False when the lock list holds a lock that cannot be bought off.
    bool FillLockGrid();
    void ShowBanDuration(const PlayerLock& lock, int64_t serverNow);
    void OnPlay();
    void OnUnlock();
    void OnQuit();
    void OpenDeletionPopup();

    std::array<IntrusivePtr<GUIComponent>, kLayerCount> m_bgLayers;
    float m_pan { kStartPan };
    int64_t m_lastFrameTime { 0 };
    IntrusivePtr<GUIComponent> m_menuBlock;
    IntrusivePtr<GUIComponent> m_lockPanel;
    IntrusivePtr<GUIGrid> m_lockGrid;
    int32_t m_refreshCount { 0 };
};

// Pushes a main menu and lets the held server messages through again.
class SwitchScreen : public Action {
public:
    void Execute() override;
};

// Holds the server's messages and fades to a new main menu.
void SwitchToMainMenuScreen();

// Play from the main menu: the team creation for an account without a usable character, else command 103.
void StartPlay();
