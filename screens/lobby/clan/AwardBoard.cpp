#include "screens/lobby/clan/AwardBoard.h"

#include "gui/Icon.h"
#include "media/SceneNode.h"
#include "screens/lobby/clan/ClanAwards.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int32_t kAwardComponentType = 2;
constexpr float kAwardDepth = -1.0f;
// The award icon's hit box is a pixel short of its picture's bound on each side: the whole picture takes the mouse,
// and neighbours' boxes do not touch.
constexpr int32_t kHitShrinkWidth = 2;
constexpr int32_t kHitShrinkHeight = 2;
constexpr float kNoExtent = 1.0e30f;

// What an icon caption draws around its component's position; nothing for an icon without a picture.
struct IconBox {
    Vector2 min;
    Vector2 max;
    bool drawn { false };
};

// A whole number of pixels for a scroll bar, which clamps it to its range; far-off content stays a number.
int32_t ToScrollBarValue(float value)
{
    constexpr float kLimit = 1.0e9f;
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

// Keeps scrolled content of the given bounds inside a frame of the given height centred on its parent's origin:
// content taller than the frame leaves no gap at either end, shorter content does not leave the frame. Returns the
// gap above the content before the move.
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

void Grow(Vector2& min, Vector2& max, const Vector2& low, const Vector2& high)
{
    min = Vector2(std::min(min.x, low.x), std::min(min.y, low.y));
    max = Vector2(std::max(max.x, high.x), std::max(max.y, high.y));
}

IntrusivePtr<GUIComponent> MakeAwardComponent(
    GUIComponent& root, const AwardPlace& place, const std::string& markup, size_t index)
{
    IntrusivePtr<GUIComponent> award = GUIComponent::ConstructChild(root, nullptr, kAwardComponentType);
    award->SetTag(place.medal->id);
    award->name = "award" + std::to_string(index);
    award->SetHint(place.medal->GetHint());
    award->SetWidth(place.GetWidth());
    award->SetHeight(place.GetHeight());
    award->SetHotkey(0);
    award->SetCaption(markup);
    award->SetPositionVec(place.GetPosition());
    return award;
}

// The box the award's component draws, measured on a component made and let go at once.
IconBox MeasureIcon(GUIComponent& root, const AwardPlace& place, const std::string& markup)
{
    AwardPlace atOrigin = place;
    atOrigin.position = Vector2();
    IntrusivePtr<GUIComponent> probe = MakeAwardComponent(root, atOrigin, markup, 0);
    IconBox box;
    if (IntrusivePtr<SceneNode> node = probe->GetNode()) {
        node->UpdateWorldTransform();
        node->GetBounds(box.min, box.max, true, false);
        // Bounds of nothing come back as the node's position, a point.
        box.drawn = box.min.x < box.max.x || box.min.y < box.max.y;
    }
    root.RemoveChild(probe);
    return box;
}

// The bounds of the content under the root, as its nodes draw it.
ScrolledContent MeasureContent(GUIComponent& root)
{
    ScrolledContent content;
    if (IntrusivePtr<SceneNode> node = root.GetNode()) {
        node->UpdateWorldTransform();
        node->GetBounds(content.min, content.max, false, false);
    }
    content.height = content.max.y - content.min.y;
    return content;
}

}

Vector3 AwardPlace::GetPosition() const
{
    return Vector3(position.x, position.y, kAwardDepth);
}

int32_t AwardPlace::GetWidth() const
{
    return static_cast<int32_t>(size.x) - kHitShrinkWidth;
}

int32_t AwardPlace::GetHeight() const
{
    return static_cast<int32_t>(size.y) - kHitShrinkHeight;
}

void AwardBoard::Bind(
    const IntrusivePtr<GUIComponent>& root, const IntrusivePtr<GUIScrollBar>& bar, const Frame& frame, Decorate decorate)
{
    m_root = root;
    m_bar = bar;
    m_frame = frame;
    m_decorate = std::move(decorate);
}

bool AwardBoard::LayOut(const std::vector<IntrusivePtr<ClanMedal>>& sorted, const ClanMedal* passedOver)
{
    m_places.clear();
    m_rows.clear();
    m_components.clear();
    m_madeBegin = 0;
    m_content = ScrolledContent();
    m_scrolling = false;
    if (!m_root)
        return false;
    for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(m_root->GetChildren()))
        m_root->RemoveChild(child);
    m_root->SetPosition(0, 0, m_frame.depth);

    ScrolledContent drawn;
    const bool anyDrawn = PlaceInRows(sorted, passedOver, drawn);
    m_scrolling = anyDrawn && m_frame.height - drawn.height < -kAwardScrollSlack;
    if (m_scrolling) {
        m_content = drawn;
    } else {
        // All of it shows: every award gets its component, and the content is measured as drawn.
        KeepComponents(0, m_places.size());
        m_content = MeasureContent(*m_root);
    }
    PlaceContent();
    ShowRowsInView();
    return m_scrolling;
}

