#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIScreen.h"
#include "platform/Display.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The settings dialogue: three tab pages of rows, each stepping through its value texts with a decrement button,
// an increment button and a click on the value. A step applies at once; OK, cancel and credits close the screen and
// save the configuration and the nick's settings, telling the player in a popup when a file cannot be written. Closing lets the game clock run and refreshes an open lobby's player and game lists.
class OptionsScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/optionsscreen.xml";
    static constexpr int32_t kTabCount = 3;
    static constexpr int32_t kRowCount = 32;
    static constexpr int32_t kVolumeSteps = 16;
    static constexpr int32_t kSoundVolumeRow = 1;
    static constexpr int32_t kMusicVolumeRow = 2;
    static constexpr int32_t kLanguageRow = 3;
    static constexpr int32_t kSystemCursorRow = 4;
    static constexpr int32_t kScreenModeRow = 5;
    static constexpr int32_t kWindowSizeRow = 6;
    static constexpr int32_t kFirstFlagRow = 7;
    static constexpr int32_t kLastFlagRow = 31;
    static constexpr const char* kDefaultWindowSize = "800x600";

    // The tab shown last, 1 to 3; the next options screen opens on it.
    static inline int32_t CurrentTab { 1 };

    struct OptionRow {
        int32_t number { 0 };
        IntrusivePtr<GUIComponent> value;
        std::vector<std::string> texts;
        int32_t index { 0 };
    };

    OptionsScreen();
    ~OptionsScreen() override;

    void SelectTab(int32_t number);
    // The stepper: a tag below 1 steps row -tag back, any other steps row tag forward.
    void Step(int32_t tag);

    // The row of that number, or null when the layout has none.
    const OptionRow* GetRow(int32_t number) const;
    IntrusivePtr<GUIComponent> GetTab(int32_t number) const { return m_tabs[static_cast<size_t>(number - 1)]; }
    IntrusivePtr<GUIComponent> GetPage(int32_t number) const { return m_pages[static_cast<size_t>(number - 1)]; }
    IntrusivePtr<GUIComponent> GetWarnText() const { return m_warnText; }

    // "|" among 15 dots at position k.
    static std::string VolumeText(int32_t k);
    // The window sizes offered: "800x600", then each other size of the modes that is at least 800 x 600, wider
    // than high and refreshes no faster than the desktop (0: not known), in the modes' order.
    static std::vector<std::string> WindowSizeTexts(const std::vector<platform::DisplayMode>& modes,
        int desktopRefresh);

    // Writes config.xml and the nick's file; one that fails is logged and shown in an information popup.
    void SaveSettings();

private:
    void BindTabs();
    void BindRows();
    void FillRows();
    void FillRow(OptionRow& row);
    void Apply(const OptionRow& row);
    // The user configuration's flag of a row, null for a row without one.
    static bool* UserFlag(int32_t number);
    OptionRow* FindRow(int32_t number);

    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_tabs;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_pages;
    IntrusivePtr<GUIComponent> m_warnText;
    std::vector<OptionRow> m_rows;
    // The language ids of the language row's texts.
    std::vector<int32_t> m_languages;
};

// The options buttons' callback: pushes a new options screen on top.
void OpenOptionsScreen();
