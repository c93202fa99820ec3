/*
 * Builds an edit box from a small tree of GUI components and keeps its drawing in step with text,
 * caret, selection and scroll position. CreateFromXml reads the attributes, sets the font, lets
 * Build make the components and puts the text in last. Changes to the text or the view end in
 * Redraw, which makes nodes just for the lines in view, while m_updateLock holds redrawing back
 * during a batch. Mouse events come in through handlers on the root and on a large layer that is
 * enabled while dragging. Update has to be called regularly, as it blinks the caret, handles the
 * keys and picks up changed links and fonts.
 */
#include "gui/GUIEditBox.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "core/util/xml/XMLElement.h"
#include "gui/EditBoxText.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollBar.h"
#include "gui/LanguageResources.h"
#include "gui/LayoutHelpers.h"
#include "gui/LinkManager.h"
#include "gui/NodeTemplateCache.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr float kLineHeightExtra = 0.1f;
constexpr float kRootDepth = 1.0f;
// The frame lies behind the box's background.
constexpr float kPanelDepth = 0.1f;
constexpr float kLayerDepth = -10000.0f;
constexpr int32_t kLayerDrawingLayer = 100;
constexpr int32_t kLayerSize = 10000;
// Depths are relative to the parent node and smaller is nearer. Under the line root the selection
// at -0.01 lies behind the text at -0.05, and the caret at -1 lies in front of both.
constexpr float kLineRootDepth = -0.5f;
constexpr float kLineDepth = -0.05f;
constexpr float kEditBoxCaretDepth = -1.0f;
constexpr float kSelectionDepth = -0.01f;
constexpr float kCaretHeightShare = 0.9f;
constexpr float kCaretMargin = 6.0f;
constexpr float kSelectionPastEnd = 2.0f;
// Bars sit this far outside the box.
constexpr float kBarGap = 2.0f;
constexpr float kBarDepth = -1.0f;
constexpr float kShareChange = 0.01f;
constexpr float kLengthChange = 1.0f;
constexpr int32_t kEditCursor = 3;
constexpr int32_t kLinkCursor = 1;
constexpr uint8_t kOpaque = 255;
constexpr const char* kFontChanged = "* GUIEditBox: font changing detected! Updated.";

// Build hooks these events of the root up to OnComponentEvent. An event missing from this list
// reaches neither the box's own reaction nor a handler set for it through that path.
constexpr std::array<int32_t, 10> kRootEvents { GUIComponent::kWheelForward, GUIComponent::kWheelBackward,
    GUIComponent::kMouseMove, GUIComponent::kClick, GUIComponent::kRightClick, GUIComponent::kDoubleClick,
    GUIComponent::kMouseIn, GUIComponent::kMouseOut, GUIComponent::kLeftPressed, GUIComponent::kLeftReleased };

// A quad anchored at its top-left corner.
IntrusivePtr<SceneNode> MakeQuad(float width, float height, uint32_t color, int32_t layer)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(width, height, -1, -1);
    g.anchorX = 0;
    g.anchorY = 0;
    g.SetColor(color);
    node->SetGeometry(g);
    node->SetLayer(layer, false);
    return node;
}

// The look may be null, as it is for the clip root and the line root. The child's node is attached
// to the parent's node only when both exist.
IntrusivePtr<GUIComponent> MakeChild(GUIComponent& parent, const IntrusivePtr<SceneNode>& look, const std::string& name)
{
    IntrusivePtr<GUIComponent> child = GUIComponent::ConstructChild(parent, look, GUIEditBox::kType);
    child->name = name;
    child->SetCursor(0);
    if (parent.GetNode() && child->GetNode())
        parent.GetNode()->Attach(child->GetNode());
    return child;
}

float ReadSize(const std::string& text, float reference)
{
    return ParseRelativeValue(text, reference);
}

bool HasKey(Keyboard& keyboard, int a, int b)
{
    return keyboard.IsKeyDown(a) || keyboard.IsKeyDown(b);
}

}

// The box's layout geometry: centre and size from the position and corner children.
struct GUIEditBox::Placement {
    bool hasCenter { false };
    bool hasLeftTop { false };
    bool hasRightBottom { false };
    Vector2 center;
    Vector2 leftTop;
    Vector2 rightBottom;

    // Two corners fix both size and centre: (10, 20) and (110, 60) give 100 by 40 around (60, 40),
    // whatever size was given. One corner keeps the given size and moves the centre half of it
    // inwards. Without corners the centre stays as read.
    void Resolve(float& width, float& height)
    {
        if (hasLeftTop && hasRightBottom) {
            width = std::fabs(rightBottom.x - leftTop.x);
            height = std::fabs(rightBottom.y - leftTop.y);
            center = (leftTop + rightBottom) * 0.5f;
        } else if (hasLeftTop) {
            center = leftTop + Vector2(width / 2, height / 2);
        } else if (hasRightBottom) {
            center = rightBottom - Vector2(width / 2, height / 2);
        }
    }
};

// The text holds at least one line from the start. MoveCaret clamps a line number to the range
// from 0 to the line count minus one and then indexes with it, which needs a line to exist.
GUIEditBox::GUIEditBox()
{
    m_lines.push_back(MakeCounted<Line>(this));
}

// Components and scroll bars are counted objects and can outlive the box, while their callbacks
// hold a plain pointer to it. The callbacks and user objects are therefore cleared here, or a
// later event would call into a destroyed box.
GUIEditBox::~GUIEditBox()
{
    for (const IntrusivePtr<SceneNode>& node : { m_caretNode, m_selectionNode }) {
        if (node)
            node->Kill(true);
    }
    for (const IntrusivePtr<GUIComponent>& component : { m_root, m_layer }) {
        if (!component)
            continue;
        component->SetUserObject(nullptr);
        for (int32_t index = 0; index < kEventCount; ++index)
            component->SetHandler(index, nullptr);
    }
    for (const IntrusivePtr<GUIScrollBar>& bar : { m_barH, m_barV }) {
        if (bar)
            bar->SetChangeCallback(nullptr);
    }
}

