/*
 * Shows content of any size through a fixed view by moving one component behind a clipped one.
 * Under the root, which takes the wheel and presses, lie a layer that is enabled during a drag and
 * a clip component holding the content. Wheel, drag and scroll bars all end in SetScrollX and
 * SetScrollY, which clamp the position, move the content and bring the bars into line. Build has
 * to run before content or bars can be made, and UpdateContentSize has to follow a change of
 * content so that the limits are computed again.
 */
#include "gui/GUIScrollArea.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIScreen.h"
#include "gui/GUIVocabulary.h"
#include "gui/LayoutHelpers.h"
#include "gui/WidgetParts.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int32_t kScrollAreaPanelType = 0;
constexpr float kScrollAreaRootDepth = 1.0f;
constexpr float kScrollAreaLayerDepth = -10000.0f;
constexpr int32_t kLayerNodeLayer = 100;
constexpr float kContentDepth = -0.5f;
constexpr float kScrollAreaScrollBarDepth = -100.0f;
// Scroll distance for one press of a bar's arrow, in the same units as the content size.
constexpr int32_t kArrowStep = 20;
// Changes of the thumb's share up to this much are not passed on to the bar.
constexpr float kScrollAreaShareSlack = 0.01f;
constexpr float kLengthSlack = 1.0f;
// Kept as the bar's user data, by which the shared change callback tells the two bars apart.
constexpr int64_t kVerticalBar = 0;
constexpr int64_t kHorizontalBar = 1;
// Sizes from a layout are held within this, whatever a file says.
constexpr float kScrollAreaMaxSize = 65536.0f;
constexpr const char* kScrollAreaScrollBarStyle = "scrollbar";

// Limits the value before the conversion, since turning a float beyond the integer range into an
// integer is undefined. 12.9 gives 12, 100000 gives 65536, and negative values and NaN give 0.
int32_t Size(float value)
{
    return value >= 0 ? static_cast<int32_t>(std::min(value, kScrollAreaMaxSize)) : 0;
}

}

GUIScrollArea::GUIScrollArea(GUIComponent& host, const XMLElement& element)
{
    ReadElement(host, element);
}

// The handlers and bar callbacks hold a plain pointer to this area, and the components can outlive
// it.
GUIScrollArea::~GUIScrollArea()
{
    ForgetComponents();
}

void GUIScrollArea::ForgetComponents()
{
    // GetComponent and the other pointers may be null when Build stopped early.
    for (const IntrusivePtr<GUIComponent>& component : { GetComponent(), m_layer, m_clipRoot, m_contentRoot }) {
        if (!component)
            continue;
        component->SetUserObject(nullptr);
        for (int32_t index = 0; index < kEventCount; ++index)
            component->SetHandler(index, nullptr);
    }
    for (const IntrusivePtr<GUIScrollBar>& bar : { m_vScrollBar, m_hScrollBar }) {
        if (bar)
            bar->SetChangeCallback(nullptr);
    }
}

void GUIScrollArea::Detach()
{
    // Detaching may release the reference that keeps this area alive, and the base class still has
    // work to do after the bars.
    IntrusivePtr<GUIScrollArea> self(this);
    for (const IntrusivePtr<GUIScrollBar>& bar : { m_vScrollBar, m_hScrollBar }) {
        if (!bar)
            continue;
        // The callback is cleared first, so a value change during the bar's own detaching no
        // longer scrolls the content.
        bar->SetChangeCallback(nullptr);
        bar->Detach();
    }
    GUIBaseObject::Detach();
}

