/*
 * Shows a long list of text lines through a small pool of line components whose captions are
 * replaced as the view moves. Build makes the tree of root, clip root, line root and selector,
 * Resize fills the pool to suit the height, and Rebuild works out what is visible from the stored
 * lines, the scroll position and the selection. Changes to the text, the scroll position or the
 * selection are stored first and then applied by Rebuild, which also refreshes the bar. Bar and
 * wheel input return through OnScrollBarChange, and presses on lines through OnComponentEvent.
 * Build has to come before Resize, because Resize works on the tree's nodes.
 */
#include "gui/GUIList.h"

#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIScreen.h"
#include "gui/GUIVocabulary.h"
#include "gui/LanguageResources.h"
#include "gui/LayoutHelpers.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "gui/WidgetParts.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kPanel = 0;
constexpr int32_t kLabel = 2;
constexpr float kListRootDepth = 1.0f;
constexpr float kListLineDepth = -0.5f;
constexpr float kSelectorLift = 0.01f;
constexpr float kListBarGap = 2.0f;
constexpr float kListBarDepth = -1.0f;
constexpr float kBarSlack = 1.0f;
constexpr float kListShareSlack = 0.01f;
constexpr uint32_t kLineColour = 0xFFFFFFFF;
constexpr uint32_t kSelectedShadow = 0xFF000000;
constexpr int32_t kSelectedShadowType = 0;
constexpr const char* kScrollbarStyle = "scrollbar";

// A size below the minimum gives the fallback, not the minimum: with a minimum of 10 and a
// fallback of 100, a size of 5 becomes 100. An absent attribute gives the fallback without being
// parsed.
float ReadListSize(const XMLElement& element, const char* attribute, float reference, float minimum, float fallback)
{
    if (element.attributes.count(attribute) == 0)
        return fallback;
    float size = ParseRelativeValue(element.GetAttribute(attribute), reference);
    return size < minimum ? fallback : size;
}

}

GUIList::GUIList(GUIComponent& host, const XMLElement& element)
{
    ReadElement(host, element);
}

GUIList::~GUIList()
{
    for (const IntrusivePtr<GUIComponent>& line : m_lineComponents)
        line->SetUserObject(nullptr);
    if (IntrusivePtr<GUIComponent> root = GetComponent()) {
        root->SetUserObject(nullptr);
        for (int32_t index = 0; index < kEventCount; ++index)
            root->SetHandler(index, nullptr);
    }
    // The callback holds a bare pointer to this list and makes a counted pointer from it, so the
    // bar must not call it once the list is gone.
    if (m_scrollBar)
        m_scrollBar->SetChangeCallback(nullptr);
}

void GUIList::ReadElement(GUIComponent& host, const XMLElement& element)
{
    name = element.GetAttribute("name");
    float width = ReadListSize(element, "width", ScreenWidth, kMinSize, kDefaultSize);
    float height = ReadListSize(element, "height", ScreenHeight, kMinSize, kDefaultSize);
    // A missing line height, or one below 1, becomes 0 here, which makes Build measure the font
    // instead.
    float lineHeight = ReadListSize(element, "lineheight", ScreenHeight, 1.0f, 0.0f);
    int32_t font = StringToInt(element.GetAttribute("font"));
    int32_t align = ParseAlignment(element.GetAttribute("align"));
    IfAttributePresent(element, "bgcolor", [this](const std::string& text) { m_backgroundColour = ParseColor(text); });
    IfAttributePresent(element, "selectorcolor", [this](const std::string& text) { m_selectorColour = ParseColor(text); });
    IfAttributePresent(element, "textshadowcolor", [this](const std::string& text) {
        m_shadowColour = ParseColor(text);
        if (m_shadowColour != 0)
            m_shadowType = 0;
    });
    Vector3 centre;
    ReadWidgetPlacement(element, centre, width, height);
    // The colours and the shadow are read before this call because the rectangles and line styles
    // are made from them. The selectable flag and the scroll mode are read after it because Build
    // resets both.
    Build(host, width, height, lineHeight, font, align);
    // Build turns updates on, so they are turned off only now; the items are then added without a
    // rebuild for each.
    BeginUpdate();
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "item")
            AddLine(LanguageResources::Instance()->Translate(child.second->text));
    }
    EndUpdate();
    GetComponent()->SetPositionVec(centre);
    m_selectable = ToBool(element.GetAttribute("selectable"));
    // Needs the items in place: against an empty list, any index would be invalid and select
    // nothing.
    IfAttributePresent(element, "cursorindex", [this](const std::string& text) { Select(StringToInt(text)); });
    SetScrollByLine(ToBool(element.GetAttribute("scrollbyline")));
}

