/*
 * Builds an experience bar out of child components and keeps its fill, caret and captions in step
 * with the values it is given. The constructor spawns the parts and measures the bar; the level
 * labels and the caret are placed from that width, around x 0. SetValues stores new values and
 * calls Redraw, which refreshes the parts and ends in PlayEffects. Without a parent there is no
 * root, and then Redraw, SetPosition and SetVisible do nothing.
 */
#include "gui/ExpirienceGauge.h"

#include "core/app/Application.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "sound/SoundRepository.h"

#include <algorithm>

namespace {

constexpr int32_t kPanelType = 0;
constexpr int32_t kLabelType = 2;
constexpr int32_t kAlignCentre = 0;
constexpr int32_t kAlignTop = 3;
constexpr uint32_t kShadowColor = 0xFF000000;
constexpr uint32_t kLabelColor = 0xFFFFFFFF;
constexpr float kLabelInset = 20.0f;
constexpr float kLabelY = 25.0f;
constexpr float kTitleY = 22.0f;
constexpr float kLabelDepth = -0.5f;
constexpr float kCaretY = -32.0f;
constexpr float kCaretDepth = -0.9f;

void NoCursor(GUIComponent& component)
{
    component.SetCursor(0);
}

}

ExpirienceGauge::ExpirienceGauge(const IntrusivePtr<GUIComponent>& parent)
{
    if (!parent)
        return;
    m_root = GUIComponent::ConstructChild(*parent, nullptr, kPanelType);
    m_root->SetWidth(0);
    m_root->SetHeight(0);
    NoCursor(*m_root);

    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    IntrusivePtr<SceneNode> bar = templates->Spawn(kBarPath, 0);
    // The width must be known before the labels are made and Redraw runs, as both place parts by
    // it. Without a bar node it stays 0, which keeps the caret at x 0.
    if (bar)
        m_width = bar->GetGeometry().displayWidth;
    m_bar = GUIComponent::ConstructChild(*m_root, bar, kPanelType);
    m_bar->SetWidth(0);
    NoCursor(*m_bar);
    m_indicator = GUIComponent::ConstructChild(*m_root, templates->Spawn(kIndicatorPath, 0), kPanelType);
    m_indicator->SetWidth(0);
    NoCursor(*m_indicator);
    m_caret = GUIComponent::ConstructChild(*m_root, templates->Spawn(kCaretPath, 0), kLabelType);
    NoCursor(*m_caret);
    CaptionStyle& caret = m_caret->GetCaptionStyle();
    caret.font = 1;
    caret.horizontalAlign = kAlignCentre;
    caret.color = kLabelColor;
    caret.shadowType = 0;
    caret.shadowColor = kShadowColor;

    // Positions count from the middle of the bar: with a width of 200 the two level labels land at
    // x -80 and 80, 20 inside each end.
    m_levelLabel = MakeLabel(Vector3(kLabelInset - m_width / 2, kLabelY, kLabelDepth), 1);
    m_nextLabel = MakeLabel(Vector3(m_width / 2 - kLabelInset, kLabelY, kLabelDepth), 1);
    m_title = MakeLabel(Vector3(0, kTitleY, kLabelDepth), 0);
    m_title->SetCaption(LanguageResources::Instance()->GetText("Stat.expiriencebar"));
    Redraw();
}

IntrusivePtr<GUIComponent> ExpirienceGauge::MakeLabel(const Vector3& position, int32_t font)
{
    IntrusivePtr<GUIComponent> label = GUIComponent::ConstructChild(*m_root, nullptr, kLabelType);
    NoCursor(*label);
    label->SetPositionVec(position);
    CaptionStyle& style = label->GetCaptionStyle();
    style.font = font;
    style.horizontalAlign = kAlignCentre;
    style.verticalAlign = kAlignTop;
    style.color = kLabelColor;
    style.shadowType = 0;
    style.shadowColor = kShadowColor;
    return label;
}

