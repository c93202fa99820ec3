#include "gui/GUIProgressBar.h"

#include <algorithm>
#include <cmath>

GUIProgressBar::GUIProgressBar(const IntrusivePtr<GUIProgressbarStyle>& style, const IntrusivePtr<SceneNode>& node,
    float length, float thickness)
    : m_style(style)
    , m_length(length)
    , m_thickness(thickness)
    , m_node(node)
{
}

void GUIProgressBar::Rebuild()
{
    if (m_container) {
        m_container->Kill(true);
        m_container = nullptr;
    }
    if (!m_style || !m_node)
        return;
    m_container = m_style->LayOut(*m_node, m_length, m_thickness);
    if (!m_container)
        return;
    m_node->Attach(m_container);
    m_container->SetLayer(m_node->GetLayer(), true);
    RefreshDisplay();
}

void GUIProgressBar::SetValue(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (std::fabs(value - m_value) <= kValueStep)
        return;
    m_value = value;
    RefreshDisplay();
}

bool GUIProgressBar::SetIndicator(int32_t index)
{
    if (index == m_indicator)
        return true;
    if (!m_style || index < 0 || index >= static_cast<int32_t>(m_style->indicators.size()))
        return false;
    m_indicator = index;
    RefreshDisplay();
    return true;
}

void GUIProgressBar::SetAnimationNode(const IntrusivePtr<SceneNode>& node)
{
    bool had = m_animationNode != nullptr;
    m_animationNode = node;
    if (had != (node != nullptr))
        RefreshDisplay();
}
