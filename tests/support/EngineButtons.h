#pragma once

#include "media/input/Mouse.h"
#include "platform/HGE.h"

// The buttons as the engine saw them: the dummy video driver never gives the window the mouse focus.
class EngineButtons : public Mouse {
public:
    explicit EngineButtons(HGE* hge)
        : m_hge(hge)
    {
    }
    bool IsLeftDown() const override { return m_hge->Input_GetKeyState(HGEK_LBUTTON); }
    bool IsRightDown() const override { return m_hge->Input_GetKeyState(HGEK_RBUTTON); }

private:
    HGE* m_hge;
};