// Returns null when the parent has no screen. The order matters: ReadXml stores settings while no
// component exists yet, SetFont fixes the height of a single-line box, and the scroll bars need
// the root that Build makes.
IntrusivePtr<GUIEditBox> GUIEditBox::CreateFromXml(GUIComponent& parent, const XMLElement& element)
{
    if (!parent.GetScreen())
        return nullptr;
    auto box = MakeCounted<GUIEditBox>();
    std::string text;
    Placement placement;
    box->ReadXml(element, placement, text);
    box->SetFont(ReadInt(element.GetAttribute("font")));
    box->Build(parent);
    std::string enable = element.GetAttribute("enable");
    if (!enable.empty())
        box->SetRootEnabled(ToBool(enable));
    std::string visible = element.GetAttribute("visible");
    if (!visible.empty())
        box->SetVisible(ToBool(visible));
    std::string history = element.GetAttribute("useinputhistory");
    if (!history.empty())
        box->SetUseInputHistory(ToBool(history));
    box->SetMaxTextLength(ReadInt(element.GetAttribute("maxtextlength")));
    // A single-line box passes false here, so no bars are created for it even though the flags
    // default to on.
    box->EnableHorizontalScrollBar(box->IsMultiline() && box->IsHScrollAllowed());
    box->EnableVerticalScrollBar(box->IsMultiline() && box->IsVScrollAllowed());
    if (ToBool(element.GetAttribute("hasfocus")))
        box->SetFocus(true);
    box->SetMarkupFlags(ToBool(element.GetAttribute("enableformat")), ToBool(element.GetAttribute("enableicons")),
        ToBool(element.GetAttribute("enablelinks")), ToBool(element.GetAttribute("enablesubstitution")));
    // Build left the root at the parent's origin. Just x and y are replaced, so the depth set
    // there survives.
    if (box->m_root)
        box->m_root->SetPosition(placement.center.x, placement.center.y, box->m_root->GetPosition().z);
    if (box->m_enableLinks)
        LinkManager::Instance()->signal.Connect(box.Get(), &GUIEditBox::OnLinksChanged);
    // Inserted once font, length limit and markup flags are in place, so the text does not have to
    // be laid out again for them.
    if (!text.empty())
        box->SetText(text);
    return box;
}

// Works on a box that has no root yet, so setters such as SetMode store their value here and their
// redraw returns at once.
void GUIEditBox::ReadXml(const XMLElement& element, Placement& placement, std::string& text)
{
    name = element.GetAttribute("name");
    m_width = ReadSize(element.GetAttribute("width"), ScreenWidth);
    m_height = ReadSize(element.GetAttribute("height"), ScreenHeight);
    m_charset = element.GetAttribute("charset");
    std::string mode = element.GetAttribute("mode");
    SetMode(mode.empty() ? kModeEditable : ReadInt(mode));
    SetUserData(static_cast<int64_t>(ParseColor(element.GetAttribute("tag"))));
    // The fallback applies when the attribute is missing or empty.
    auto color = [&element](const char* attribute, uint32_t fallback) {
        std::string value = element.GetAttribute(attribute);
        return value.empty() ? fallback : ParseColor(value);
    };
    m_backgroundColor = color("bgcolor", kDefaultBackground);
    m_textColor = color("textcolor", kDefaultText);
    m_selectionColor = color("selcolor", kDefaultSelection);
    m_caretColor = color("caretcolor", kDefaultCaret);
    m_caretColor2 = color("caretcolor2", kDefaultCaret2);
    m_singleLine = !ToBool(element.GetAttribute("multiline"));
    std::string masking = element.GetAttribute("maskingchar");
    // No font has been set at this point, so the character's width comes out as 0; SetFont
    // measures it later.
    if (!masking.empty())
        SetMaskingChar(masking.front());
    std::string factor = element.GetAttribute("lineheightfactor");
    SetLineHeightFactor(factor.empty() ? kDefaultLineHeightFactor : std::strtof(factor.c_str(), nullptr));
    for (const XMLElement::Child& child : element.children)
        ReadChild(child.first, *child.second, placement, text);
    placement.Resolve(m_width, m_height);
    // Cleared after Resolve, which still needs the given height to find the centre from one
    // corner. SetSize later puts the height of one line here.
    if (m_singleLine)
        m_height = 0;
    std::string vertical = element.GetAttribute("scrollbar_v");
    std::string horizontal = element.GetAttribute("scrollbar_h");
    // A missing attribute counts as true: bars are allowed unless the layout turns them off.
    SetScrollBarFlags(horizontal.empty() || ToBool(horizontal), vertical.empty() || ToBool(vertical));
}

// The text is taken as written, while the hint goes through translation. A repeated tag overwrites
// what the earlier one stored.
void GUIEditBox::ReadChild(const std::string& tag, const XMLElement& child, Placement& placement, std::string& text)
{
    if (tag == "text") {
        text = child.text;
    } else if (tag == "position") {
        ParsePoint(child, placement.center);
        placement.hasCenter = true;
    } else if (tag == "lefttop" || tag == "topleft") {
        ParsePoint(child, placement.leftTop);
        placement.hasLeftTop = true;
    } else if (tag == "rightbottom" || tag == "bottomright") {
        ParsePoint(child, placement.rightBottom);
        placement.hasRightBottom = true;
    } else if (tag == "panel") {
        std::string fill = child.GetAttribute("bgcolor");
        std::string frame = child.GetAttribute("framecolor");
        SetPanel(NodeTemplateCache::Instance()->FindPanel(child.GetAttribute("name")),
            ReadSize(child.GetAttribute("width"), ScreenWidth), ReadSize(child.GetAttribute("height"), ScreenHeight),
            fill.empty() ? 0xFFFFFFFF : ParseColor(fill), frame.empty() ? 0xFFFFFFFF : ParseColor(frame));
    } else if (tag == "hint") {
        SetHint(LanguageResources::Instance()->Translate(child.text));
    }
}

