#pragma once

#include <array>
#include <string>

enum EPopupKind : int {
    kPopupNone = 0,
    kPopupConfirm = 1,
    kPopupInfo = 2,
    kPopupInput = 3,
};

inline constexpr int kPopupKindCount = 4;

// The layout file of each popup kind; start-up replaces them before any popup exists.
extern std::array<std::string, kPopupKindCount> PopupLayoutPaths;

// The layouts of the data tree's "-gui" folder.
void SetStartupPopupLayouts();
