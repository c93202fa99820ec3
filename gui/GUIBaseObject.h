#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Named.h"
#include "core/util/Vector3.h"

#include <cstdint>
#include <string>

class GUIComponent;
class GUIScreen;
class XMLElement;

// Base of every widget: declared in a component of a screen, listed by that screen, which keeps it alive.
class GUIBaseObject : public Object, public Named {
public:
    GUIBaseObject() = default;
    ~GUIBaseObject() override;

    virtual void SetEnabled(bool) { }
    virtual bool IsEnabled() const { return false; }
    virtual void SetText(const std::string& text) { m_text = text; }
    virtual std::string GetText() const { return m_text; }
    virtual int32_t GetType() const = 0;
    virtual void SetUserData(int64_t data) { m_userData = data; }
    virtual int64_t GetUserData() const { return m_userData; }
    // Leaves the screen's widget list and takes the own component out of its parent.
    virtual void Detach();
    // Once a frame, after the screen's component input.
    virtual void Update() { }

    GUIComponent* GetOwner() const { return m_owner; }
    void SetOwner(GUIComponent* owner) { m_owner = owner; }
    GUIScreen* GetScreen() const { return m_screen; }
    void SetScreen(GUIScreen* screen) { m_screen = screen; }
    IntrusivePtr<GUIComponent> GetComponent() const;
    void SetComponent(const IntrusivePtr<GUIComponent>& component);
    void SetVisible(bool visible);
    bool IsVisible() const;

private:
    GUIComponent* m_owner { nullptr };
    GUIScreen* m_screen { nullptr };
    int64_t m_userData { 0 };
    IntrusivePtr<GUIComponent> m_component;
    std::string m_text;
};