// Can start over on a box that was built before: old nodes are killed and caret, scroll offsets
// and the update lock go back to their initial state.
void GUIEditBox::Build(GUIComponent& parent)
{
    for (const IntrusivePtr<SceneNode>& node : { m_panelNode, m_caretNode, m_selectionNode }) {
        if (node)
            node->Kill(true);
    }
    m_panelNode = nullptr;
    m_caretNode = nullptr;
    m_selectionNode = nullptr;
    SetOwner(&parent);
    m_hasFocus = false;
    m_capturing = false;
    m_firstVisibleLine = 0;
    m_horizontalOffset = 0;
    m_updateLock = 0;
    m_caret = Position();
    // Handlers set before this point are lost, so callers install theirs after the box is built.
    m_handlers = {};

    IntrusivePtr<SceneNode> look = MakeQuad(m_width, m_height, m_backgroundColor, 0);
    SpriteGeometry g = look->GetGeometry();
    // The anchor moves to the middle, so the root's position is the centre of the box. Children
    // measure from there, which is why drawing code subtracts half the width and height.
    g.anchorX = m_width / 2;
    g.anchorY = m_height / 2;
    // Keeps the background's colour from being applied to the text, caret and other nodes attached
    // below it.
    g.colorAppliesToChild = false;
    look->SetGeometry(g);
    look->SetPosition(0, 0, kRootDepth);
    m_root = MakeChild(parent, look, name + "_root");
    m_root->SetUserObject(this);
    SetComponent(m_root);
    for (int32_t index : kRootEvents) {
        m_root->SetHandler(index, [this, index](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
            OnComponentEvent(index, x, y);
        });
    }

    // While the left button is held, this layer of 10000 by 10000 takes the mouse, so a selection
    // can be dragged beyond the box. It stays disabled until a press enables it, and the release
    // disables it again.
    auto layerLook = MakeCounted<SceneNode>();
    layerLook->SetPosition(0, 0, kLayerDepth);
    m_layer = MakeChild(*m_root, layerLook, name + "_layer");
    m_layer->SetUserObject(this);
    if (m_layer->GetNode())
        m_layer->GetNode()->SetLayer(kLayerDrawingLayer, false);
    m_layer->SetWidth(kLayerSize);
    m_layer->SetHeight(kLayerSize);
    m_layer->SetEnabled(false);
    m_layer->SetHandler(GUIComponent::kLeftReleased,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { SetEnabled(false); });
    m_layer->SetHandler(GUIComponent::kMouseMove,
        [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) { OnCaptureMove(x, y); });

    // Two levels are needed: the clip root stands still and cuts off what lies outside the box,
    // while the line root below it is shifted for horizontal scrolling.
    m_clipRoot = MakeChild(*m_root, nullptr, name + "_cliproot");
    m_clipRoot->SetWidth(0);
    m_clipRoot->SetHeight(0);
    m_lineRoot = MakeChild(*m_clipRoot, nullptr, name + "_lineroot");
    m_lineRoot->SetWidth(0);
    m_lineRoot->SetHeight(0);
    if (m_lineRoot->GetNode())
        m_lineRoot->GetNode()->SetPosition(0, 0, kLineRootDepth);

    if (GUIScreen* screen = parent.GetScreen()) {
        screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
        SetScreen(screen);
    }
    // Has to follow the creation of the clip root, which SetSize relies on as soon as the root has
    // a node.
    SetSize(m_width, m_height);
    // The mode was stored earlier, but the cursor belongs to the root and can be set only now.
    SetMode(m_mode);
}

// A font height of 16 with a factor of 1.5 gives 24.1. Without a font the height is 0.
float GUIEditBox::LineHeight() const
{
    return m_font ? m_font->lineHeight * m_lineHeightFactor + kLineHeightExtra : 0;
}

// For a single-line box the height argument is ignored and the line height of the current font is
// used instead.
void GUIEditBox::SetSize(float width, float height)
{
    m_width = width;
    m_height = m_singleLine ? LineHeight() : height;
    if (m_root && m_root->GetNode()) {
        m_root->SetWidth(static_cast<int32_t>(m_width));
        m_root->SetHeight(static_cast<int32_t>(m_height));
        SpriteGeometry g = m_root->GetNode()->GetGeometry();
        g.displayWidth = m_width;
        g.displayHeight = m_height;
        g.width = m_width;
        g.height = m_height;
        g.anchorX = m_width / 2;
        g.anchorY = m_height / 2;
        m_root->GetNode()->SetGeometry(g);
        // Clipping is given in whole units around the centre: a width of 101 gives 50, hence
        // bounds from -50 to 50.
        auto halfWidth = static_cast<int32_t>(std::floor(m_width / 2));
        auto halfHeight = static_cast<int32_t>(std::floor(m_height / 2));
        if (m_clipRoot->GetNode())
            m_clipRoot->GetNode()->SetBounds(-halfWidth, -halfHeight, halfWidth, halfHeight);
        if (m_scrollBarH || m_scrollBarV)
            UpdateScrollBars();
    }
    // The frame is made for one size, so each resize throws it away and makes a new one. This is
    // also the place where a style stored by SetPanel becomes visible.
    if (m_panelNode) {
        m_panelNode->Kill(true);
        m_panelNode = nullptr;
    }
    if (m_panelStyle && m_root && m_root->GetNode()) {
        m_panelNode = m_panelStyle->CreateNode(m_width + m_panelExtraWidth, m_height + m_panelExtraHeight,
            m_panelFill, m_panelFrame, nullptr, Vector2(), Vector2());
        if (m_panelNode) {
            m_panelNode->SetPosition(0, 0, kPanelDepth);
            m_panelNode->SetLayer(m_root->GetNode()->GetLayer(), true);
            m_root->GetNode()->Attach(m_panelNode);
        }
    }
    // Comes before the redraw, which clamps the first visible line to this limit.
    ComputeMaxFirstLine();
    Redraw();
}

// The stored limit is read by Redraw, ScrollToLine and the vertical bar, so it has to be refreshed
// after a change of height or text and before they run.
void GUIEditBox::ComputeMaxFirstLine()
{
    m_maxFirstLine = GetLastPageStart();
}

void GUIEditBox::SetLineHeightFactor(float factor)
{
    // A factor below the minimum is replaced by the default, not raised to the minimum.
    m_lineHeightFactor = factor < kMinLineHeightFactor ? kDefaultLineHeightFactor : factor;
}

// Records what is allowed without touching a bar; EnableHorizontalScrollBar and
// EnableVerticalScrollBar create and update them.
void GUIEditBox::SetScrollBarFlags(bool horizontal, bool vertical)
{
    m_scrollBarH = horizontal;
    m_scrollBarV = vertical;
}

// Stores the colours without redrawing. Caret and selection take theirs when their nodes are next
// rebuilt.
void GUIEditBox::SetColors(uint32_t background, uint32_t selection, uint32_t caret, uint32_t caret2)
{
    m_backgroundColor = background;
    m_selectionColor = selection;
    m_caretColor = caret;
    m_caretColor2 = caret2;
}

