/*
 * Ties a widget to its screen and components: Detach undoes those links, and the remaining methods
 * forward to the owner or the held component.
 */
#include "gui/GUIBaseObject.h"

#include "core/util/xml/XMLElement.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "media/NodeXml.h"

GUIBaseObject::~GUIBaseObject() = default;

void GUIBaseObject::Detach()
{
    // The screen's list may hold the last reference, so this one keeps the members valid until the
    // method returns.
    IntrusivePtr<GUIBaseObject> self(this);
    if (m_owner && m_owner->GetScreen())
        m_owner->GetScreen()->RemoveObject(this);
    if (m_component && m_component->GetParent())
        m_component->GetParent()->RemoveChild(m_component);
    m_owner = nullptr;
}

IntrusivePtr<GUIComponent> GUIBaseObject::GetComponent() const
{
    return m_component;
}

void GUIBaseObject::SetComponent(const IntrusivePtr<GUIComponent>& component)
{
    m_component = component;
}

void GUIBaseObject::SetVisible(bool visible)
{
    if (m_owner)
        m_owner->SetVisible(visible);
}

bool GUIBaseObject::IsVisible() const
{
    return m_component && m_component->IsOwnVisible();
}