void GUIScrollArea::ReadElement(GUIComponent& host, const XMLElement& element)
{
    name = element.GetAttribute("name");
    // Relative sizes are taken from the screen's dimensions, not from those of the host.
    float width = ParseRelativeValue(element.GetAttribute("width"), ScreenWidth);
    float height = ParseRelativeValue(element.GetAttribute("height"), ScreenHeight);
    // An absent attribute leaves the member at its default.
    IfAttributePresent(element, "bgcolor", [this](const std::string& text) { m_backgroundColor = ParseColor(text); });
    IfAttributePresent(element, "wheel_step", [this](const std::string& text) { m_wheelStep = StringToInt(text); });
    IfAttributePresent(element, "horizontalalign",
        [this](const std::string& text) { m_horizontalAlign = ParseAlignment(text); });
    IfAttributePresent(element, "verticalalign", [this](const std::string& text) { m_verticalAlign = ParseAlignment(text); });
    IfAttributePresent(element, "scrollbar_v", [this](const std::string& text) { m_vScrollBarWanted = ToBool(text); });
    IfAttributePresent(element, "scrollbar_h", [this](const std::string& text) { m_hScrollBarWanted = ToBool(text); });
    // Offsets may be negative, so they are held within the limit on both sides, unlike the sizes.
    IfAttributePresent(element, "scrollbar_offset_h",
        [this](const std::string& text) { m_hScrollBarOffset = std::clamp(ParseFloat(text), -kScrollAreaMaxSize, kScrollAreaMaxSize); });
    IfAttributePresent(element, "scrollbar_offset_v",
        [this](const std::string& text) { m_vScrollBarOffset = std::clamp(ParseFloat(text), -kScrollAreaMaxSize, kScrollAreaMaxSize); });
    Vector3 centre;
    ReadWidgetPlacement(element, centre, width, height);
    m_viewWidth = Size(width);
    m_viewHeight = Size(height);

    Build(host);
    // Build makes no root when the host has no screen; the rest of the element is then skipped.
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root)
        return;
    IfAttributePresent(element, "enable", [&root](const std::string& text) { root->SetEnabled(ToBool(text)); });
    IfAttributePresent(element, "visible", [&root](const std::string& text) { root->SetVisible(ToBool(text)); });
    // The bars are created here and not during Build, because they need the finished root as their
    // parent.
    EnableHScrollBar(m_hScrollBarWanted);
    EnableVScrollBar(m_vScrollBarWanted);
    // Replaces the position that Build gave the root.
    root->SetPositionVec(centre);
    for (const XMLElement::Child& child : element.children) {
        if (child.first != "component")
            continue;
        // The component must exist before its tags can be parsed into it, so one that fails to
        // parse is taken out again.
        IntrusivePtr<GUIComponent> content = GUIComponent::ConstructChild(*m_contentRoot, nullptr, kScrollAreaPanelType);
        if (!content->ParseSubtags(*child.second))
            RemoveContent(content);
    }
    // Measured once after all the children are in, rather than after each of them.
    UpdateContentSize();
}

void GUIScrollArea::Build(GUIComponent& host)
{
    SetOwner(&host);
    // The area counts as being without a screen until its tree is complete.
    SetScreen(nullptr);
    // Cleared before ClearContent, which therefore just resets the scroll position and content
    // size here.
    m_contentRoot = nullptr;
    m_vScrollBar = nullptr;
    m_hScrollBar = nullptr;
    m_lastVThumbShare = 0;
    m_lastHThumbShare = 0;
    m_dragging = false;
    m_dragToScroll = true;
    ClearContent();
    GUIScreen* screen = host.GetScreen();
    if (!screen) {
        LogLine(LogLevelWarning) << "GUIScrollArea: no screen for " << name;
        return;
    }
    auto width = static_cast<float>(m_viewWidth);
    auto height = static_cast<float>(m_viewHeight);
    IntrusivePtr<GUIComponent> root
        = GUIComponent::ConstructChild(host, MakeColorQuad(width, height, m_backgroundColor, false), kScrollAreaPanelType);
    root->name = name + "_root";
    root->SetPosition(0, 0, kScrollAreaRootDepth);
    root->SetCursor(0);
    root->SetUserObject(this);
    // The handlers capture a plain pointer: a counted one would form a ring from area to root to
    // handler and back, and none of them would be freed. The local reference inside keeps the area
    // alive while the event is handled.
    for (int32_t event : { GUIComponent::kWheelForward, GUIComponent::kWheelBackward, GUIComponent::kLeftPressed })
        root->SetHandler(event, [this, event](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
            IntrusivePtr<GUIScrollArea> self(this);
            OnRootEvent(event, x, y);
        });
    SetComponent(root);

    m_layer = GUIComponent::ConstructChild(*root, nullptr, kScrollAreaPanelType);
    m_layer->name = name + "_layer";
    m_layer->GetNode()->SetLayer(kLayerNodeLayer, true);
    // The size comes from the scroll bar's capture constant and not from the view, so SetSize has
    // no need to touch the layer.
    m_layer->SetWidth(GUIScrollBar::kCaptureSize);
    m_layer->SetHeight(GUIScrollBar::kCaptureSize);
    m_layer->SetCursor(0);
    m_layer->SetPosition(0, 0, kScrollAreaLayerDepth);
    m_layer->SetUserObject(this);
    // Off until a drag starts; otherwise it would take the mouse from the content.
    m_layer->SetEnabled(false);
    m_layer->SetHandler(GUIComponent::kMouseMove, [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
        IntrusivePtr<GUIScrollArea> self(this);
        OnLayerMove(x, y);
    });
    // Releasing the button ends the drag, wherever on the layer that happens.
    m_layer->SetHandler(GUIComponent::kLeftReleased, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        IntrusivePtr<GUIScrollArea> self(this);
        SetEnabled(false);
    });

    // Its own width and height stay 0: the clipping comes from the bounds that SetSize puts on its
    // node.
    m_clipRoot = GUIComponent::ConstructChild(*root, nullptr, kScrollAreaPanelType);
    m_clipRoot->name = name + "_cliproot";
    m_clipRoot->SetWidth(0);
    m_clipRoot->SetHeight(0);
    m_clipRoot->SetUserObject(this);

    // The one component that scrolling moves. All content hangs below it, so no child needs a
    // position of its own for that.
    m_contentRoot = GUIComponent::ConstructChild(*m_clipRoot, nullptr, kScrollAreaPanelType);
    m_contentRoot->name = name + "_lineroot";
    m_contentRoot->SetWidth(0);
    m_contentRoot->SetHeight(0);
    m_contentRoot->SetPosition(0, 0, kContentDepth);
    m_contentRoot->SetUserObject(this);

    // Registered after the tree is complete. From here the screen holds a reference and updates
    // the area on its input passes.
    screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    SetScreen(screen);
    // Sets the clip bounds and, through Refresh, the first content position.
    SetSize(m_viewWidth, m_viewHeight);
}

