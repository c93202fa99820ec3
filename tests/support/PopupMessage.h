#pragma once

#include "gui/PopupScreen.h"

#include <string>

// The text a popup shows: the caption of its "messagetext".
inline std::string PopupMessageOf(const PopupScreen& popup)
{
    IntrusivePtr<GUIComponent> text = popup.GetComponent("messagetext");
    return text ? text->GetCaption() : std::string();
}
