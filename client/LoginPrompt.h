#pragma once

#include <cstdint>
#include <string>

// The login dialogue as the authorization replies reach it; the handlers install one at start-up.
class LoginPrompt {
public:
    // The pages an error page returns to.
    enum EPage : int32_t {
        kPageLogin,
        kPageNickCreation,
        kPageNickSelection,
    };

    virtual ~LoginPrompt() = default;

    // False while no login screen is open; the replies then only store and log.
    virtual bool IsOpen() const = 0;
    virtual void ShowNickSelection() = 0;
    virtual void ShowServerSelection() = 0;
    // The error page with the text; its button returns to the page.
    virtual void ShowError(const std::string& text, EPage returnPage) = 0;
};