void ExpirienceGauge::SetValues(int64_t experience, int64_t levelStart, int64_t nextLevel, int16_t level)
{
    // m_experience starts at -1, so a first value of 0 still gets through. Only the experience is
    // compared: new thresholds or a new level that come with the same experience are ignored.
    if (experience < 0 || experience == m_experience)
        return;
    m_experience = experience;
    m_levelStart = levelStart;
    m_nextLevel = nextLevel;
    m_level = level;
    Redraw();
}

void ExpirienceGauge::SetPosition(const Vector3& position)
{
    if (m_root)
        m_root->SetPositionVec(position);
}

void ExpirienceGauge::SetVisible(bool visible)
{
    if (m_root)
        m_root->SetVisible(visible);
}

void ExpirienceGauge::Redraw()
{
    if (!m_root)
        return;
    LanguageResources* language = LanguageResources::Instance();
    if (m_level >= kMaxLevel) {
        for (GUIComponent* part : { m_bar.Get(), m_indicator.Get(), m_levelLabel.Get(), m_nextLabel.Get(), m_caret.Get() })
            part->SetVisible(false);
        m_title->SetPositionVec(Vector3(0, 0, kLabelDepth));
        m_title->GetCaptionStyle().font = 1;
        m_title->SetCaptionColor(kMaxLevelColor, false);
        m_title->SetCaption(language->GetText("Stat.maxlevelreached"));
    }
    const std::string levelFormat = language->GetText("Stat.gaugelevel");
    m_levelLabel->SetCaption(FormatText(levelFormat, { int32_t { m_level }, static_cast<int32_t>(m_levelStart) }));
    m_nextLabel->SetCaption(
        FormatText(levelFormat, { static_cast<int32_t>(m_level + 1), static_cast<int32_t>(m_nextLevel) }));

    // Equal or crossed thresholds count as a full level instead of dividing by zero.
    const int64_t span = m_nextLevel - m_levelStart;
    // The share is taken within the level: 1500 between 1000 and 3000 gives 500 / 2000 = 0.25.
    const double fill
        = span > 0 ? static_cast<double>(m_experience - m_levelStart) / static_cast<double>(span) : 1.0;
    // Experience below the level's start gives a negative share and experience past the next
    // threshold more than 1; both are held at the ends so that the indicator and the caret stay on
    // the bar.
    m_fill = static_cast<float>(std::clamp(fill, 0.0, 1.0));
    if (IntrusivePtr<SceneNode> node = m_indicator->GetNode())
        node->SetScaleVec(Vector2(m_fill, 1.0f), true);
    m_caret->SetCaption(
        FormatText(language->GetText("Stat.gaugeexpvalue"), { static_cast<int32_t>(m_experience) }));
    // With a width of 200 and a fill of 0.25 the caret stands at 50 - 100 = -50.
    m_caret->SetPositionVec(Vector3(m_width * m_fill - m_width / 2, kCaretY, kCaretDepth));
    // Comes last, so that the fly-up handler gets the caret's caption node after the new caption
    // and position are set.
    PlayEffects();
}

void ExpirienceGauge::PlayEffects()
{
    const int64_t now = Application::Instance()->GetTimer()->GetTime();
    // With the last stamp at 1000, a call at 1150 is still inside the window and one at 1151 is
    // outside. Calls inside it do not move the stamp, so a steady stream of changes cannot hold
    // the effect back for good.
    if (now <= m_lastEffect + kEffectWindowMs)
        return;
    // Stamped before the tests below, so a call that ends up silent opens a window too. The
    // constructor's Redraw can be such a call, as the experience is still -1 then.
    m_lastEffect = now;
    if (m_experience <= 0 || !playEffects)
        return;
    if (onFlyUpRequested)
        onFlyUpRequested(m_caret->GetCaptionNode());
    SoundRepository::Instance()->PlayByName(kCounterSound);
}
