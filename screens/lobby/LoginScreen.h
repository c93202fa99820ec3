#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Screen.h"

#include <cstdint>
#include <string>

// The sign-in screen: its pages and what the authorization replies show on them.
class LoginScreen : public Screen {
public:
    enum EPage : int32_t {
        kPageLogin = 0,
        kPageNickCreation = 2,
        kPageNickSelection = 3,
        kPageServerSelection = 4,
        kPageError = 5,
    };

    LoginScreen();

    static IntrusivePtr<LoginScreen> Find();

    void ProcessInput() override { }

    // The error page with the text; confirming it returns to returnPage.
    void ShowError(const std::string& text, int32_t returnPage);
    void ConfirmError();
    // The account's nicks; with none, nick creation.
    void ShowNickSelection();
    void ShowServerSelection();

    int32_t GetPage() const { return m_page; }
    const std::string& GetErrorText() const { return m_errorText; }
    int32_t GetErrorReturnPage() const { return m_errorReturnPage; }

private:
    int32_t m_page { kPageLogin };
    std::string m_errorText;
    int32_t m_errorReturnPage { kPageLogin };
};