IntrusivePtr<SceneNode> GUIList::Rectangle(float width, float height, uint32_t color) const
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g = node->GetGeometry();
    g.SetColor(color);
    // A see-through background must not make the lines see-through.
    g.colorAppliesToChild = false;
    node->SetGeometry(g);
    // Reads the geometry back from the node, so the colour has to be stored in the node before
    // this call.
    SetRectangle(*node, width, height);
    return node;
}

// The anchor is the middle of the rectangle, so the node extends equally to both sides of its
// position: a width of 100 runs from -50 to 50.
void GUIList::SetRectangle(SceneNode& node, float width, float height) const
{
    SpriteGeometry g = node.GetGeometry();
    g.width = width;
    g.height = height;
    g.displayWidth = width;
    g.displayHeight = height;
    g.anchorX = width / 2;
    g.anchorY = height / 2;
    node.SetGeometry(g);
}

void GUIList::Route(GUIComponent& component, std::initializer_list<int32_t> events)
{
    for (int32_t event : events) {
        // Each handler remembers the event it was installed for. The local counted pointer keeps
        // the list alive until the event is handled, even if the handling drops the other
        // references to it.
        component.SetHandler(event, [this, event](const IntrusivePtr<GUIComponent>& source, int32_t, int32_t) {
            IntrusivePtr<GUIList> self(this);
            OnComponentEvent(event, *source);
        });
    }
}

// Resets the scroll position, the selection and the modes, but keeps the stored lines, the colours
// and the shadow. The component tree must exist before Resize, and Resize must set the height
// before the scroll bar is made with that length.
bool GUIList::Build(GUIComponent& host, float width, float height, float lineHeight, int32_t font, int32_t align)
{
    SetOwner(&host);
    m_updatesEnabled = true;
    SetScreen(nullptr);
    m_lineComponents.clear();
    m_scrollBar = nullptr;
    m_firstLine = 0;
    m_scrollPos = 0;
    m_selected = -1;
    m_selectable = false;
    m_scrollByLine = false;
    m_lastThumbShare = 0;
    m_font = font;
    m_align = align;
    m_lineHeight = lineHeight;
    // One pixel is added to the measured height of the letter: a font whose W is 14 high gives
    // lines of 15.
    if (m_lineHeight < 1)
        m_lineHeight = MeasureText(LanguageResources::Instance()->GetFont(font), "W").y + 1;

    IntrusivePtr<GUIComponent> root = GUIComponent::ConstructChild(host, Rectangle(width, height, m_backgroundColour),
        kPanel);
    root->name = name + "_root";
    root->SetPosition(0, 0, kListRootDepth);
    root->SetCursor(0);
    root->SetUserObject(this);
    Route(*root, { GUIComponent::kWheelForward, GUIComponent::kWheelBackward });
    SetComponent(root);
    // The lines and the selector hang below the clip root, while the scroll bar is a child of the
    // root itself. The bar therefore stays outside the line window and does not move when the line
    // root is shifted.
    m_clipRoot = GUIComponent::ConstructChild(*root, nullptr, kPanel);
    m_clipRoot->name = name + "_cliproot";
    m_clipRoot->SetPosition(0, 0, 0);
    m_lineRoot = GUIComponent::ConstructChild(*m_clipRoot, nullptr, kPanel);
    m_lineRoot->name = name + "_lineroot";
    m_lineRoot->SetPosition(0, 0, 0);
    m_selector = GUIComponent::ConstructChild(*m_lineRoot, Rectangle(width, m_lineHeight, m_selectorColour), kPanel);
    m_selector->name = name + "_selector";
    m_selector->SetVisible(false);

    Resize(width, height);
    EnableScrollBar(true);
    // The flag is already false; the call matters for its rebuild, which gives the lines the hit
    // size they need now that a scroll bar exists.
    SetSelectable(false);
    GUIScreen* screen = host.GetScreen();
    if (screen)
        screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    SetScreen(screen);
    LinkManager::Instance()->signal.Connect(this, &GUIList::OnLinksChanged);
    return true;
}

// Rounds to the nearest whole number of lines and adds one for the line that scrolling leaves
// partly visible. A height of 100 with lines of 16 gives 6.25, rounded to 6, so 7 components.
int32_t GUIList::GetPageLineCount() const
{
    return static_cast<int32_t>(std::floor(m_height / m_lineHeight + 0.5f)) + 1;
}

