#include "screens/lobby/clan/ClanAwards.h"

#include "gui/GUIComponent.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "screens/lobby/clan/AwardArrangeScreen.h"
#include "screens/lobby/clan/ClanInfoScreen.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kAwardComponentType = 2;
constexpr float kAwardDepth = -1.0f;
// The award icon's hit box is a little smaller than its picture.
constexpr int32_t kHitShrinkWidth = 2;
constexpr int32_t kHitShrinkHeight = 4;

constexpr float kHalfAwardFrameWidth = 0.5f * kAwardRowWidth;
constexpr float kHalfAwardFrameHeight = 0.5f * ClanInfoScreen::kAwardFrameHeight;
constexpr float kAwardListDepth = -2.0f;

constexpr float kSloganWidth = 500.0f;
constexpr size_t kSloganWordLength = 50;
constexpr const char* kSloganParagraph = "\n#[*0]";
constexpr const char* kEmptySloganKey = "Stat.infomsgempty";

}

std::vector<IntrusivePtr<ClanMedal>> SortAwardsForDisplay(const ClanMedalList& list)
{
    std::vector<IntrusivePtr<ClanMedal>> sorted;
    for (const IntrusivePtr<ClanMedal>& medal : list.medals) {
        if (medal)
            sorted.push_back(medal);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const IntrusivePtr<ClanMedal>& a, const IntrusivePtr<ClanMedal>& b) {
        if (a->order != b->order)
            return a->order < b->order;
        return a->id > b->id;
    });
    return sorted;
}

IntrusivePtr<Icon> FindAwardIcon(const std::string& markup)
{
    constexpr size_t kOpen = 2;
    if (markup.size() <= kOpen + 1 || markup.compare(0, kOpen, "#{") != 0 || markup.back() != '}')
        return nullptr;
    return IconManager::Instance()->FindIcon(markup.substr(kOpen, markup.size() - kOpen - 1));
}

IntrusivePtr<GUIComponent> MakeAwardComponent(
    GUIComponent& root, const ClanMedal& medal, const std::string& markup, int32_t index, const Vector2& size)
{
    IntrusivePtr<GUIComponent> award = GUIComponent::ConstructChild(root, nullptr, kAwardComponentType);
    award->SetTag(medal.id);
    award->name = "award" + std::to_string(index);
    award->SetHint(medal.GetHint());
    award->SetWidth(static_cast<int32_t>(size.x) - kHitShrinkWidth);
    award->SetHeight(static_cast<int32_t>(size.y) - kHitShrinkHeight);
    award->SetHotkey(0);
    award->SetCaption(markup);
    return award;
}

void AwardRows::Add(const IntrusivePtr<GUIComponent>& component, int32_t order, const Vector2& size)
{
    if (order > m_previousOrder + 1 || m_rowWidth + size.x > kAwardRowWidth)
        CloseRow();
    m_rowHeight = std::max(m_rowHeight, size.y);
    component->SetPosition(m_rowWidth + size.x / 2, m_y, kAwardDepth);
    m_rowWidth += size.x;
    m_row.push_back(component);
    m_previousOrder = order;
}

void AwardRows::CloseRow()
{
    m_y += m_rowHeight / 2;
    for (const IntrusivePtr<GUIComponent>& component : m_row) {
        Vector3 position = component->GetPosition();
        component->SetPosition(position.x - m_rowWidth / 2, m_y, position.z);
    }
    m_row.clear();
    m_y += m_rowHeight / 2;
    m_rowWidth = 0;
    m_rowHeight = 0;
}