void GUIEditBox::SetPanel(const IntrusivePtr<GUIPanel>& style, float extraWidth, float extraHeight, uint32_t fill,
    uint32_t frame)
{
    m_panelStyle = style;
    m_panelExtraWidth = extraWidth;
    m_panelExtraHeight = extraHeight;
    m_panelFill = fill;
    m_panelFrame = frame;
}

void GUIEditBox::SetMarkupFlags(bool format, bool icons, bool links, bool substitution)
{
    m_enableFormat = format;
    m_enableIcons = icons;
    m_enableLinks = links;
    m_enableSubstitution = substitution;
}

// The redraw also rebuilds the caret, whose colour depends on the mode and which is missing in
// display mode.
void GUIEditBox::SetMode(int32_t mode)
{
    m_mode = mode;
    m_substitutionBuffer.clear();
    if (m_root)
        m_root->SetCursor(mode != kModeDisplay ? kEditCursor : 0);
    Redraw();
}

void GUIEditBox::SetTextColor(uint32_t color)
{
    m_textColor = color;
    if (m_enableFormat)
        return;
    // Lines keep their built nodes, so these must be dropped for the redraw to make them in the
    // new colour. With format markup enabled the existing lines are left as they are.
    for (const IntrusivePtr<Line>& line : m_lines)
        line->DropNode();
    Redraw();
}

void GUIEditBox::SetMaskingChar(char character)
{
    m_maskingChar = character;
    m_maskingCharWidth = m_font ? m_font->GetCharWidth(static_cast<uint8_t>(character)) : 0;
    // Masking changes the width of the drawn characters, so lines are measured again even during a
    // batch; the total width and the redraw are skipped in that case.
    for (const IntrusivePtr<Line>& line : m_lines)
        line->Remeasure(false);
    if (m_updateLock > 0)
        return;
    m_textWidth = ComputeTextWidth();
    Redraw();
}

// A missing font or the one already in use changes nothing. Otherwise the text is read out,
// cleared and inserted again, since its layout depends on glyph widths. Outside a batch this also
// fires the change event.
void GUIEditBox::SetFont(int32_t index)
{
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(index);
    if (!font || font == m_font)
        return;
    m_fontIndex = index;
    m_font = font;
    m_maskingCharWidth = font->GetCharWidth(static_cast<uint8_t>(m_maskingChar));
    float height = font->lineHeight * m_lineHeightFactor;
    // A box lower than one line grows to fit: with a line of 20 a height of 15 becomes 20, while
    // 100 stays. A single-line box is resized in either direction.
    if (m_height < height || m_singleLine)
        SetSize(m_width, height);
    m_relayout = true;
    std::string text = GetText(false, true);
    m_relayout = false;
    // The lock turns clearing and inserting into one redraw and one change event, and hides the
    // empty state in between.
    BeginUpdate();
    ClearText();
    InsertText(text, 0);
    EndUpdate();
}

// Does nothing during a batch or before the box is built, so callers need not check. Nodes of
// lines that stay in view are reused; hidden ones are detached and dropped before new ones are
// made.
void GUIEditBox::Redraw()
{
    if (m_updateLock > 0 || !m_root || !m_lineRoot || !m_lineRoot->GetNode())
        return;
    SceneNode& lineRoot = *m_lineRoot->GetNode();
    m_firstVisibleLine = std::clamp(m_firstVisibleLine, 0, std::max(m_maxFirstLine, 0));
    int32_t end = m_firstVisibleLine;
    // The line that crosses the lower edge still counts. With a height of 50 and lines of 20 the
    // sums are 20, 40 and 60, so three lines are drawn and the clip root cuts the third.
    for (float bottom = 0; end < GetLineCount();) {
        bottom += m_lines[static_cast<size_t>(end++)]->height;
        if (bottom > m_height)
            break;
    }
    // UpdateScrollBars below calls SetHorizontalScroll, which can itself ask for a redraw; this
    // flag stops that recursion.
    m_redrawing = true;
    DetachHiddenLines(lineRoot, end);
    DropHiddenNodes(end);
    PackLines();
    UpdateScrollBars();
    UpdateCaret();
    UpdateHover();
    std::vector<SceneNode*> attached;
    float y = 0;
    // A quarter of the width to either side of the view is drawn, so that a short scroll draws nothing anew.
    const float from = m_horizontalOffset - m_width / 4;
    // With an offset of 100 and a width of 200 the drawn range runs from 50 to 350.
    const float to = m_horizontalOffset + m_width * 5 / 4;
    for (int32_t i = m_firstVisibleLine; i < end; ++i) {
        Line& line = *m_lines[static_cast<size_t>(i)];
        IntrusivePtr<SceneNode> node = line.BuildNode(from, to);
        IntrusivePtr<Font> font = line.GetFont();
        float fontHeight = font ? font->lineHeight : 0;
        // Centres the glyphs within the line: a line of 24 with a font of 16 starts them 4 lower.
        // Subtracting half the box turns top-left coordinates into ones measured from the centre.
        node->SetPosition(-m_width / 2, y - m_height / 2 + (line.height - fontHeight) / 2, kLineDepth);
        // A line still in view stays attached: attaching registers every glyph afresh.
        if (node->GetParent() != &lineRoot) {
            lineRoot.Attach(node);
            attached.push_back(node.Get());
        }
        y += line.height;
    }
    // Remembered with counted pointers, so the next redraw can drop the nodes of these lines even
    // if they have been deleted from the text by then.
    m_drawnLines.assign(m_lines.begin() + m_firstVisibleLine, m_lines.begin() + end);
    m_redrawing = false;
    ShowAttached(attached);
}

// Frees the nodes of lines drawn last time that are now out of view or gone from the text. Lines
// in both the old and the new range keep theirs.
void GUIEditBox::DropHiddenNodes(int32_t end)
{
    const auto first = m_lines.begin() + m_firstVisibleLine;
    const auto last = m_lines.begin() + end;
    for (const IntrusivePtr<Line>& line : m_drawnLines) {
        if (std::find(first, last, line) == last)
            line->DropNode();
    }
    m_drawnLines.clear();
}

