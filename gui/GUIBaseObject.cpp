#include "gui/GUIBaseObject.h"

#include "core/util/xml/XMLElement.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "media/NodeXml.h"

GUIBaseObject::~GUIBaseObject() = default;

void GUIBaseObject::Detach()
{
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

void ReadWidgetPlacement(const XMLElement& element, Vector3& centre, float& width, float& height)
{
    Vector3 first;
    Vector3 second;
    bool hasFirst = false;
    bool hasSecond = false;
    for (const XMLElement::Child& child : element.children) {
        const std::string& tag = child.first;
        if (tag == "position") {
            ParsePosition(*child.second, centre);
        } else if (tag == "lefttop" || tag == "topleft") {
            ParsePosition(*child.second, first);
            hasFirst = true;
        } else if (tag == "rightbottom" || tag == "bottomright") {
            ParsePosition(*child.second, second);
            hasSecond = true;
        }
    }
    if (!hasFirst && !hasSecond)
        return;
    if (!hasSecond)
        second = first + Vector3(width, height, 0);
    if (!hasFirst)
        first = second - Vector3(width, height, 0);
    centre = (first + second) * 0.5f;
    width = second.x - first.x;
    height = second.y - first.y;
}