void GUIList::Resize(float width, float height)
{
    LogLine(LogLevelInfo) << "GUIList::Resize()";
    m_width = width;
    m_height = height;
    IntrusivePtr<GUIComponent> root = GetComponent();
    SetRectangle(*root->GetNode(), width, height);
    auto halfWidth = static_cast<int32_t>(width / 2);
    auto halfHeight = static_cast<int32_t>(height / 2);
    // The bounds are whole pixels on either side of the middle, with fractions dropped: a width of
    // 101 is clipped to -50 ... 50.
    m_clipRoot->GetNode()->SetBounds(-halfWidth, -halfHeight, halfWidth, halfHeight);
    SetRectangle(*m_selector->GetNode(), width, m_lineHeight);
    for (const IntrusivePtr<GUIComponent>& line : m_lineComponents) {
        // Cleared before the line is let go, so that OnComponentEvent ignores an event still
        // arriving from a discarded component.
        line->SetUserObject(nullptr);
        m_lineRoot->RemoveChild(line);
    }
    m_lineComponents.clear();
    float x = m_align == kLeft ? -width / 2 : m_align == kRight ? width / 2 : 0.0f;
    int32_t count = GetPageLineCount();
    for (int32_t i = 0; i < count; ++i) {
        IntrusivePtr<GUIComponent> line = GUIComponent::ConstructChild(*m_lineRoot, nullptr, kLabel);
        line->name = name + "_line" + std::to_string(i);
        // The middle of the line, counted from the top edge at minus half the height. With a
        // height of 100 and lines of 16, the first two lines sit at -42 and -26.
        float y = std::floor((static_cast<float>(i) + 0.5f) * m_lineHeight - height / 2);
        line->SetPosition(x, y, kListLineDepth);
        CaptionStyle& look = line->GetCaptionStyle();
        look.font = m_font;
        look.color = kLineColour;
        look.shadowType = m_shadowType;
        look.shadowColor = m_shadowColour;
        look.horizontalAlign = m_align;
        // Takes back the alignment offset: a left-aligned line at x -50 gets a centre of 50, which
        // leads back to the middle of the list while the text stays anchored at its edge.
        line->SetCenter(-static_cast<int32_t>(x), 0);
        // The tag is the place in the pool, not a line index; OnComponentEvent adds the first
        // visible line to it.
        line->SetTag(i);
        line->SetCursor(0);
        line->SetUserObject(this);
        Route(*line, { GUIComponent::kMouseMove, GUIComponent::kClick, GUIComponent::kDoubleClick,
                         GUIComponent::kMouseIn, GUIComponent::kMouseOut, GUIComponent::kLeftPressed,
                         GUIComponent::kLeftReleased, GUIComponent::kRightClick });
        m_lineComponents.push_back(line);
    }
    UpdateScrollBar();
    Rebuild();
}

void GUIList::Rebuild()
{
    if (!m_updatesEnabled || !GetComponent())
        return;
    // Scrolling works with whole pixels, so the fraction of the line height is dropped here, as it
    // is in ScrollToLine.
    auto pitch = static_cast<int32_t>(m_lineHeight);
    auto end = static_cast<int32_t>(GetContentHeight() - m_height);
    // The lower limit is applied last because the end is negative when the content is shorter than
    // the view: 3 lines of 16 in a height of 100 give -52, and the position becomes 0.
    m_scrollPos = std::max(std::min(m_scrollPos, end), 0);
    m_firstLine = pitch > 0 ? m_scrollPos / pitch : 0;
    // Whole lines are scrolled by changing captions and only the remainder moves the line root. At
    // position 40 with lines of 16, the first line is 2 and the root moves up by 8.
    m_lineRoot->SetPosition(0, static_cast<float>(pitch > 0 ? -(m_scrollPos % pitch) : 0), 0);
    // A selection past the end falls back to the last line, and to -1 when the list is empty.
    if (m_selected >= GetCount())
        m_selected = GetCount() - 1;
    // Hidden first and shown again only if the loop meets the selected line, so it stays hidden
    // while that line is scrolled out of view.
    m_selector->SetVisible(false);
    bool takesMouse = TakesMouse();
    for (size_t i = 0; i < m_lineComponents.size(); ++i) {
        GUIComponent& line = *m_lineComponents[i];
        int32_t index = m_firstLine + static_cast<int32_t>(i);
        line.SetWidth(takesMouse ? static_cast<int32_t>(m_width) : 0);
        line.SetHeight(takesMouse ? pitch - 1 : 0);
        bool selected = index == m_selected && m_selected >= 0;
        CaptionStyle& look = line.GetCaptionStyle();
        look.shadowType = selected ? kSelectedShadowType : m_shadowType;
        look.shadowColor = selected ? kSelectedShadow : m_shadowColour;
        // An index past the last line gives an empty string, which blanks the components left over
        // below the content.
        line.SetCaption(GetLine(index));
        if (selected) {
            Vector3 place = line.GetPosition();
            m_selector->SetPosition(0, place.y, place.z + kSelectorLift);
            m_selector->SetVisible(true);
        }
    }
    UpdateScrollBar();
}