void GUIEditBox::ShowAttached(const std::vector<SceneNode*>& lines)
{
    if (!m_lineRoot->IsVisible()) {
        m_root->ApplyVisibility(m_root->IsVisible());
        return;
    }
    // In a shown box only what a redraw made or attached can be hidden: the lines kept in view were shown when
    // they came, and the bars show and hide themselves.
    for (SceneNode* node : lines)
        node->SetVisible(true, true, true);
    for (const IntrusivePtr<SceneNode>& node : { m_caretNode, m_selectionNode, m_panelNode }) {
        if (node)
            node->SetVisible(true, true, true);
    }
}

// Keeps just the nodes of lines in view. Caret and selection hang under the same root and are
// detached too, which is why UpdateCaret has to run afterwards.
void GUIEditBox::DetachHiddenLines(SceneNode& lineRoot, int32_t end)
{
    IntrusivePtr<HierarchyNode::Attachment> children = lineRoot.GetChildren();
    if (!children)
        return;
    std::vector<const HierarchyNode*> kept;
    for (int32_t i = m_firstVisibleLine; i < end; ++i) {
        if (const IntrusivePtr<SceneNode>& node = m_lines[static_cast<size_t>(i)]->cachedNode)
            kept.push_back(node.Get());
    }
    std::sort(kept.begin(), kept.end());
    // Works on a copy of the list, because detaching changes the children being walked.
    std::vector<IntrusivePtr<HierarchyNode>> attached = children->Nodes();
    for (const IntrusivePtr<HierarchyNode>& child : attached) {
        if (!std::binary_search(kept.begin(), kept.end(), child.Get()))
            lineRoot.Detach(child, true);
    }
}

void GUIEditBox::PackLines()
{
    LineList listed;
    // The list is emptied and each flag cleared before packing, so a line can be listed again for
    // the next round.
    listed.swap(m_unpackedLines);
    for (const IntrusivePtr<Line>& line : listed) {
        line->m_listed = false;
        // A count of 1 means that this local list alone still holds the line, so it has left the
        // text and packing it would be wasted. This relies on DropHiddenNodes having emptied
        // m_drawnLines beforehand.
        if (line->GetRefCount() > 1)
            line->Pack();
    }
}

// Closes one level of a batch. Going from 2 to 1 just refreshes the scroll limit; reaching 0
// redraws and fires the change event. A call without an open batch redraws too, as the counter
// stops at 0.
void GUIEditBox::EndUpdate()
{
    ComputeMaxFirstLine();
    if (m_updateLock > 0)
        --m_updateLock;
    if (m_updateLock > 0)
        return;
    Redraw();
    FireChange();
    UpdateScrollBars();
}

void GUIEditBox::FireChange()
{
    if (m_updateLock == 0)
        CallHandler(GUIComponent::kChange);
}

void GUIEditBox::ScrollToLine(int32_t line)
{
    line = std::clamp(line, 0, std::max(m_maxFirstLine, 0));
    // Returning on an unchanged line also ends the round trip in which the redraw sets the bar's
    // value and the bar reports it back.
    if (line == m_firstVisibleLine)
        return;
    m_firstVisibleLine = line;
    Redraw();
    if (m_updateLock == 0)
        CallHandler(GUIComponent::kChange);
}

void GUIEditBox::ScrollToEnd()
{
    if (m_barV && m_barV->IsEnabled())
        return;
    ScrollToLine(m_maxFirstLine);
}

// Keeps the offset between 0 and the part of the text that does not fit. Text of 500 in a box of
// 200 allows 300, so 350 becomes 300 and -6 becomes 0. Scrolling moves the line root, not the
// single lines.
void GUIEditBox::SetHorizontalScroll(float offset)
{
    float overflow = m_textWidth - m_width;
    m_horizontalOffset = overflow <= 0 || offset < 0 ? 0 : std::min(offset, overflow);
    if (m_lineRoot && m_lineRoot->GetNode())
        m_lineRoot->GetNode()->SetPosition(-m_horizontalOffset, 0, kLineRootDepth);
    if (m_barH)
        m_barH->SetValue(static_cast<int32_t>(std::lround(m_horizontalOffset)));
    if (m_redrawing)
        return;
    // The lines in view draw only around the view: scrolled farther, they are drawn anew.
    for (const IntrusivePtr<Line>& line : m_drawnLines) {
        if (!line->HasNodeFor(m_horizontalOffset, m_horizontalOffset + m_width)) {
            Redraw();
            return;
        }
    }
}

void GUIEditBox::UpdateScrollBars()
{
    if (!m_root)
        return;
    if (m_barV)
        UpdateVerticalBar();
    auto overflow = static_cast<int32_t>(m_textWidth - m_width);
    // Called even without a horizontal bar, so that the offset is pulled back when the text has
    // become narrower.
    SetHorizontalScroll(overflow < 0 ? 0 : m_horizontalOffset);
    if (m_barH)
        UpdateHorizontalBar(overflow);
}

// The bar counts in lines, from 0 to the last allowed first line, and is hidden when the whole
// text fits.
void GUIEditBox::UpdateVerticalBar()
{
    if (m_maxFirstLine <= 0) {
        m_barV->SetValue(0);
        m_barV->SetVisible(false);
        return;
    }
    int32_t visible = GetVisibleLineCount();
    m_barV->SetPageStep(visible);
    m_barV->SetArrowStep(1);
    m_barV->SetMaxValue(m_maxFirstLine);
    if (std::fabs(m_barV->GetLength() - m_height) > kLengthChange)
        m_barV->SetLength(m_height);
    // Positions are centres: a box 200 wide with a bar 16 thick puts the bar at 110, so its left
    // edge is at 102, 2 outside the box.
    if (IntrusivePtr<GUIComponent> bar = m_barV->GetComponent(); bar && bar->GetNode())
        bar->GetNode()->SetPosition((m_barV->GetThickness() + m_width) * 0.5f + kBarGap, 0, kBarDepth);
    // Ten visible lines out of 40 give a thumb of 0.25. Changes of 0.01 or less are ignored, so
    // the thumb is not resized for each small edit.
    float share = static_cast<float>(visible) / static_cast<float>(GetLineCount());
    if (std::fabs(share - m_lastShareV) > kShareChange) {
        m_barV->SetThumbShare(share);
        m_lastShareV = share;
    }
    m_barV->SetValue(m_firstVisibleLine);
    m_barV->SetVisible(m_scrollBarV && IsMultiline());
}

