#pragma once

#include "media/input/Mouse.h"

class HGE;

// The mouse buttons as the engine saw them: the dummy video driver never gives the window the mouse focus.
class EngineButtons : public Mouse {
public:
    explicit EngineButtons(HGE* hge)
        : m_hge(hge)
    {
    }
    bool IsLeftDown() const override;
    bool IsRightDown() const override;

private:
    HGE* m_hge;
};
