/*
 * Holds the popup layout table, indexed by popup kind with an empty entry for kPopupNone, and the
 * function that overwrites its other three paths.
 */
#include "gui/PopupLayoutPaths.h"

std::array<std::string, kPopupKindCount> PopupLayoutPaths { "", "/gui/confirmscreen.xml", "/gui/infoscreen.xml",
    "/gui/inputscreen.xml" };

void SetStartupPopupLayouts()
{
    PopupLayoutPaths[kPopupConfirm] = "/-gui/confirmscreen.xml";
    PopupLayoutPaths[kPopupInfo] = "/-gui/infoscreen.xml";
    PopupLayoutPaths[kPopupInput] = "/-gui/inputscreen.xml";
}