void GUIList::SetBackgroundColour(uint32_t colour)
{
    m_backgroundColour = colour;
    if (IntrusivePtr<GUIComponent> root = GetComponent(); root && root->GetNode())
        root->GetNode()->SetColor(colour);
}

void GUIList::SetSelectorColour(uint32_t colour)
{
    m_selectorColour = colour;
    if (m_selector && m_selector->GetNode())
        m_selector->GetNode()->SetColor(colour);
}

void GUIList::EnableScrollBar(bool on)
{
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!on && m_scrollBar) {
        m_scrollBar->SetChangeCallback(nullptr);
        m_scrollBar->Detach();
        m_scrollBar = nullptr;
    } else if (on && !m_scrollBar && root) {
        m_scrollBar = MakeCounted<GUIScrollBar>(*root, kScrollbarStyle, true, m_height,
            [this](const IntrusivePtr<GUIScrollBar>&) {
                IntrusivePtr<GUIList> self(this);
                OnScrollBarChange();
            });
        m_scrollBar->name = name + "_scrollbar";
        if (IntrusivePtr<GUIComponent> barRoot = m_scrollBar->GetComponent())
            barRoot->name = m_scrollBar->name + "_root";
        m_scrollBar->SetVisible(false);
        UpdateScrollBar();
    }
    // Runs on every path because the presence of a bar is one of the two reasons for the root to
    // take the mouse.
    FitRootHitSize();
}

// With neither a selection nor a bar to serve, the root gets a zero hit size.
void GUIList::FitRootHitSize()
{
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root)
        return;
    bool takesMouse = TakesMouse();
    root->SetWidth(takesMouse ? static_cast<int32_t>(m_width) : 0);
    root->SetHeight(takesMouse ? static_cast<int32_t>(m_height) : 0);
}

void GUIList::OnScrollBarChange()
{
    if (!m_scrollBar)
        return;
    // The bar counts in the unit UpdateScrollBar gave it: lines when scrolling by line, pixels
    // otherwise.
    int32_t value = m_scrollBar->GetValue();
    if (m_scrollByLine)
        ScrollToLine(value);
    else
        SetScrollPos(value);
}

void GUIList::UpdateScrollBar()
{
    if (!m_scrollBar)
        return;
    int32_t maximum = 0;
    int32_t pageStep = 1;
    int32_t arrowStep = 1;
    int32_t visibleLines = GetPageLineCount();
    if (m_scrollByLine) {
        maximum = GetCount() - visibleLines;
    } else {
        // Ten lines of 16 in a height of 100 give a maximum of 60, a page step of 100, an arrow
        // step of 16 and a thumb share of 0.625.
        maximum = static_cast<int32_t>(GetContentHeight() - m_height);
        pageStep = static_cast<int32_t>(m_height);
        arrowStep = static_cast<int32_t>(m_lineHeight);
    }
    // Beyond this check the content is larger than the view, so neither divisor of the thumb share
    // is zero.
    if (maximum <= 0) {
        m_scrollBar->SetVisible(false);
        return;
    }
    if (std::fabs(m_scrollBar->GetLength() - m_height) > kBarSlack)
        m_scrollBar->SetLength(m_height);
    IntrusivePtr<GUIComponent> barRoot = m_scrollBar->GetComponent();
    // Half of both widths plus the gap puts the bar just outside the right edge: for a list 100
    // wide and a bar 16 thick, x is 60.
    float x = (m_scrollBar->GetThickness() + m_width) * 0.5f + kListBarGap;
    if (barRoot && std::fabs(barRoot->GetPosition().x - x) > kBarSlack)
        barRoot->SetPosition(x, 0, kListBarDepth);
    m_scrollBar->SetPageStep(pageStep);
    m_scrollBar->SetArrowStep(arrowStep);
    m_scrollBar->SetMaxValue(maximum);
    float share = m_scrollByLine ? static_cast<float>(visibleLines) / static_cast<float>(GetCount())
                                 : m_height / GetContentHeight();
    if (std::fabs(share - m_lastThumbShare) > kListShareSlack) {
        m_lastThumbShare = share;
        m_scrollBar->SetThumbShare(share);
    }
    m_scrollBar->SetValue(m_scrollByLine ? m_firstLine : m_scrollPos, false);
    m_scrollBar->SetVisible(true);
}

