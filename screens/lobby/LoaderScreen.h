#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"

#include <cstdint>

// The program's first screen: after a few frames it preloads the repositories, waits for the reply to a login
// given on the command line, starts the menu music and hands over to the intro.
class LoaderScreen : public GUIScreen {
public:
    static constexpr const char* kScreenName = "LoaderScreen";
    static constexpr const char* kLayoutPath = "/-gui/intro/loaderscreen.xml";
    static constexpr const char* kPreloadListPath = "/sound/preload.xml";
    static constexpr const char* kMenuMusicPath = "/sound/menumusic.xml";
    static constexpr const char* kMouseOverSound = "/sound/mouseover.ogg";
    static constexpr const char* kClickSound = "/sound/mouseclick.ogg";
    static constexpr int64_t kQuietFrames = 10;
    static constexpr int64_t kFirstStepMs = 300;
    static constexpr int64_t kIntroAfterMs = 2000;
    static constexpr int64_t kReplyWaitMs = 30000;

    enum EStep : int32_t {
        kStepPreload = 0,
        kStepPreloaded = 1,
        kStepWaitingForReply = 2,
        kStepReplied = 3,
        kStepIntroStarted = 4,
        kStepGaveUp = 5,
    };

    LoaderScreen();
    ~LoaderScreen() override;

    // What the loader sets for every later screen: the buttons' sounds and text blocks baked into textures.
    static void SetUpScreens();
    // The repositories that every screen draws on: the preloaded sounds, the maps, the item prototypes, the unit
    // faces and the GUI's own (icon sets, font and node aliases, styles, panels and cursors).
    static void PreloadData();

    void Execute() override;

    int32_t GetStep() const { return m_step; }
    IntrusivePtr<GUIComponent> GetMessage() const { return m_message; }

private:
    bool IsLoginPending() const;
    // The 2000 ms check of the replied and preloaded steps.
    void StartIntroWhenDue(int64_t now);

    int64_t m_startTime { 0 };
    int32_t m_step { kStepPreload };
    int64_t m_frameCountdown { kQuietFrames };
    IntrusivePtr<GUIComponent> m_message;
};