int32_t ToScrollBarValue(float value)
{
    constexpr float kLimit = 1.0e9f;
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

float ClampIntoFrame(Vector3& position, const Vector2& contentMin, const Vector2& contentMax, float frameHeight)
{
    const float half = frameHeight / 2;
    const float topGap = contentMin.y + position.y + half;
    const float bottomGap = half - (contentMax.y + position.y);
    if (frameHeight - (contentMax.y - contentMin.y) < 0) {
        if (topGap > 0)
            position.y -= topGap;
        else if (bottomGap > 0)
            position.y += bottomGap;
    } else if (topGap < 0) {
        position.y -= topGap;
    } else if (bottomGap < 0) {
        position.y += bottomGap;
    }
    return topGap;
}

bool SettleScrolledContent(GUIComponent& root, GUIScrollBar* bar, float frameHeight, float depth, ScrolledContent& content)
{
    root.SetPosition(0, 0, depth);
    content = ScrolledContent();
    IntrusivePtr<SceneNode> node = root.GetNode();
    if (node) {
        node->UpdateWorldTransform();
        node->GetBounds(content.min, content.max, false, false);
    }
    content.height = content.max.y - content.min.y;
    const bool scrolling = frameHeight - content.height < -kAwardScrollSlack;
    if (bar) {
        bar->SetVisible(scrolling);
        bar->SetMaxValue(static_cast<int32_t>(content.height - frameHeight));
        bar->SetThumbShare(content.height > 0 ? frameHeight / content.height : 1.0f);
        bar->SetValue(0);
    }
    if (scrolling)
        root.SetPosition(0, -frameHeight / 2 - content.min.y, depth);
    else if (node)
        node->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    return scrolling;
}

void ClanInfoScreen::UpdateAwardsPage()
{
    ++awardsPageUpdates;
    if (!clanData)
        return;
    const IntrusivePtr<ClanMedalList>& medals = clanData->medals;
    const bool mayArrange = (viewerInClan && viewerRank == PlayerTag::kRankLeader) || viewerIsAdmin;
    SetShown(GetComponent("awardarrangebtn"), medals && medals->GetCount() > 0 && mayArrange);
    IntrusivePtr<GUIComponent> holder = GetComponent("awardholder");
    if (IntrusivePtr<SceneNode> node = holder ? holder->GetNode() : nullptr) {
        node->SetBounds(static_cast<int32_t>(-kHalfAwardFrameWidth), static_cast<int32_t>(-kHalfAwardFrameHeight),
            static_cast<int32_t>(kHalfAwardFrameWidth), static_cast<int32_t>(kHalfAwardFrameHeight));
    }
    const bool scrolling = LayOutAwardRows();
    const int32_t shown = medals ? medals->GetCount() - medals->CountHidden() : 0;
    ShowSlogan(shown > 0, scrolling);
}

bool ClanInfoScreen::LayOutAwardRows()
{
    if (!m_awardListRoot)
        return false;
    for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(m_awardListRoot->GetChildren()))
        m_awardListRoot->RemoveChild(child);

    AwardRows rows;
    int32_t index = 0;
    for (const IntrusivePtr<ClanMedal>& medal : SortAwardsForDisplay(*clanData->medals)) {
        if (medal->GetOrder() < 0)
            continue;
        const std::string markup = medal->GetIconMarkup(false);
        IntrusivePtr<Icon> icon = FindAwardIcon(markup);
        if (!icon || !icon->node)
            continue;
        const Vector2 size = icon->GetDisplaySize(0);
        rows.Add(MakeAwardComponent(*m_awardListRoot, *medal, markup, index++, size), medal->GetOrder(), size);
    }
    rows.Finish();

    ScrolledContent content;
    const bool scrolling
        = SettleScrolledContent(*m_awardListRoot, m_awardScrollBar.Get(), kAwardFrameHeight, kAwardListDepth, content);
    m_awardListMin = content.min;
    m_awardListMax = content.max;
    m_awardListHeight = content.height;
    return scrolling;
}

void ClanInfoScreen::ShowSlogan(bool awardsShown, bool scrolling)
{
    IntrusivePtr<GUIComponent> slogan = GetComponent("slogan");
    if (!slogan)
        return;
    std::vector<std::string> lines;
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(slogan->GetCaptionStyle().font);
    // The slogan is the clan's own text: its codes are shown, not obeyed.
    WordWrap(EscapeMarkup(clanData->GetDescription()), kSloganWidth, font, kSloganWordLength, &lines, nullptr);
    std::string text;
    for (const std::string& line : lines)
        text += kSloganParagraph + line;
    slogan->SetCaption(text.empty() ? Text(kEmptySloganKey) : text);
    SetShown(slogan->FindChild("separator", true), awardsShown && scrolling);
    slogan->SetPosition(0, awardsShown ? -kHalfAwardFrameHeight : 0, kAwardListDepth);
}

void ClanInfoScreen::ClampAwardList(bool moveBar)
{
    if (!m_awardListRoot || !m_awardScrollBar || !m_awardScrollBar->IsVisible())
        return;
    Vector3 position = m_awardListRoot->GetPosition();
    const float topGap = ClampIntoFrame(position, m_awardListMin, m_awardListMax, kAwardFrameHeight);
    m_awardListRoot->SetPositionVec(position);
    if (moveBar)
        m_awardScrollBar->SetValue(ToScrollBarValue(-topGap));
}

void ClanInfoScreen::OnAwardScroll()
{
    if (!m_awardListRoot || !m_awardScrollBar)
        return;
    Vector3 position = m_awardListRoot->GetPosition();
    position.y = -kHalfAwardFrameHeight - static_cast<float>(m_awardScrollBar->GetValue()) - m_awardListMin.y;
    m_awardListRoot->SetPositionVec(position);
    ClampAwardList(false);
}

void ClanInfoScreen::OnAwardArrangeButton()
{
    if (!clanData || !clanData->medals)
        return;
    // The clan's own list: the arrangement screen edits a copy and writes the orders back on apply.
    ScreenManager::Instance()->Push(MakeCounted<AwardArrangeScreen>(clanData->medals, clanData->GetId()), 0, true);
}