// Negative sizes become 0. The size is recorded even when there is no root to resize.
void GUIScrollArea::SetSize(int32_t width, int32_t height)
{
    m_viewWidth = std::max(width, 0);
    m_viewHeight = std::max(height, 0);
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root)
        return;
    root->SetWidth(m_viewWidth);
    root->SetHeight(m_viewHeight);
    ResizeColorQuad(*root->GetNode(), static_cast<float>(m_viewWidth), static_cast<float>(m_viewHeight));
    // The bounds lie around the centre of the root: a view of 200 by 100 clips to -100..100 and
    // -50..50.
    m_clipRoot->GetNode()->SetBounds(-m_viewWidth / 2, -m_viewHeight / 2, m_viewWidth / 2, m_viewHeight / 2);
    Refresh();
}

void GUIScrollArea::Refresh()
{
    // The position at which the content's left edge meets the view's. With a view 200 wide and
    // content starting at -50, it is 50 - 100 = -50, which puts that edge at -100, the left side
    // of the view. The vertical value works the same way.
    m_originX = -m_contentOffsetX - m_viewWidth / 2;
    m_originY = -m_contentOffsetY - m_viewHeight / 2;
    // The bars get their new maximum first, because the setters below hand them a value that must
    // fit it. Passing the current position again clamps it to the new sizes.
    UpdateScrollBars();
    SetScrollX(m_scrollX);
    SetScrollY(m_scrollY);
}

void GUIScrollArea::SetScrollX(int32_t x)
{
    int32_t most = m_contentWidth - m_viewWidth;
    // The upper limit is applied first so that 0 wins when the content is smaller than the view.
    // With content 500 and view 200, 350 becomes 300 and -20 becomes 0.
    m_scrollX = std::max(std::min(x, most), 0);
    int32_t shift = m_scrollX;
    // Smaller content has nothing to scroll and is aligned instead. For content 100 in a view of
    // 200, most is -100: centring shifts by -50 and right alignment by -100, which moves the
    // content to the right by as much. Other alignments leave it at the left.
    if (most < 0 && m_horizontalAlign == SceneNode::kAlignHorizontalCentre)
        shift = most / 2;
    else if (most < 0 && m_horizontalAlign == SceneNode::kAlignRight)
        shift = most;
    if (m_contentRoot) {
        Vector3 position = m_contentRoot->GetPosition();
        m_contentRoot->SetPosition(static_cast<float>(m_originX - shift), position.y, kContentDepth);
    }
    // The bar gets the clamped value, so it agrees with the content whoever asked for the scroll.
    if (m_hScrollBar)
        m_hScrollBar->SetValue(m_scrollX, false);
}

// The vertical counterpart of SetScrollX. It keeps the content's x, so the two can be called in
// either order.
void GUIScrollArea::SetScrollY(int32_t y)
{
    int32_t most = m_contentHeight - m_viewHeight;
    m_scrollY = std::max(std::min(y, most), 0);
    int32_t shift = m_scrollY;
    if (most < 0 && m_verticalAlign == SceneNode::kAlignVerticalCentre)
        shift = most / 2;
    else if (most < 0 && m_verticalAlign == SceneNode::kAlignBottom)
        shift = most;
    if (m_contentRoot) {
        Vector3 position = m_contentRoot->GetPosition();
        m_contentRoot->SetPosition(position.x, static_cast<float>(m_originY - shift), kContentDepth);
    }
    if (m_vScrollBar)
        m_vScrollBar->SetValue(m_scrollY, false);
}

