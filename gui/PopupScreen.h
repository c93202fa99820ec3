#pragma once

#include "gui/GUIScreen.h"
#include "gui/PopupClockHold.h"

#include <cstdint>
#include <memory>
#include <string>

class GUIEditBox;

// The generic modal dialog: a confirmation (yes, no), an information (one button) or a text input. A button
// closes it; once the closing looks have run and it has left the stack, that button's callback gets it.
class PopupScreen : public GUIScreen {
public:
    PopupScreen(int32_t kind, const std::string& text);
    ~PopupScreen() override;

    void SetYesCaption(const std::string& text);
    // An empty caption hides the no button and centres the yes button.
    void SetNoCaption(const std::string& text);
    void SetYesCallback(ClosedHandler callback) { m_yesCallback = std::move(callback); }
    void SetNoCallback(ClosedHandler callback) { m_noCallback = std::move(callback); }

    void OnYesClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnNoClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);

    // The edit text with its codes after yes, "" after no.
    const std::string& GetResult() const { return m_result; }
    IntrusivePtr<GUIEditBox> GetEditBox() const;
    IntrusivePtr<GUIComponent> GetYesButton() const { return m_yesButton; }
    IntrusivePtr<GUIComponent> GetNoButton() const { return m_noButton; }
    const std::string& GetYesCaption() const { return m_yesCaption; }
    const std::string& GetNoCaption() const { return m_noCaption; }

    // A value the opener keeps for its callback.
    int64_t userValue { 0 };

private:
    ClosedHandler m_yesCallback;
    ClosedHandler m_noCallback;
    std::string m_result;
    IntrusivePtr<GUIBaseObject> m_editBox;
    IntrusivePtr<GUIComponent> m_yesButton;
    IntrusivePtr<GUIComponent> m_noButton;
    std::string m_yesCaption;
    std::string m_noCaption;
    std::unique_ptr<PopupClockHold> m_clockHold;
};
