/*
 * Answers the mouse button queries from HGE's key state.
 */
#include "support/EngineButtons.h"

#include "platform/HGE.h"

bool EngineButtons::IsLeftDown() const
{
    return m_hge->Input_GetKeyState(HGEK_LBUTTON);
}

bool EngineButtons::IsRightDown() const
{
    return m_hge->Input_GetKeyState(HGEK_RBUTTON);
}