void GUIScrollArea::UpdateScrollBars()
{
    if (!GetComponent())
        return;
    if (m_vScrollBar)
        UpdateScrollBar(*m_vScrollBar, m_vScrollBarWanted, m_contentHeight, m_viewHeight, m_lastVThumbShare);
    if (m_hScrollBar)
        UpdateScrollBar(*m_hScrollBar, m_hScrollBarWanted, m_contentWidth, m_viewWidth, m_lastHThumbShare);
}

void GUIScrollArea::UpdateScrollBar(GUIScrollBar& bar, bool wanted, int32_t content, int32_t view, float& lastShare)
{
    // Content that fits needs no bar. Past this point content is at least 1, which the division
    // below depends on.
    if (content - view < 1 || content < 1) {
        bar.SetVisible(false);
        if (bar.IsVertical())
            bar.SetValue(0, false);
        return;
    }
    bar.SetPageStep(view);
    bar.SetArrowStep(kArrowStep);
    // The same limit that the setters clamp to, so the end of the bar is the end of the content.
    bar.SetMaxValue(content - view);
    // The length is set again only for a real change of the view, not for a rounding difference.
    if (std::fabs(bar.GetLength() - static_cast<float>(view)) > kLengthSlack)
        bar.SetLength(static_cast<float>(view));
    if (IntrusivePtr<GUIComponent> component = bar.GetComponent()) {
        // Distance from the view's centre to the bar's: with a view 200 wide and a bar 16 thick it
        // is 108, so the bar spans 100 to 116, just outside the view.
        float gap = (bar.GetThickness() + static_cast<float>(bar.IsVertical() ? m_viewWidth : m_viewHeight)) * 0.5f;
        if (bar.IsVertical())
            component->SetPosition(gap + m_vScrollBarOffset, 0, kScrollAreaScrollBarDepth);
        else
            component->SetPosition(0, gap + m_hScrollBarOffset, kScrollAreaScrollBarDepth);
    }
    float share = static_cast<float>(view) / static_cast<float>(content);
    // A view of 200 over content of 500 gives 0.4. If the content grows to 505, the share falls by
    // about 0.004 and the bar is left alone. The stored share is the last one sent, so small
    // changes add up until they pass the limit.
    if (std::fabs(share - lastShare) > kScrollAreaShareSlack) {
        lastShare = share;
        bar.SetThumbShare(share);
    }
    // An unwanted bar is kept up to date but hidden.
    bar.SetVisible(wanted);
}

// Needs an existing root, which both callers check. The callback holds a plain pointer to the
// area, so Detach and the destructor clear it.
IntrusivePtr<GUIScrollBar> GUIScrollArea::MakeScrollBar(bool vertical)
{
    auto length = static_cast<float>(vertical ? m_viewHeight : m_viewWidth);
    auto bar = MakeCounted<GUIScrollBar>(*GetComponent(), kScrollAreaScrollBarStyle, vertical, length,
        [this](const IntrusivePtr<GUIScrollBar>& changed) {
            IntrusivePtr<GUIScrollArea> self(this);
            if (changed->GetUserData() == kVerticalBar)
                SetScrollY(changed->GetValue());
            else
                SetScrollX(changed->GetValue());
        });
    // The callback reads this to choose the axis, so it has to be set before the bar can be moved.
    bar->SetUserData(vertical ? kVerticalBar : kHorizontalBar);
    bar->name = name + (vertical ? "_scrollbar_v" : "_scrollbar_h");
    bar->SetVisible(false);
    return bar;
}

// Switching off hides the bar and keeps it for later. Switching on without a root records the wish
// but makes no bar.
void GUIScrollArea::EnableHScrollBar(bool on)
{
    m_hScrollBarWanted = on;
    if (on && !m_hScrollBar && GetComponent())
        m_hScrollBar = MakeScrollBar(false);
    UpdateScrollBars();
}

void GUIScrollArea::EnableVScrollBar(bool on)
{
    m_vScrollBarWanted = on;
    if (on && !m_vScrollBar && GetComponent())
        m_vScrollBar = MakeScrollBar(true);
    UpdateScrollBars();
}