// Counts in units of width, not in lines. The bar's value is not set here because
// SetHorizontalScroll has just done so.
void GUIEditBox::UpdateHorizontalBar(int32_t overflow)
{
    if (overflow <= 0) {
        m_barH->SetVisible(false);
        return;
    }
    m_barH->SetPageStep(static_cast<int32_t>(m_width));
    m_barH->SetArrowStep(1);
    m_barH->SetMaxValue(overflow);
    if (std::fabs(m_barH->GetLength() - m_width) > kLengthChange)
        m_barH->SetLength(m_width);
    if (IntrusivePtr<GUIComponent> bar = m_barH->GetComponent(); bar && bar->GetNode())
        bar->GetNode()->SetPosition(0, (m_barH->GetThickness() + m_height) * 0.5f + kBarGap, kBarDepth);
    float share = m_textWidth > 0 ? m_width / m_textWidth : 1.0f;
    if (std::fabs(share - m_lastShareH) > kShareChange) {
        m_barH->SetThumbShare(share);
        m_lastShareH = share;
    }
    m_barH->SetVisible(m_scrollBarH);
}

IntrusivePtr<GUIScrollBar> GUIEditBox::MakeScrollBar(bool vertical)
{
    auto bar = MakeCounted<GUIScrollBar>(*m_root, kScrollBarStyle, vertical, vertical ? m_height : m_width,
        [this](const IntrusivePtr<GUIScrollBar>& changed) { OnScrollBarChanged(changed); });
    // This number tells OnScrollBarChanged which bar moved: 0 scrolls by lines, 1 scrolls
    // sideways.
    bar->SetUserData(vertical ? 0 : 1);
    bar->name = name + (vertical ? "_scrollbar_v" : "_scrollbar_h");
    bar->SetVisible(false);
    return bar;
}

// A bar is made the first time it is enabled. Disabling it keeps the object and hides it through
// the flag, so it can be enabled again without being rebuilt.
void GUIEditBox::EnableHorizontalScrollBar(bool enable)
{
    m_scrollBarH = enable;
    if (enable && !m_barH && m_root)
        m_barH = MakeScrollBar(false);
    UpdateScrollBars();
}

void GUIEditBox::EnableVerticalScrollBar(bool enable)
{
    m_scrollBarV = enable;
    if (enable && !m_barV && m_root)
        m_barV = MakeScrollBar(true);
    UpdateScrollBars();
}

void GUIEditBox::OnScrollBarChanged(const IntrusivePtr<GUIScrollBar>& bar)
{
    if (!bar)
        return;
    if (bar->GetUserData() == 0)
        ScrollToLine(bar->GetValue());
    else
        SetHorizontalScroll(static_cast<float>(bar->GetValue()));
}

// Moves the view by one line per event and goes through the vertical bar, so a box without one
// does not react. A step past either end is cut by the clamp in ScrollToLine.
void GUIEditBox::OnWheel(int32_t index)
{
    if (!m_barV)
        return;
    m_barV->SetValue(m_barV->GetValue() + (index == GUIComponent::kWheelForward ? -1 : 1));
    OnScrollBarChanged(m_barV);
}

// Tells whether caret or selection changed. With extend the selection start stays as the anchor;
// without it both ends move to the caret and the selection collapses. Positions out of range are
// clamped, and a column equal to the chunk count means behind the last chunk.
bool GUIEditBox::MoveCaret(Position position, bool extend)
{
    position.line = std::clamp(position.line, 0, GetLineCount() - 1);
    position.column = std::clamp(position.column, 0, m_lines[static_cast<size_t>(position.line)]->GetChunkCount());
    bool moved = !(position == m_caret);
    m_caret = position;
    m_selectionEnd = position;
    // Clicking at the caret's own place can still clear a selection, and that counts as a move
    // although the caret stays put.
    if (!extend && !(m_selectionStart == position)) {
        moved = true;
        m_selectionStart = position;
    }
    if (m_root && moved) {
        // Restarts the blink cycle, so the caret stays visible just after moving.
        m_caretTime = CoreNow();
        ScrollCaretIntoView();
    }
    return moved;
}

// Scrolls as little as needed. With a width of 200 and no offset, a caret at 250 gives 250 - 200 +
// 6 = 56, which leaves it 6 short of the right edge. A negative result is clamped by
// SetHorizontalScroll.
void GUIEditBox::ScrollCaretIntoView()
{
    float x = m_lines[static_cast<size_t>(m_caret.line)]->GetX(m_caret.column);
    float offset = m_horizontalOffset;
    if (x < offset + kCaretMargin)
        offset = x - kCaretMargin;
    else if (x >= offset + m_width - kCaretMargin)
        offset = x - m_width + kCaretMargin;
    if (offset != m_horizontalOffset) {
        SetHorizontalScroll(offset);
        UpdateScrollBars();
    }
    int32_t first = m_firstVisibleLine;
    if (m_caret.line < first) {
        first = m_caret.line;
    } else if (m_caret.line >= first + GetVisibleLineCount()) {
        float sum = 0;
        first = m_caret.line;
        for (int32_t i = m_caret.line; i >= 0; --i) {
            sum += m_lines[static_cast<size_t>(i)]->height;
            // Whole numbers are compared, so fractions do not push a line out: three lines of 20.1
            // sum to 60.3 and still fit a height of 60.
            if (static_cast<int32_t>(sum) > static_cast<int32_t>(m_height))
                break;
            first = i;
        }
    }
    int32_t before = m_firstVisibleLine;
    if (first != before)
        ScrollToLine(first);
    // A scroll has already rebuilt the caret through the redraw. If the first line stayed the
    // same, it has to be done here.
    if (m_firstVisibleLine == before)
        UpdateCaret();
}

void GUIEditBox::UpdateCaret()
{
    if (m_caretNode) {
        m_caretNode->Kill(true);
        m_caretNode = nullptr;
    }
    // Comes before the early returns, so an old selection is removed even when no caret is drawn.
    UpdateSelectionNodes();
    if (m_mode == kModeDisplay || !m_lineRoot || !m_lineRoot->GetNode() || m_lines.empty())
        return;
    int32_t line = std::clamp(m_caret.line, 0, GetLineCount() - 1);
    if (line < m_firstVisibleLine || line >= m_firstVisibleLine + GetVisibleLineCount())
        return;
    float y = 0;
    for (int32_t i = m_firstVisibleLine; i < line; ++i)
        y += m_lines[static_cast<size_t>(i)]->height;
    const Line& caretLine = *m_lines[static_cast<size_t>(line)];
    int32_t layer = m_root->GetNode() ? m_root->GetNode()->GetLayer() : 0;
    m_caretNode = MakeQuad(1, kCaretHeightShare * caretLine.height,
        m_mode == kModeEditable ? m_caretColor : m_caretColor2, layer);
    m_caretNode->SetPosition(caretLine.GetX(m_caret.column) - m_width / 2, y - m_height / 2, kEditBoxCaretDepth);
    // An unfocused box keeps its caret node but makes it fully transparent.
    if (!m_hasFocus)
        m_caretNode->SetAlpha(0);
    m_lineRoot->GetNode()->Attach(m_caretNode);
}

