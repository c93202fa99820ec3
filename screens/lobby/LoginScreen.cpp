#include "screens/lobby/LoginScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/ScreenManager.h"

LoginScreen::LoginScreen()
{
    name = ScreenNames[kLoginScreen];
}

IntrusivePtr<LoginScreen> LoginScreen::Find()
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(ScreenNames[kLoginScreen]);
    return IntrusivePtr<LoginScreen>(dynamic_cast<LoginScreen*>(screen.Get()));
}

void LoginScreen::ShowError(const std::string& text, int32_t returnPage)
{
    m_errorText = text;
    m_errorReturnPage = returnPage;
    m_page = kPageError;
}

void LoginScreen::ConfirmError()
{
    if (m_page == kPageError)
        m_page = m_errorReturnPage;
}

void LoginScreen::ShowNickSelection()
{
    const bool hasNicks = GameClient::Instance()->loginData.nicks.GetCount() > 0;
    m_page = hasNicks ? kPageNickSelection : kPageNickCreation;
}

void LoginScreen::ShowServerSelection()
{
    m_page = kPageServerSelection;
}