void GUIList::InsertLine(int32_t index, const std::string& text)
{
    // An index out of range is moved to the nearest end, so a negative one inserts at the front.
    int32_t at = std::clamp(index, 0, GetCount());
    m_lines.insert(m_lines.begin() + at, text);
    Rebuild();
}

void GUIList::AddLine(const std::string& text)
{
    // Asked before the insertion: the rebuild after it moves the bar's maximum past the value.
    bool showedEnd = !m_scrollBar
        || (m_scrollBar->IsVisible() && m_scrollBar->GetValue() == m_scrollBar->GetMaxValue());
    InsertLine(GetCount(), text);
    if (showedEnd)
        ScrollToEnd();
}

void GUIList::SetLine(int32_t index, const std::string& text)
{
    if (!IsValidIndex(index))
        return;
    m_lines[static_cast<size_t>(index)] = text;
    Rebuild();
}

std::string GUIList::GetLine(int32_t index) const
{
    return IsValidIndex(index) ? m_lines[static_cast<size_t>(index)] : std::string();
}

void GUIList::Clear()
{
    m_lines.clear();
    m_firstLine = 0;
    m_scrollPos = 0;
    m_selected = -1;
    Rebuild();
}

void GUIList::SetScrollPos(int32_t pixels)
{
    m_scrollPos = pixels;
    Rebuild();
}

void GUIList::ScrollToLine(int32_t line)
{
    SetScrollPos(static_cast<int32_t>(m_lineHeight) * line);
}

void GUIList::ScrollToEnd()
{
    if (m_scrollBar && m_scrollBar->IsEnabled())
        return;
    SetScrollPos(static_cast<int32_t>(GetContentHeight() - m_height));
}

void GUIList::SetScrollByLine(bool byLine)
{
    m_scrollByLine = byLine;
    Rebuild();
}

void GUIList::SetSelectable(bool selectable)
{
    m_selectable = selectable;
    FitRootHitSize();
    Rebuild();
}

void GUIList::EndUpdate()
{
    m_updatesEnabled = true;
    Rebuild();
}

void GUIList::Select(int32_t index)
{
    if (!IsValidIndex(index))
        index = -1;
    // Choosing the current line again costs no rebuild, which matters because OnComponentEvent
    // calls this for each mouse move with the button held.
    if (index == m_selected)
        return;
    m_selected = index;
    Rebuild();
}

void GUIList::OnLinksChanged(long)
{
    // The stored text is unchanged; the rebuild hands each visible line its caption again.
    Rebuild();
}

void GUIList::Detach()
{
    // Holds the list until both detach calls are done, since they may release the last other
    // reference.
    IntrusivePtr<GUIList> self(this);
    if (m_scrollBar)
        m_scrollBar->Detach();
    GUIBaseObject::Detach();
}

void GUIList::OnComponentEvent(int32_t event, GUIComponent& component)
{
    if (component.GetUserObject() != this)
        return;
    int32_t index = m_firstLine < 0 ? -1 : static_cast<int32_t>(component.GetTag()) + m_firstLine;
    GUIScreen* screen = GetScreen();
    // The button state is read from the screen instead of the event, so moving over the lines with
    // the button held also moves the selection.
    bool leftHeld = screen && screen->GetInput().leftDown;
    if (event != GUIComponent::kChange && leftHeld && m_selectable)
        Select(index);
    if ((event != GUIComponent::kWheelForward && event != GUIComponent::kWheelBackward) || !m_scrollBar)
        return;
    // Forward goes towards the start of the list, by one line: a step of 1 when scrolling by line,
    // otherwise the line height in pixels.
    int32_t step = event == GUIComponent::kWheelForward ? -1 : 1;
    if (!m_scrollByLine)
        step *= static_cast<int32_t>(m_lineHeight);
    m_scrollBar->SetValue(m_scrollBar->GetValue() + step, false);
    // The value was set with false, so the list applies the bar's new value itself.
    OnScrollBarChange();
}