void GUIScrollArea::SetVisible(bool visible)
{
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        root->SetVisible(visible);
    // The drag layer is a child of the root, so once that is hidden the release that ends a drag
    // may not arrive.
    if (!visible)
        SetEnabled(false);
}

// Switches the whole area on or off, unlike SetEnabled, which starts or ends a drag.
void GUIScrollArea::SetRootEnabled(bool enabled)
{
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        root->SetEnabled(enabled);
}

void GUIScrollArea::ClearContent()
{
    if (m_contentRoot) {
        // Walks a copy, because RemoveContent changes the list of children.
        for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(m_contentRoot->GetChildren()))
            RemoveContent(child);
    }
    m_scrollX = 0;
    m_scrollY = 0;
    m_contentWidth = 0;
    m_contentHeight = 0;
    m_contentOffsetX = 0;
    m_contentOffsetY = 0;
}

// Takes the child's node out of the scene and the child out of the component tree; both are
// needed, as the two are linked separately.
void GUIScrollArea::RemoveContent(const IntrusivePtr<GUIComponent>& child)
{
    if (IntrusivePtr<SceneNode> node = child->GetNode())
        m_contentRoot->GetNode()->Detach(node, true);
    m_contentRoot->RemoveChild(child);
}

void GUIScrollArea::UpdateContentSize()
{
    if (!m_contentRoot)
        return;
    Vector2 low;
    Vector2 high;
    m_contentRoot->GetNode()->GetBounds(low, high, false, false);
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Empty bounds count as no content, with size and offset 0. Otherwise the edges are rounded
    // outwards so that no part is cut off: 0.4 to 99.2 gives left 0 and width 100.
    if (high.x > low.x && high.y > low.y) {
        left = static_cast<int32_t>(std::floor(low.x));
        top = static_cast<int32_t>(std::floor(low.y));
        width = static_cast<int32_t>(std::ceil(high.x)) - left;
        height = static_cast<int32_t>(std::ceil(high.y)) - top;
    }
    // Unchanged bounds need no new layout, so repeated calls cost little more than the measuring.
    if (left == m_contentOffsetX && top == m_contentOffsetY && width == m_contentWidth && height == m_contentHeight)
        return;
    m_contentOffsetX = left;
    m_contentOffsetY = top;
    m_contentWidth = width;
    m_contentHeight = height;
    Refresh();
}

// Here enabled means dragging: true starts a drag at the screen's current mouse position, false
// ends it. Ending one that is not running is harmless.
void GUIScrollArea::SetEnabled(bool enabled)
{
    GUIScreen* screen = GetScreen();
    if (enabled) {
        m_dragging = true;
        if (screen) {
            m_dragAnchorX = screen->GetInput().x;
            m_dragAnchorY = screen->GetInput().y;
        }
    } else {
        // The default cursor is requested just for a drag in progress, so hiding an idle area does
        // not change the cursor.
        if (m_dragging && screen)
            screen->SetCursor(0);
        m_dragging = false;
    }
    if (m_layer)
        m_layer->SetEnabled(m_dragging);
}

void GUIScrollArea::OnRootEvent(int32_t event, int32_t x, int32_t y)
{
    if (event == GUIComponent::kWheelForward) {
        // Wheel forward moves towards the top, that is, to a smaller position. The setter clamps,
        // so no check is needed here.
        SetScrollY(m_scrollY - m_wheelStep);
    } else if (event == GUIComponent::kWheelBackward) {
        SetScrollY(m_scrollY + m_wheelStep);
    } else if (event == GUIComponent::kLeftPressed && m_dragToScroll) {
        // A press that hits a child of the content is left to that child; a press on empty space
        // starts the drag.
        if (!m_contentRoot->FindChildAt(x, y, true, true))
            SetEnabled(true);
    }
}

void GUIScrollArea::OnLayerMove(int32_t x, int32_t y)
{
    if (!m_dragging)
        return;
    int32_t dx = x - m_dragAnchorX;
    int32_t dy = y - m_dragAnchorY;
    if (dx == 0 && dy == 0)
        return;
    // A cursor request lasts for one input pass, so it is made again with each move.
    if (GUIScreen* screen = GetScreen())
        screen->SetCursor(kDragCursor);
    // The content follows the mouse, so the position goes the other way: from 100, a move of 10 to
    // the right gives 90.
    SetScrollX(m_scrollX - dx);
    SetScrollY(m_scrollY - dy);
    // The anchor moves even when the position was held at its limit, so turning back acts at once:
    // at 0, going 30 right changes nothing, and then 5 left gives 5.
    m_dragAnchorX = x;
    m_dragAnchorY = y;
}