bool AwardBoard::PlaceInRows(
    const std::vector<IntrusivePtr<ClanMedal>>& sorted, const ClanMedal* passedOver, ScrolledContent& drawn)
{
    std::map<std::string, IconBox> boxes;
    std::vector<IconBox> rowBoxes;
    float rowWidth = 0;
    float rowHeight = 0;
    float y = 0;
    int32_t previousOrder = 0;
    drawn.min = Vector2(kNoExtent, kNoExtent);
    drawn.max = Vector2(-kNoExtent, -kNoExtent);
    bool anyDrawn = false;
    const auto closeRow = [&] {
        Row row { m_rows.empty() ? 0 : m_rows.back().end, m_places.size(), y, y };
        y += rowHeight / 2;
        for (size_t index = row.first; index < row.end; ++index) {
            AwardPlace& place = m_places[index];
            place.position = Vector2(place.position.x - rowWidth / 2, y);
            const IconBox& box = rowBoxes[index - row.first];
            if (!box.drawn)
                continue;
            row.top = std::min(row.top, place.position.y + box.min.y);
            row.bottom = std::max(row.bottom, place.position.y + box.max.y);
            Grow(drawn.min, drawn.max, place.position + box.min, place.position + box.max);
            anyDrawn = true;
        }
        rowBoxes.clear();
        y += rowHeight / 2;
        row.bottom = std::max(row.bottom, y);
        if (row.end > row.first)
            m_rows.push_back(row);
        rowWidth = 0;
        rowHeight = 0;
    };

    for (const IntrusivePtr<ClanMedal>& medal : sorted) {
        if (medal->GetOrder() < 0)
            continue;
        const std::string markup = medal->GetIconMarkup(m_frame.largeIcons);
        IntrusivePtr<Icon> icon = FindAwardIcon(markup);
        if (!icon || !icon->node)
            continue;
        const int32_t order = medal->GetOrder();
        // The held medal leaves its place empty, but its order still counts for the row breaks.
        if (medal.Get() == passedOver) {
            previousOrder = order;
            continue;
        }
        const Vector2 size = icon->GetDisplaySize(0);
        if (order > previousOrder + 1 || rowWidth + size.x > kAwardRowWidth)
            closeRow();
        rowHeight = std::max(rowHeight, size.y);
        AwardPlace place { medal, Vector2(rowWidth + size.x / 2, y), size };
        auto known = boxes.find(markup);
        if (known == boxes.end())
            known = boxes.emplace(markup, MeasureIcon(*m_root, place, markup)).first;
        rowBoxes.push_back(known->second);
        m_places.push_back(std::move(place));
        rowWidth += size.x;
        previousOrder = order;
    }
    closeRow();
    drawn.height = drawn.max.y - drawn.min.y;
    return anyDrawn;
}

void AwardBoard::PlaceContent()
{
    const float height = m_frame.height;
    if (m_bar) {
        m_bar->SetVisible(m_scrolling);
        m_bar->SetMaxValue(static_cast<int32_t>(m_content.height - height));
        m_bar->SetThumbShare(m_content.height > 0 ? height / m_content.height : 1.0f);
        m_bar->SetValue(0);
    }
    IntrusivePtr<SceneNode> node = m_root->GetNode();
    if (m_scrolling)
        m_root->SetPosition(0, -height / 2 - m_content.min.y, m_frame.depth);
    else if (node)
        node->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
}

void AwardBoard::Wheel(int32_t notches)
{
    if (notches == 0 || !m_root || !m_bar || !m_bar->IsVisible())
        return;
    Vector3 position = m_root->GetPosition();
    position.y += static_cast<float>(notches) * m_frame.wheelStep;
    m_root->SetPositionVec(position);
    Clamp(true);
}

void AwardBoard::FollowBar()
{
    if (!m_root || !m_bar || !m_bar->IsVisible())
        return;
    Vector3 position = m_root->GetPosition();
    position.y = -m_frame.height / 2 - static_cast<float>(m_bar->GetValue()) - m_content.min.y;
    m_root->SetPositionVec(position);
    Clamp(false);
}

void AwardBoard::Clamp(bool moveBar)
{
    if (!m_root || !m_bar || !m_bar->IsVisible())
        return;
    Vector3 position = m_root->GetPosition();
    const float topGap = ClampIntoFrame(position, m_content.min, m_content.max, m_frame.height);
    m_root->SetPositionVec(position);
    if (moveBar)
        m_bar->SetValue(ToScrollBarValue(-topGap));
    ShowRowsInView();
}

void AwardBoard::ShowRowsInView()
{
    if (!m_scrolling) {
        KeepComponents(0, m_places.size());
        return;
    }
    const float y = m_root->GetPosition().y;
    const float half = m_frame.height / 2;
    size_t begin = m_places.size();
    size_t end = 0;
    for (const Row& row : m_rows) {
        // A row that only touches the frame shows nothing of itself.
        if (row.bottom + y <= -half || row.top + y >= half)
            continue;
        begin = std::min(begin, row.first);
        end = row.end;
    }
    if (begin >= end)
        begin = end = 0;
    KeepComponents(begin, end);
}

void AwardBoard::KeepComponents(size_t begin, size_t end)
{
    if (begin == m_madeBegin && end == m_madeBegin + m_components.size())
        return;
    std::vector<IntrusivePtr<GUIComponent>> kept;
    kept.reserve(end - begin);
    for (size_t index = begin; index < end; ++index) {
        if (index >= m_madeBegin && index - m_madeBegin < m_components.size())
            kept.push_back(std::move(m_components[index - m_madeBegin]));
        else
            kept.push_back(MakeComponent(index));
    }
    // The components left are those of the rows that left the view.
    for (const IntrusivePtr<GUIComponent>& left : m_components) {
        if (left)
            m_root->RemoveChild(left);
    }
    m_components = std::move(kept);
    m_madeBegin = begin;
}

IntrusivePtr<GUIComponent> AwardBoard::MakeComponent(size_t index) const
{
    const AwardPlace& place = m_places[index];
    IntrusivePtr<GUIComponent> award
        = MakeAwardComponent(*m_root, place, place.medal->GetIconMarkup(m_frame.largeIcons), index);
    if (m_decorate)
        m_decorate(award);
    return award;
}

const AwardPlace* AwardBoard::FindPlace(uint32_t medalId) const
{
    for (const AwardPlace& place : m_places) {
        if (place.medal->id == medalId)
            return &place;
    }
    return nullptr;
}
