#include "battle/view/GameScreen.h"

#include "client/NameTables.h"

GameScreen::GameScreen()
{
    name = ScreenNames[kGameScreen];
}

void GameScreen::RefreshUnitPanel(const IntrusivePtr<GameUnit>& unit)
{
    m_panelUnit = unit;
    ++m_panelRefreshes;
}

void GameScreen::ShowBattleNotice(const std::string& text, int32_t)
{
    if (!text.empty())
        m_notice = text;
}
