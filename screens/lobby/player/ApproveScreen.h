#pragma once

#include "gui/GUIScreen.h"
#include "lobby/PlayerRequest.h"

// Offers another player's request to the own player for an answer.
class ApproveScreen : public GUIScreen {
public:
    explicit ApproveScreen(const IntrusivePtr<PlayerRequest>& request);

    // Empty once another screen has answered it.
    const IntrusivePtr<PlayerRequest>& GetRequest() const { return m_request; }
    // For a screen that answered the request itself: the dialog's end then answers nothing.
    void DropRequest() { m_request = nullptr; }

private:
    IntrusivePtr<PlayerRequest> m_request;
};
