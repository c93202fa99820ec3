/*
 * Passes the authorization's prompts on to the login screen, which is looked up anew on every
 * call. When no login screen is open the prompts do nothing, so a caller that needs an answer asks
 * IsOpen first.
 */
#include "handlers/LoginScreenPrompt.h"

#include "screens/lobby/LoginScreen.h"

namespace {

// Translates the prompt's page into the screen's own number; a value outside the three cases ends
// at the login page.
int32_t ScreenPage(LoginPrompt::EPage page)
{
    switch (page) {
    case LoginPrompt::kPageNickCreation:
        return LoginScreen::kPageNickCreation;
    case LoginPrompt::kPageNickSelection:
        return LoginScreen::kPageNickSelection;
    case LoginPrompt::kPageLogin:
        break;
    }
    return LoginScreen::kPageLogin;
}

}

bool LoginScreenPrompt::IsOpen() const
{
    return LoginScreen::Find() != nullptr;
}

void LoginScreenPrompt::ShowNickSelection()
{
    if (IntrusivePtr<LoginScreen> screen = LoginScreen::Find())
        screen->ShowNickSelection();
}

void LoginScreenPrompt::ShowServerSelection()
{
    if (IntrusivePtr<LoginScreen> screen = LoginScreen::Find())
        screen->ShowServerSelection();
}

void LoginScreenPrompt::ShowError(const std::string& text, EPage returnPage)
{
    if (IntrusivePtr<LoginScreen> screen = LoginScreen::Find())
        screen->ShowError(text, ScreenPage(returnPage));
}
