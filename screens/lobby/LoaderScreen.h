#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Screen.h"
#include "media/SceneNode.h"

#include <string>

// The program's first screen: the game's title and the loading line, in the current language.
class LoaderScreen : public Screen {
public:
    static constexpr const char* kScreenName = "LoaderScreen";
    static constexpr int32_t kTitleFontSlot = 4;
    static constexpr int32_t kLineFontSlot = 1;
    static constexpr uint32_t kTitleColor = 0xFFE8C878;
    static constexpr uint32_t kLineColor = 0xFFD0D0D0;

    LoaderScreen();
    ~LoaderScreen() override;

    void ProcessInput() override { }

    IntrusivePtr<SceneNode> GetRoot() const { return m_root; }

private:
    // A line of glyphs centred on (0, y) of the screen.
    void AddLine(const std::string& text, int32_t fontSlot, uint32_t color, float y);

    IntrusivePtr<SceneNode> m_root;
};