// Draws one rectangle for each selected line in view. The selection's start must not come after
// its end, since lines are picked by comparing against both.
void GUIEditBox::UpdateSelectionNodes()
{
    if (m_selectionNode) {
        m_selectionNode->Kill(true);
        m_selectionNode = nullptr;
    }
    if (!IsEditable() || !HasSelection() || !m_lineRoot || !m_lineRoot->GetNode())
        return;
    Position start;
    Position end;
    GetSelection(start, end);
    int32_t layer = m_root->GetNode() ? m_root->GetNode()->GetLayer() : 0;
    m_selectionNode = MakeCounted<SceneNode>();
    m_selectionNode->SetLayer(layer, false);
    m_selectionNode->SetPosition(-m_width / 2, -m_height / 2, kSelectionDepth);
    float y = 0;
    int32_t last = m_firstVisibleLine + GetVisibleLineCount();
    for (int32_t i = m_firstVisibleLine; i < last && IsValidLine(i); ++i) {
        const Line& line = *m_lines[static_cast<size_t>(i)];
        if (i >= start.line && i <= end.line) {
            float from = line.GetX(i == start.line ? start.column : 0);
            // A line whose selection runs on to the next is marked 2 past its end, so an empty
            // line shows as a strip 2 wide. A last line with the end at column 0 gets no
            // rectangle.
            float to = i == end.line ? line.GetX(end.column) : line.width + kSelectionPastEnd;
            if (to > from) {
                IntrusivePtr<SceneNode> quad = MakeQuad(to - from, line.height, m_selectionColor, layer);
                quad->SetPosition(from, y, 0);
                m_selectionNode->Attach(quad);
            }
        }
        y += line.height;
    }
    m_lineRoot->GetNode()->Attach(m_selectionNode);
}

bool GUIEditBox::IsEditable() const
{
    return m_mode != kModeDisplay && m_root && m_root->IsVisible() && m_root->IsEnabled();
}

// Switches the dragging layer, not the box itself; SetRootEnabled is the one that enables or
// disables input to the box.
void GUIEditBox::SetEnabled(bool capturing)
{
    m_capturing = capturing;
    if (m_layer)
        m_layer->SetEnabled(capturing);
}

// Hiding the box also ends a drag and takes the focus away. Caret and selection come back only if
// the box has the focus when shown.
void GUIEditBox::SetVisible(bool visible)
{
    if (m_root)
        m_root->SetVisible(visible);
    if (!visible) {
        SetEnabled(false);
        SetFocused(false);
    }
    bool shown = visible && m_hasFocus;
    for (const IntrusivePtr<SceneNode>& node : { m_caretNode, m_selectionNode }) {
        if (node)
            node->SetVisible(shown, true, true);
    }
}

void GUIEditBox::SetRootEnabled(bool enabled)
{
    if (m_root)
        m_root->SetEnabled(enabled);
    if (!enabled)
        SetFocused(false);
}

// Asks the screen to change its focused box, whereas SetFocused changes this box's own state.
// OnLeftPressed reads m_hasFocus right after this call and so expects it to be up to date by then.
void GUIEditBox::SetFocus(bool focus)
{
    if (GUIScreen* screen = GetScreen())
        screen->SetFocusedEditBox(focus ? this : nullptr);
}

// Returns early without a change, so the focus handler runs once per switch.
void GUIEditBox::SetFocused(bool focused)
{
    if (focused == m_hasFocus)
        return;
    m_hasFocus = focused;
    CallHandler(kFocusChange);
    UpdateCaret();
}

void GUIEditBox::Detach()
{
    // Holds the box while others let go of it, as the last outside reference may disappear during
    // these calls.
    IntrusivePtr<GUIEditBox> self(this);
    SetFocus(false);
    for (const IntrusivePtr<GUIScrollBar>& bar : { m_barH, m_barV }) {
        if (bar)
            bar->Detach();
    }
    GUIBaseObject::Detach();
}

void GUIEditBox::SetHandler(int32_t index, Handler handler)
{
    if (index >= 0 && index < kHandlerCount)
        m_handlers[static_cast<size_t>(index)] = std::move(handler);
}

void GUIEditBox::CallHandler(int32_t index)
{
    if (index < 0 || index >= kHandlerCount || !m_handlers[static_cast<size_t>(index)])
        return;
    // The handler may release the box, and this reference keeps it alive until the call is over.
    // Code that goes on using the box after calling a handler needs a reference of its own.
    IntrusivePtr<GUIEditBox> self(this);
    m_handlers[static_cast<size_t>(index)](self);
}

// Just notes the id; Update does the work later. Several reports of one id before then lead to a
// single refresh.
void GUIEditBox::OnLinksChanged(long id)
{
    m_changedLinks.insert(static_cast<int32_t>(id));
}

bool GUIEditBox::IsCtrlHeld() const
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    return keyboard && HasKey(*keyboard, KEY_LCONTROL, KEY_RCONTROL);
}

bool GUIEditBox::IsShiftHeld() const
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    return keyboard && HasKey(*keyboard, KEY_LSHIFT, KEY_RSHIFT);
}

bool GUIEditBox::IsAltHeld() const
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    return keyboard && keyboard->IsKeyDown(KEY_ALT);
}

