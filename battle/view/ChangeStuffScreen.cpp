#include "battle/view/ChangeStuffScreen.h"

#include "client/NameTables.h"

ChangeStuffScreen::ChangeStuffScreen(bool tutorial)
    : m_tutorial(tutorial)
{
    name = ScreenNames[kChangeStuffScreen];
}

void ChangeStuffScreen::Fill(int32_t actingSlot, int32_t otherSlot, const IntrusivePtr<GameContainer>& container)
{
    m_actingSlot = actingSlot;
    m_otherSlot = otherSlot;
    m_container = container;
}
