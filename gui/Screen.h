#pragma once

#include "core/task/Task.h"
#include "media/GameMouse.h"

#include <algorithm>
#include <cstdint>

// One screen of the stack: a task that learns when it becomes or stops being the top screen and
// takes the keyboard and mouse only when the routing rule gives them to it.
class Screen : public Task {
public:
    enum EInputMode : int32_t {
        kInputNormal = 0,
        // Takes the input beside the top screen while no popup is open.
        kInputAlways = 1,
        kInputPopup = 2,
    };

    // The highest layer a screen draws on; the hint and the cursor lie above it.
    static constexpr int32_t kTopLayer = GameMouse::kHintLayer - 1;

    Screen();
    ~Screen() override;

    void Execute() override;

    virtual bool IsGUIScreen() const { return false; }
    // The screen under it takes the input as if this one were not there.
    virtual bool LetsInputThrough() const { return false; }
    virtual void ProcessInput() = 0;
    virtual void OnBecameTop() { }
    virtual void OnLostTop() { }
    // Leaves the stack: this one at once; a layout screen after its closing looks.
    virtual void Close();

    int32_t GetInputMode() const { return m_inputMode; }
    void SetInputMode(int32_t mode) { m_inputMode = mode; }
    int32_t GetSerial() const { return m_serial; }
    int32_t GetLayer() const { return m_layer; }
    // Never above kTopLayer: a hint lies over every screen.
    void SetLayer(int32_t layer) { m_layer = std::min(layer, kTopLayer); }
    // The highest layer the screen draws on, its own layer unless it puts nodes above it; a screen opened over it
    // goes above that.
    virtual int32_t GetTopLayer() const { return m_layer; }

    // Screens alive in the process, on the stack or not.
    static int32_t GetLiveCount() { return s_liveCount; }

    // The program-wide debug overlay switch that the screens' input toggles.
    static bool IsDebugOverlayShown() { return s_debugOverlayShown; }
    static void SetDebugOverlayShown(bool shown) { s_debugOverlayShown = shown; }

private:
    int32_t m_inputMode { kInputNormal };
    bool m_wasTop { false };
    int32_t m_serial { 0 };
    int32_t m_layer { 0 };

    static inline int32_t s_liveCount { 0 };
    static inline int32_t s_nextSerial { 0 };
    static inline bool s_debugOverlayShown { false };
};