// Takes the time once and uses it for all the checks below. Link refreshes wait for their period,
// so a burst of changes costs one redraw, and keys are handled only while the box has the focus.
void GUIEditBox::Update()
{
    if (!m_root)
        return;
    IntrusivePtr<GUIEditBox> self(this);
    int64_t now = CoreNow();
    if (now > m_linkRefreshTime + kLinkRefreshPeriod && !m_changedLinks.empty()) {
        RefreshChangedLinks();
        m_linkRefreshTime = now;
    }
    if (now > m_focusCheckTime + kFocusCheckPeriod) {
        m_focusCheckTime = now;
        CheckFocusAndFont();
    }
    bool ctrl = IsCtrlHeld();
    // In an editable box Ctrl decides whether a link can be clicked, so the cursor must follow the
    // key even when the mouse stands still.
    if (ctrl != m_prevCtrl)
        UpdateHover();
    m_prevCtrl = ctrl;
    if (!m_hasFocus) {
        if (m_caretNode)
            m_caretNode->SetAlpha(0);
        return;
    }
    BlinkCaret(now);
    HandleKeys();
}

void GUIEditBox::RefreshChangedLinks()
{
    for (const IntrusivePtr<Line>& line : m_lines) {
        if (!line->HasLinks())
            continue;
        // The manager's id for dropping everything is translated into the lines' own value for all
        // handlers.
        for (int32_t id : m_changedLinks)
            line->RemeasureLinks(id == LinkManager::kDropAll ? Line::kAllHandlers : id);
    }
    m_changedLinks.clear();
    // A refreshed link may have another width, so the total width is computed again before
    // redrawing adjusts the horizontal bar.
    m_textWidth = ComputeTextWidth();
    Redraw();
}

// A box that can no longer hold the focus gives it up and lets the screen choose another. The font
// is compared by pointer, so a new font object under the same index causes a new layout.
void GUIEditBox::CheckFocusAndFont()
{
    if (m_hasFocus && !IsFocusable()) {
        SetFocused(false);
        if (GUIScreen* screen = GetScreen())
            screen->FocusNextEditBox(false);
    }
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(m_fontIndex);
    if (!font || font == m_font)
        return;
    LogLine(LogLevelInfo) << kFontChanged;
    SetFont(m_fontIndex);
}

// A cycle starts at m_caretTime: the caret shows until kCaretShown has passed, then stays hidden
// until kCaretPeriod has passed. The first value must be the smaller one for it to blink.
void GUIEditBox::BlinkCaret(int64_t now)
{
    if (!m_caretNode)
        return;
    if (now > m_caretTime + kCaretPeriod) {
        m_caretNode->SetAlpha(kOpaque);
        m_caretTime = now;
    }
    if (now > m_caretTime + kCaretShown)
        m_caretNode->SetAlpha(0);
}

void GUIEditBox::OnComponentEvent(int32_t index, int32_t x, int32_t y)
{
    IntrusivePtr<GUIEditBox> self(this);
    // Read before the handler runs, so the click is judged by the key state at the time of the
    // event.
    bool ctrl = IsCtrlHeld();
    CallHandler(index);
    switch (index) {
    case GUIComponent::kWheelForward:
    case GUIComponent::kWheelBackward:
        OnWheel(index);
        break;
    case GUIComponent::kMouseMove:
        UpdateHover();
        break;
    case GUIComponent::kClick:
    case GUIComponent::kRightClick:
    case GUIComponent::kDoubleClick:
        // In an editable box a plain click places the caret, so opening a link there takes Ctrl.
        // In other modes the click alone is enough.
        if (ctrl || m_mode != kModeEditable)
            ActivateLinkAt(index, x, y);
        break;
    case GUIComponent::kLeftPressed:
        if (m_mode != kModeDisplay)
            OnLeftPressed(x, y);
        break;
    default:
        break;
    }
}

void GUIEditBox::ActivateLinkAt(int32_t index, int32_t x, int32_t y)
{
    IntrusivePtr<Chunk> link = LinkChunkAt(x, y);
    if (link && link->element)
        LinkManager::Instance()->Activate(link->code, index);
}

void GUIEditBox::OnLeftPressed(int32_t x, int32_t y)
{
    if (!m_hasFocus) {
        SetFocus(true);
        // The first click into a single-line box selects its whole text and does not place the
        // caret. The focus is checked again because the request may not have been granted.
        if (m_singleLine && m_hasFocus) {
            SelectAll();
            SetEnabled(true);
            return;
        }
    }
    Position position;
    HitTest(x, y, position);
    GUIScreen* screen = GetScreen();
    // Shift, or a left button that was already down in the previous frame, extends the selection
    // from its old start.
    bool extend = IsShiftHeld() || (screen && screen->GetInput().prevLeft);
    MoveCaret(position, extend);
    SetEnabled(true);
}

// Keeps the start of the selection fixed and moves its other end along with the mouse until the
// release clears m_capturing.
void GUIEditBox::OnCaptureMove(int32_t x, int32_t y)
{
    if (!m_capturing)
        return;
    Position position;
    HitTest(x, y, position);
    MoveCaret(position, true);
    m_substitutionBuffer.clear();
}

IntrusivePtr<GUIEditBox::Chunk> GUIEditBox::LinkChunkAt(int32_t x, int32_t y) const
{
    Position position;
    if (!HitTest(x, y, position))
        return nullptr;
    const Line& line = *m_lines[static_cast<size_t>(position.line)];
    // Turns a screen position into one within the text. With the box's centre at 300, a width of
    // 200 and an offset of 50, a mouse at 250 gives 250 - 300 + 100 + 50 = 100.
    float localX = static_cast<float>(x) - m_root->GetWorldPosition().x + m_width / 2 + m_horizontalOffset;
    return line.GetLinkAt(localX);
}

void GUIEditBox::UpdateHover()
{
    GUIScreen* screen = GetScreen();
    // During a drag, hint and cursor stay as they were when it began.
    if (m_capturing || !m_root || !screen)
        return;
    const GUIScreen::FrameInput& input = screen->GetInput();
    IntrusivePtr<Chunk> link = LinkChunkAt(input.x, input.y);
    bool linked = link && link->element;
    // The same rule that OnComponentEvent applies to clicks; the two have to change together, or
    // the cursor would promise a click that does nothing.
    bool activatable = linked && (IsCtrlHeld() || m_mode != kModeEditable);
    std::string hint = linked ? link->element->hint : GetHint();
    if (m_root->GetHint() != hint)
        m_root->SetHint(hint);
    // The cursor belongs to the whole screen, so it is set only while the mouse is over this box;
    // otherwise it would override the cursor of another component.
    if (m_root->IsMouseInside() && m_root->IsVisible() && m_root->IsEnabled())
        screen->SetCursor(activatable ? kLinkCursor : m_root->GetCursor());
}
