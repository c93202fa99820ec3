/*
 * Loads the layout for a popup kind, finds its edit box and buttons by name, and turns a click
 * into a result and a callback. The constructor binds the buttons to OnYesClick and OnNoClick,
 * which set m_result and then pass the matching callback to Close. Callbacks are read at the
 * click, so they can be set any time before it.
 */
#include "gui/PopupScreen.h"

#include "gui/GUIEditBox.h"
#include "gui/PopupLayoutPaths.h"

PopupScreen::PopupScreen(int32_t kind, const std::string& text)
    : m_result(text)
{
    // With an unknown kind or a failed load the buttons, the edit box and the clock hold stay
    // null, which is why the other methods test them.
    bool known = kind > kPopupNone && kind < kPopupKindCount;
    if (!known || !Load(PopupLayoutPaths[static_cast<size_t>(kind)]))
        return;
    SetInputMode(kInputPopup);
    m_clockHold = std::make_unique<PopupClockHold>();
    for (const IntrusivePtr<GUIBaseObject>& object : GetObjects()) {
        // The first match wins; both the type and the name must agree.
        if (!m_editBox && object->GetType() == GUIEditBox::kType && object->name == "editbox")
            m_editBox = object;
    }
    m_yesButton = GetComponent("yesbutton");
    // The information layout has only its OK button.
    if (kind != kPopupInfo)
        m_noButton = GetComponent("nobutton");
    IntrusivePtr<GUIEditBox> box = GetEditBox();
    // Without an initial text the box keeps the visibility its layout gave it.
    if (!text.empty() && box) {
        box->SetText(text);
        box->SetVisible(true);
        box->SetFocus(true);
    }
    if (m_yesButton) {
        m_yesButton->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y) { OnYesClick(button, x, y); });
    }
    if (m_noButton) {
        m_noButton->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y) { OnNoClick(button, x, y); });
    }
}

PopupScreen::~PopupScreen()
{
    // The handlers capture a plain this pointer, so they are cleared in case a button outlives the
    // screen.
    for (const IntrusivePtr<GUIComponent>& button : { m_yesButton, m_noButton }) {
        if (button)
            button->SetHandler(GUIComponent::kClick, nullptr);
    }
}

IntrusivePtr<GUIEditBox> PopupScreen::GetEditBox() const
{
    return IntrusivePtr<GUIEditBox>(dynamic_cast<GUIEditBox*>(m_editBox.Get()));
}

void PopupScreen::SetYesCaption(const std::string& text)
{
    m_yesCaption = text;
    if (m_yesButton)
        m_yesButton->SetCaption(text);
}

void PopupScreen::SetNoCaption(const std::string& text)
{
    m_noCaption = text;
    if (!m_noButton)
        return;
    m_noButton->SetCaption(text);
    if (!text.empty())
        return;
    m_noButton->SetVisible(false);
    if (m_yesButton) {
        Vector3 position = m_yesButton->GetPosition();
        // Only x changes, to 0; the height and depth of the layout are kept.
        m_yesButton->SetPosition(0, position.y, position.z);
    }
}

void PopupScreen::OnYesClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    // This reference keeps the screen alive to the end of the method, even if closing drops the
    // others.
    IntrusivePtr<GUIScreen> self(this);
    IntrusivePtr<GUIEditBox> box = GetEditBox();
    IntrusivePtr<GUIComponent> component = box ? box->GetComponent() : nullptr;
    // Set before Close so that the callback finds the final value. A hidden or missing edit box
    // gives an empty result, replacing any text the constructor stored.
    m_result = component && component->IsOwnVisible() ? box->GetText(false, true) : std::string();
    Close(m_yesCallback);
}

void PopupScreen::OnNoClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    IntrusivePtr<GUIScreen> self(this);
    m_result.clear();
    Close(m_noCallback);
}
