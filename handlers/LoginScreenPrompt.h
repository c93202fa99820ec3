#pragma once

#include "client/LoginPrompt.h"

// The open login screen answers the authorization replies.
class LoginScreenPrompt final : public LoginPrompt {
public:
    bool IsOpen() const override;
    void ShowNickSelection() override;
    void ShowServerSelection() override;
    void ShowError(const std::string& text, EPage returnPage) override;
};
