/*
 * Shows a list of items as a row of tabs, using a fixed pool of components that are bound again to
 * the items in view on each layout. Inserting, removing, selecting, scrolling and resizing change
 * the item list, m_selected, m_firstVisible or m_width and then call Rebuild, which clamps the
 * indices, places the tabs from left to right and renews the line and the arrows. Input travels
 * from Route's handlers to OnComponentEvent, which calls the same methods and then the registered
 * callbacks. Build has to come first, since it creates the root, the arrows and the pool.
 */
#include "gui/GUITab.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/task/Timer.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/GUIVocabulary.h"
#include "gui/LanguageResources.h"
#include "gui/LayoutHelpers.h"
#include "gui/TextRun.h"
#include "gui/WidgetParts.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kTabPanel = 0;
constexpr int32_t kButton = 1;
constexpr int32_t kChangeCallback = 8;
// InsertItem clamps this to the item count, so the item lands at the end of any shorter list and
// the selection does not shift.
constexpr int32_t kAppendPosition = 100000;
constexpr float kEdgeHeightInset = 4.0f;
constexpr float kArrowY = -2.0f;
constexpr float kArrowDepth = -1.0f;
constexpr float kArrowHitInset = 2.0f;
constexpr float kTabDepth = -0.5f;
constexpr float kTitleDepth = -0.001f;
constexpr float kCloseDepth = -0.6f;
constexpr float kTabLineDepth = -0.01f;
constexpr float kHighlightDepth = -0.0005f;
constexpr int32_t kTitleWidthExtra = 4;
constexpr int32_t kTitleCentreShift = 2;
constexpr uint32_t kCaptionColor = 0xFFFFFFFF;
constexpr int32_t kLeftAlign = 1;
constexpr int32_t kTabRepeatedFill = 1;
// A word's index is the code handed to SetOrientation, which also indexes its table of turns with
// it, so the order here is fixed.
constexpr const char* kOrientationWords[] = { "top", "bottom", "left", "right" };

// Toggles the flip flag alone and leaves the anchor as it is, unlike the mirroring in
// GUISomeStyle.cpp. A null copy is passed on as null.
IntrusivePtr<SceneNode> CopyMirrored(const IntrusivePtr<SceneNode>& node, bool mirror)
{
    IntrusivePtr<SceneNode> copy = CopyNodeTree(node);
    if (copy && mirror) {
        SpriteGeometry g = copy->GetGeometry();
        g.flipHorizontal = !g.flipHorizontal;
        copy->SetGeometry(g);
    }
    return copy;
}

// The components can outlive the tab, while their handlers and user objects hold plain pointers to
// it. Clearing both down the whole tree keeps a later event from reaching a destroyed tab.
void ForgetTreeOwner(GUIComponent& component)
{
    component.SetUserObject(nullptr);
    for (int32_t index = 0; index < kEventCount; ++index)
        component.SetHandler(index, nullptr);
    for (const IntrusivePtr<GUIComponent>& child : component.GetChildren())
        ForgetTreeOwner(*child);
}

// One caption laid out as a run: its even width and its height.
Vector2 MeasureCaption(const std::string& text, int32_t font)
{
    if (text.empty())
        return Vector2();
    auto node = MakeCounted<SceneNode>();
    LayoutTextRun(LanguageResources::Instance()->GetFont(font), text, node.Get(), kCaptionColor, 0,
        CaptionStyle::kNoShadow, true);
    if (!node->HasChildren())
        return Vector2();
    Vector2 low;
    Vector2 high;
    node->GetBounds(low, high, false, false);
    auto width = static_cast<int32_t>(std::floor(high.x - low.x));
    // An odd width goes up by one, so that LayOutTab can halve it without a remainder: bounds 51.7
    // wide give 51 and then 52.
    width += width % 2;
    return Vector2(static_cast<float>(width), std::floor(high.y - low.y));
}

}

GUITabItem::GUITabItem(const std::string& caption, const std::string& hintText, int64_t itemId, bool canRemove)
    : hint(hintText)
    , id(itemId)
    , removable(canRemove)
{
    SetCaption(caption, 0);
}

GUITabItem::GUITabItem(const XMLElement& element)
{
    hint = Translated(element.GetAttribute("hint"));
    id = StringToInt64(element.GetAttribute("id"));
    removable = ToBool(element.GetAttribute("removable"));
    highlighted = ToBool(element.GetAttribute("highlighted"));
    rightAligned = ToBool(element.GetAttribute("rightaligned"));
    IfAttributePresent(element, "visible", [this](const std::string& text) { visible = ToBool(text); });
    // The fixed widths have to be read before the captions are set, because setting a caption
    // measures it against them.
    fixedWidths[kNormal] = ParseFloat(element.GetAttribute("width"));
    fixedWidths[kSelected] = ParseFloat(element.GetAttribute("selectedwidth"));
    int32_t font = StringToInt(element.GetAttribute("font"));
    int32_t selectedFont = font;
    IfAttributePresent(element, "selectedfont", [&selectedFont](const std::string& text) {
        selectedFont = StringToInt(text);
    });
    // This call also fills the selected caption and font while they are empty. The next one
    // replaces them only when its text is not empty, so a selected font without a selected caption
    // has no effect.
    SetCaption(Translated(element.GetAttribute("caption")), font);
    SetSelectedCaption(Translated(element.GetAttribute("captionselected")), selectedFont);
}

void GUITabItem::SetCaption(const std::string& text, int32_t font)
{
    captions[kNormal] = text;
    fonts[kNormal] = font;
    // The selected state is filled only while it has no text, so a later call changes the normal
    // caption and leaves the selected one alone.
    if (captions[kSelected].empty()) {
        captions[kSelected] = text;
        fonts[kSelected] = font;
    }
    MeasureCaptions();
}

void GUITabItem::SetSelectedCaption(const std::string& text, int32_t font)
{
    if (text.empty())
        return;
    captions[kSelected] = text;
    fonts[kSelected] = font;
    // The fallback works in this direction too: an item given only a selected caption shows it in
    // both states.
    if (captions[kNormal].empty()) {
        captions[kNormal] = text;
        fonts[kNormal] = font;
    }
    MeasureCaptions();
}

void GUITabItem::MeasureCaptions()
{
    for (int32_t state : { kNormal, kSelected }) {
        Vector2 size = MeasureCaption(captions[state], fonts[state]);
        measuredWidths[state] = size.x;
        // A fixed width counts from kMinFixedWidth up; below that the measured width is used. The
        // measured width is kept apart, since LayOutTab needs both to place the text within a
        // fixed width.
        sizes[state] = Vector2(fixedWidths[state] >= kMinFixedWidth ? fixedWidths[state] : size.x, size.y);
    }
}

// Captions, fonts, hint and id keep their values. The sizes are zero afterwards, until the next
// SetCaption measures the texts again.
void GUITabItem::Reset()
{
    removable = false;
    highlighted = false;
    rightAligned = false;
    visible = true;
    sizes = {};
    measuredWidths = {};
    fixedWidths = {};
}

GUITab::GUITab(GUIComponent& host, const XMLElement& element)
{
    ReadElement(host, element);
}

GUITab::~GUITab()
{
    // The component tree is cut loose first, since other holders may keep it alive beyond this
    // point.
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        ForgetTreeOwner(*root);
    if (m_lineNode)
        m_lineNode->Kill(true);
}

void GUITab::ReadElement(GUIComponent& host, const XMLElement& element)
{
    name = element.GetAttribute("name");
    std::string styleName = element.GetAttribute("style");
    float width = ParseRelativeValue(element.GetAttribute("width"), ScreenWidth);
    Vector3 centre;
    float height = 0;
    ReadWidgetPlacement(element, centre, width, height);
    IntrusivePtr<GUITabStyle> style = styleName.empty() ? nullptr : GUIRepository::Instance()->FindTabStyle(styleName);
    if (!style) {
        // Without a style Build is not called, so no components are created and no items are read.
        LogLine(LogLevelWarning) << "GUITab: invalid style! " << styleName;
        return;
    }
    Build(host, style, width);
    GetComponent()->SetPositionVec(centre);
    // These settings are read after Build, because Build puts them back to their defaults.
    m_autoClose = ToBool(element.GetAttribute("autoclose"));
    IfAttributePresent(element, "autoswitch", [this](const std::string& text) { m_autoSwitch = ToBool(text); });
    IfAttributePresent(element, "enable_scroll", [this](const std::string& text) { m_enableScroll = ToBool(text); });
    IfAttributePresent(element, "extralinewidth", [this](const std::string& text) { m_extraLineWidth = ParseFloat(text); });
    // The items go in as one batch: EndUpdate lays them all out once and reports one change,
    // instead of doing so for each item.
    BeginUpdate();
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "item" || child.first == "tab")
            InsertItem(MakeCounted<GUITabItem>(*child.second), kAppendPosition);
    }
    EndUpdate();
    // An absent or unknown word leaves -1, which SetOrientation turns down, so the kTop set by
    // Build stands.
    int32_t orientation = -1;
    std::string word = ToLowerAscii(element.GetAttribute("orientation"));
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kOrientationWords)); ++index) {
        if (word == kOrientationWords[index])
            orientation = index;
    }
    SetOrientation(orientation);
}

// Resets the tab's state and builds its component tree below the host. The item list is not
// touched here. Returns false for a null style.
bool GUITab::Build(GUIComponent& host, const IntrusivePtr<GUITabStyle>& style, float width)
{
    SetOwner(&host);
    m_style = style;
    m_updatesEnabled = true;
    SetScreen(nullptr);
    SetUserData(0);
    SetComponent(nullptr);
    m_firstVisible = 0;
    m_selected = -1;
    m_lastVisible = 0;
    m_orientation = kTop;
    m_extraLineWidth = 0;
    m_autoClose = false;
    m_autoSwitch = true;
    m_enableScroll = true;
    m_callbacks = {};
    m_lineNode = nullptr;
    // At this point the component is null, so Rebuild, SetWidth and SetOrientation return at once
    // on a tab left without a style.
    if (!style) {
        LogLine(LogLevelWarning) << "GUITab: invalid style!";
        return false;
    }
    const IntrusivePtr<SceneNode>& edge = style->tabImages[GUITabStyle::kTabNormal].left;
    // The normal image's left cap gives the edge width for all states, and its height less
    // kEdgeHeightInset gives the tab height: a cap 30 high makes tabs 26 high. Without that cap
    // both are 0.
    m_edgeWidth = edge ? edge->GetGeometry().displayWidth : 0.0f;
    m_height = edge ? edge->GetGeometry().displayHeight - kEdgeHeightInset : 0.0f;
    m_width = width;

    IntrusivePtr<GUIComponent> root = GUIComponent::ConstructChild(host, nullptr, kTabPanel);
    root->name = name + "_root";
    root->SetWidth(static_cast<int32_t>(m_width));
    root->SetHeight(static_cast<int32_t>(m_height));
    root->SetCursor(0);
    // The root stands for no single item. OnComponentEvent recognises this tag and reports the
    // selected index instead.
    root->SetTag(kRootTag);
    root->SetUserObject(this);
    Route(*root, { GUIComponent::kDoubleClick, GUIComponent::kWheelForward, GUIComponent::kWheelBackward });
    SetComponent(root);

    const IntrusivePtr<SceneNode>& arrow = style->scrollButtons[GUITabStyle::kScrollNormal];
    // MakeArrow reads the arrow's size and the tab's width, so all three are set before the arrows
    // are made.
    m_arrowWidth = arrow ? arrow->GetGeometry().displayWidth : 0.0f;
    m_arrowHeight = arrow ? arrow->GetGeometry().displayHeight : 0.0f;
    m_rightArrow = MakeArrow(*root, false);
    m_leftArrow = MakeArrow(*root, true);
    // MakeArrow gives each arrow one child, its highlight, so the front child is the right one as
    // long as nothing is added before it.
    m_rightArrowHighlight = m_rightArrow->GetChildren().front();
    m_leftArrowHighlight = m_leftArrow->GetChildren().front();
    // The caption starts after the left cap and the style's margin. MakeTab places the titles by
    // this value, so it comes before the pool is filled.
    m_captionOffset = m_edgeWidth + style->captionBound;
    m_tabs.clear();
    // The pool never grows after this, so at most kPoolSize tabs are shown at a time, however many
    // items there are.
    for (int32_t slot = 0; slot < kPoolSize; ++slot)
        MakeTab(*root, slot);

    GUIScreen* screen = host.GetScreen();
    if (screen)
        screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    SetScreen(screen);
    return true;
}

void GUITab::Route(GUIComponent& component, std::initializer_list<int32_t> events)
{
    for (int32_t event : events) {
        component.SetHandler(event, [this, event](const IntrusivePtr<GUIComponent>& source, int32_t, int32_t) {
            // The local pointer keeps the tab alive until the event is handled, even if a callback
            // drops the last other reference. The handler itself holds only a plain pointer, which
            // is why the destructor clears it.
            IntrusivePtr<GUITab> self(this);
            OnComponentEvent(event, *source);
        });
    }
}

// The style holds the images for the right arrow, and the left one is made by mirroring them. The
// arrow starts hidden, and UpdateArrows decides when it shows.
IntrusivePtr<GUIComponent> GUITab::MakeArrow(GUIComponent& root, bool left)
{
    const auto& images = m_style->scrollButtons;
    IntrusivePtr<GUIComponent> arrow = GUIComponent::ConstructChild(root,
        CopyMirrored(images[GUITabStyle::kScrollNormal], left), kButton);
    arrow->name = name + (left ? "_scrollbtn_l" : "_scrollbtn_r");
    if (images[GUITabStyle::kScrollSelected])
        arrow->BindEvent(GUIComponent::kMouseIn, Look(CopyMirrored(images[GUITabStyle::kScrollSelected], left)));
    if (images[GUITabStyle::kScrollNormal])
        arrow->BindEvent(GUIComponent::kMouseOut, Look(CopyMirrored(images[GUITabStyle::kScrollNormal], left)));
    arrow->SetWidth(static_cast<int32_t>(m_arrowWidth) - static_cast<int32_t>(kArrowHitInset));
    arrow->SetHeight(static_cast<int32_t>(m_arrowHeight) - static_cast<int32_t>(kArrowHitInset));
    // The arrow lies outside the row, half its width beyond the end: a row 300 wide with arrows 20
    // wide gives 160, and -160 on the left. SetWidth uses the same formula.
    float x = (m_width + m_arrowWidth) / 2;
    arrow->SetPosition(left ? -x : x, kArrowY, kArrowDepth);
    arrow->SetTag(left ? kLeftArrowTag : kRightArrowTag);
    arrow->SetUserObject(this);
    Route(*arrow, { GUIComponent::kClick });

    // The holder is created even when the style has no glow, so the highlight component exists and
    // UpdateArrows can switch it without a null test.
    auto holder = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> glow = CopyMirrored(images[GUITabStyle::kScrollHighlight], left))
        holder->Attach(glow);
    IntrusivePtr<GUIComponent> highlight = GUIComponent::ConstructChild(*arrow, holder, kTabPanel);
    highlight->name = arrow->name + "_h";
    highlight->SetWidth(0);
    highlight->SetPosition(0, 0, 0);
    highlight->SetUserObject(this);
    highlight->SetVisible(false);
    arrow->SetVisible(false);
    return arrow;
}

// Creates one pool slot. The order of its children matters: the title is child 0, the normal close
// button child 1 and the active one child 2, and both LayOutTab and SetOrientation find them by
// these positions.
void GUITab::MakeTab(GUIComponent& root, int32_t slot)
{
    IntrusivePtr<GUIComponent> tab = GUIComponent::ConstructChild(root, nullptr, kTabPanel);
    tab->name = name + "_tab" + std::to_string(slot);
    tab->SetUserObject(this);

    IntrusivePtr<GUIComponent> title = GUIComponent::ConstructChild(*tab, nullptr, kButton);
    title->name = "tabtitle";
    title->SetPosition(m_captionOffset, 0, kTitleDepth);
    // The slot number is only a starting value. LayOutTab replaces it with the index of the item
    // shown, here and on the close buttons.
    title->SetTag(slot);
    title->SetUserObject(this);
    title->GetCaptionStyle().color = kCaptionColor;
    title->GetCaptionStyle().horizontalAlign = kLeftAlign;
    title->SetForceHint(true);
    Route(*title, { GUIComponent::kMouseIn, GUIComponent::kMouseOut, GUIComponent::kMouseMove,
                      GUIComponent::kLeftPressed, GUIComponent::kLeftReleased });

    const GUITabStyle::CloseButton* buttons[] = { &m_style->closeButton, &m_style->activeCloseButton };
    const char* names[] = { kTabCloseButtonName, kTabActiveCloseButtonName };
    std::string closeHint = Translated("$close");
    for (int32_t b = 0; b < 2; ++b) {
        IntrusivePtr<GUIComponent> close = GUIComponent::ConstructChild(*tab, CopyNodeTree(buttons[b]->normal), kButton);
        close->name = names[b];
        if (buttons[b]->selected)
            close->BindEvent(GUIComponent::kMouseIn, Look(CopyNodeTree(buttons[b]->selected)));
        if (buttons[b]->normal)
            close->BindEvent(GUIComponent::kMouseOut, Look(CopyNodeTree(buttons[b]->normal)));
        close->SetWidth(static_cast<int32_t>(buttons[b]->width));
        close->SetHeight(static_cast<int32_t>(buttons[b]->height));
        close->SetTag(slot);
        close->SetHint(closeHint);
        close->SetUserObject(this);
        Route(*close, { GUIComponent::kClick });
        close->SetVisible(false);
    }
    tab->SetVisible(false);
    m_tabs.push_back(tab);
}

IntrusivePtr<GUIComponent> GUITab::GetTabComponent(int32_t slot) const
{
    return slot >= 0 && slot < static_cast<int32_t>(m_tabs.size()) ? m_tabs[static_cast<size_t>(slot)] : nullptr;
}

IntrusivePtr<GUITabItem> GUITab::GetItem(int32_t index) const
{
    return IsValidIndex(index) ? m_items[static_cast<size_t>(index)] : nullptr;
}

int32_t GUITab::IndexOf(const GUITabItem* item) const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        if (m_items[index].Get() == item)
            return static_cast<int32_t>(index);
    }
    return -1;
}

// With duplicate ids the first item in list order is returned, and null when none matches.
IntrusivePtr<GUITabItem> GUITab::FindItem(int64_t id) const
{
    for (const IntrusivePtr<GUITabItem>& item : m_items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

void GUITab::SetHandler(int32_t event, Callback callback)
{
    if (event >= 0 && event < kCallbackCount)
        m_callbacks[static_cast<size_t>(event)] = callback;
}

// OnComponentEvent passes raw event numbers here, so the range test also drops events that have no
// callback slot.
void GUITab::Fire(int32_t slot, int32_t value)
{
    if (slot < 0 || slot >= kCallbackCount)
        return;
    if (Callback callback = m_callbacks[static_cast<size_t>(slot)])
        callback(IntrusivePtr<GUITab>(this), value);
}

// Silent while updates are off, as EndUpdate reports the change afterwards. FireHold and
// FireSwitch have no such test and fire at once.
void GUITab::FireChange()
{
    if (m_updatesEnabled)
        Fire(kChangeCallback, m_selected);
}

void GUITab::FireHold()
{
    Fire(kHoldCallback, m_selected);
}

void GUITab::FireSwitch(int32_t value)
{
    Fire(kSwitchCallback, value);
}

// The room between the two margins: the caption and, for a removable item, the close button of
// that state.
float GUITab::CaptionSpace(const GUITabItem& item, int32_t state) const
{
    float space = item.sizes[static_cast<size_t>(state)].x;
    if (item.removable)
        space += (state == GUITabItem::kNormal ? m_style->closeButton : m_style->activeCloseButton).width;
    return space;
}

float GUITab::TabWidth(const GUITabItem& item, int32_t state) const
{
    // This must equal the span drawn by CreateTabImage, whose right cap starts one pixel early;
    // hence the -1. With a margin of 5, a caption of 60, a close button of 12 and edges of 8 it is
    // 10 + 72 + 16 - 1 = 97.
    return 2 * m_style->captionBound + CaptionSpace(item, state) + 2 * m_edgeWidth - 1;
}

void GUITab::InsertItem(const IntrusivePtr<GUITabItem>& item, int32_t position)
{
    if (!item)
        return;
    int32_t count = GetItemCount();
    int32_t at = std::clamp(position, 0, count);
    m_items.insert(m_items.begin() + at, item);
    if (m_items.size() == 1) {
        // Select returns early when the index does not change, so the selection is cleared first
        // to make the first item go through the layout and the callbacks.
        m_selected = -1;
        Select(0);
        return;
    }
    // Keeps the same item selected when one goes in at or before it: with item 2 selected, an
    // insertion at 1 makes it item 3.
    if (m_selected >= position && m_selected >= 0)
        ++m_selected;
    Rebuild();
    FireChange();
}

void GUITab::RemoveItem(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    bool wasSelected = index == m_selected;
    m_items.erase(m_items.begin() + index);
    // When the selected item itself is removed, the index stays and the item after it moves into
    // the selection. If it was the last, Rebuild clamps the index to the new last item.
    if (m_selected > index)
        --m_selected;
    Rebuild();
    FireChange();
    // Comes after Rebuild, so that the callback gets the clamped index of the newly selected item.
    if (wasSelected && !m_items.empty())
        FireHold();
}

void GUITab::Clear()
{
    m_items.clear();
    m_firstVisible = 0;
    Select(-1);
    // Select returns without a layout when nothing was selected, so the emptied row is laid out
    // here in any case.
    Rebuild();
}

bool GUITab::Select(int32_t index)
{
    if (!IsValidIndex(index))
        index = -1;
    // Choosing the selected tab again causes neither a layout nor callbacks.
    if (index == m_selected)
        return true;
    m_selected = index;
    // Scrolls the target into reach. To the left it becomes the first tab; to the right the view
    // moves by as many items as the target lies past the last visible one: with 4 as the last,
    // selecting 6 moves the first by 2.
    if (index >= 0 && index < m_firstVisible)
        m_firstVisible = index;
    else if (index > m_lastVisible)
        m_firstVisible += index - m_lastVisible;
    Rebuild();
    FireChange();
    FireHold();
    return true;
}

void GUITab::SetFirstVisible(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    // This is a wish rather than a final value: ScrollBack, called from Rebuild, lowers it again
    // when earlier tabs would still fit.
    m_firstVisible = index;
    Rebuild();
    FireChange();
}

void GUITab::SetWidth(float width)
{
    m_width = width;
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root)
        return;
    root->SetWidth(static_cast<int32_t>(width));
    float x = (m_arrowWidth + width) / 2;
    m_leftArrow->SetPosition(-x, kArrowY, kArrowDepth);
    m_rightArrow->SetPosition(x, kArrowY, kArrowDepth);
    Rebuild();
}

// Rebuild lays the tabs out along x for all four orientations, and the root node's rotation or
// scale turns the result. Component sizes are set to match: for left and right, width and height
// change places, so a root of 300 by 26 becomes 26 by 300.
void GUITab::SetOrientation(int32_t orientation)
{
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root || orientation < kTop || orientation > kRight)
        return;
    m_orientation = orientation;
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    const float turns[] = { 0, 0, -kQuarter, kQuarter };
    // The whole subtree follows at once: the tabs, their captions and hit areas.
    root->GetNode()->SetRotation(turns[orientation], true);
    // The bottom row is a vertical mirror image and not a half turn, so its tabs still run from
    // left to right.
    root->GetNode()->SetScaleVec(Vector2(1, orientation == kBottom ? -1.0f : 1.0f), true);
    bool vertical = orientation == kLeft || orientation == kRight;
    auto setSize = [vertical](GUIComponent& component, int32_t width, int32_t height) {
        component.SetWidth(vertical ? height : width);
        component.SetHeight(vertical ? width : height);
    };
    setSize(*root, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height));
    // The arrows' hit areas lose two pixels on each axis.
    auto inset = static_cast<int32_t>(kArrowHitInset);
    for (const IntrusivePtr<GUIComponent>& arrow : { m_leftArrow, m_rightArrow })
        setSize(*arrow, static_cast<int32_t>(m_arrowWidth) - inset, static_cast<int32_t>(m_arrowHeight) - inset);
    const GUITabStyle::CloseButton* buttons[] = { &m_style->closeButton, &m_style->activeCloseButton };
    for (const IntrusivePtr<GUIComponent>& tab : m_tabs) {
        for (int32_t b = 0; b < 2; ++b) {
            // Child 0 is the title, so the close buttons start at 1. The title's size is left to
            // LayOutTab, which the Rebuild below reaches.
            IntrusivePtr<GUIComponent> close = tab->GetChildren()[static_cast<size_t>(b) + 1];
            setSize(*close, static_cast<int32_t>(buttons[b]->width), static_cast<int32_t>(buttons[b]->height));
        }
    }
    Rebuild();
}

// Turns an offset the way SetOrientation turns the root: (28, 0) becomes (0, -28) for left and (0,
// 28) for right, while bottom only negates y.
Vector2 GUITab::TurnedOffset(float x, float y) const
{
    switch (m_orientation) {
    case kBottom:
        return Vector2(x, -y);
    case kLeft:
        return Vector2(y, -x);
    case kRight:
        return Vector2(-y, x);
    default:
        return Vector2(x, y);
    }
}

void GUITab::EndUpdate()
{
    // A plain flag and not a count, so a single call ends the batch even if several were begun. It
    // has to be set before Rebuild, which does nothing without it.
    m_updatesEnabled = true;
    Rebuild();
    FireChange();
}

// The result is not a width but the x at which the row would end, since it starts at -m_width / 2;
// callers compare it with m_width / 2. Hidden items add nothing but still use up one of the pool's
// places.
float GUITab::SumWidths(int32_t from, int32_t selectedState) const
{
    float sum = -m_width / 2;
    int32_t end = std::min(from + kPoolSize, GetItemCount());
    for (int32_t index = from; index < end; ++index) {
        const GUITabItem& item = *m_items[static_cast<size_t>(index)];
        if (item.visible)
            sum += TabWidth(item, index == m_selected ? selectedState : 0);
    }
    return sum;
}

void GUITab::ScrollBack()
{
    // Fills space left free at the end, for instance after a removal. In a row 300 wide with five
    // tabs of 90 and the first at 3, starting at 2 ends at 120 and fits, while starting at 1 ends
    // at 210, so the first becomes 2.
    while (m_firstVisible > 0 && SumWidths(m_firstVisible - 1, 1) <= m_width / 2)
        --m_firstVisible;
}

bool GUITab::CanOverflow() const
{
    // With scrolling on, tabs that do not fit can still be reached, so no check is needed.
    if (m_enableScroll)
        return false;
    std::vector<size_t> shown;
    float sum = -m_width / 2;
    for (size_t index = 0; index < m_items.size(); ++index) {
        if (m_items[index]->visible) {
            shown.push_back(index);
            sum += TabWidth(*m_items[index], 0);
        }
    }
    // Any one tab drawn selected on top of all the others drawn normal.
    for (size_t index : shown) {
        const GUITabItem& item = *m_items[index];
        // In a row 300 wide, three tabs of 90 end at 120. If one is 130 wide when selected, the
        // row would end at 160, past 150, so the answer is true. LayOutTab then gives the selected
        // tab its normal width as well, and tabs do not drop out as the selection moves.
        if (sum - TabWidth(item, 0) + TabWidth(item, 1) >= m_width / 2)
            return true;
    }
    return false;
}

// Lays out the whole row from the current state. The clamping comes first, since the steps after
// it index the item list, and the line and arrows come last, as they need the widths and the stop
// index found by the loop.
void GUITab::Rebuild()
{
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!m_updatesEnabled || !root)
        return;
    int32_t last = GetItemCount() - 1;
    // The upper bound is held at 0 for an empty list, because std::clamp needs a lower bound that
    // does not exceed the upper one.
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(last, 0));
    // With items present, a selection of -1 becomes 0. Only an empty list keeps -1.
    m_selected = std::clamp(m_selected, 0, std::max(last, 0));
    if (m_items.empty())
        m_selected = -1;
    // Assumes that everything fits; the loop lowers it at the first tab that does not.
    m_lastVisible = last;
    // The loop shows only the slots it fills, so the others must be hidden beforehand or they
    // would keep showing their former items.
    for (const IntrusivePtr<GUIComponent>& tab : m_tabs)
        tab->SetVisible(false);
    ScrollBack();
    m_usedWidth = 0;
    float x = -m_width / 2;
    float lineX = -m_width / 2;
    int32_t firstRight = -1;
    int32_t lastShown = -1;
    bool overflow = CanOverflow();
    int32_t stopIndex = m_firstVisible;
    for (int32_t slot = 0; slot < kPoolSize; ++slot) {
        // Slot and index advance together, so a hidden item leaves its slot empty and the next
        // item does not move into it.
        int32_t index = m_firstVisible + slot;
        stopIndex = index;
        if (!IsValidIndex(index))
            break;
        GUITabItem& item = *m_items[static_cast<size_t>(index)];
        if (!item.visible)
            continue;
        float start = x;
        // A tab that does not fit leaves x unchanged, so x remains the end of the last tab placed,
        // and the shift below relies on that.
        if (!LayOutTab(slot, index, overflow, x)) {
            m_lastVisible = index - 1;
            break;
        }
        if (item.rightAligned && firstRight < 0) {
            firstRight = slot;
            // The line begins where the left group ends. At this point m_usedWidth holds just the
            // widths of the tabs before the first right-aligned one.
            lineX += m_usedWidth;
        }
        m_usedWidth += x - start;
        m_tabX[static_cast<size_t>(slot)] = start;
        lastShown = slot;
        stopIndex = index + 1;
    }
    if (firstRight < 0) {
        lineX += m_usedWidth;
    } else {
        // From the first right-aligned tab on, all tabs move together until the last ends at the
        // right edge. In a row 300 wide with 180 on the left and 60 on the right, x is 90 and the
        // shift 60: the right group starts at 90, and the line fills the gap from 30 to 90.
        float shift = m_width / 2 - x;
        for (int32_t slot = firstRight; slot <= lastShown; ++slot) {
            m_tabX[static_cast<size_t>(slot)] += shift;
            m_tabs[static_cast<size_t>(slot)]->SetPosition(m_tabX[static_cast<size_t>(slot)], 0, kTabDepth);
        }
    }
    UpdateLine(lineX);
    UpdateArrows(stopIndex);
    // The steps above switch parts on and off without looking at the host, so the host's own
    // visibility is applied again at the end.
    if (GUIComponent* host = GetOwner())
        host->ApplyVisibility(host->IsVisible());
}

// Binds a pool slot to an item and moves x to the tab's end. Returns false, with the tab still
// hidden and x unchanged, when the tab does not fit.
bool GUITab::LayOutTab(int32_t slot, int32_t index, bool overflow, float& x)
{
    GUITabItem& item = *m_items[static_cast<size_t>(index)];
    const IntrusivePtr<GUIComponent>& tab = m_tabs[static_cast<size_t>(slot)];
    const std::vector<IntrusivePtr<GUIComponent>>& parts = tab->GetChildren();
    const IntrusivePtr<GUIComponent>& title = parts[0];
    tab->SetPosition(x, 0, kTabDepth);
    title->SetTag(index);
    bool selected = index == m_selected;
    // When the row could overflow, the selected tab is measured as a normal one, but it still gets
    // the selected image below.
    int32_t state = selected && !overflow ? 1 : 0;
    auto s = static_cast<size_t>(state);
    float captionWidth = item.sizes[s].x;
    float space = CaptionSpace(item, state);
    float tabWidth = TabWidth(item, state);
    if (x + tabWidth >= m_width / 2)
        return false;
    x += tabWidth;
    tab->SetVisible(true);
    // Showing a selected tab uses up its highlight for good: the flag is cleared in the item,
    // before the images are made and before UpdateArrows looks at it.
    if (selected)
        item.highlighted = false;

    IntrusivePtr<EventData> normal = Look(CreateTabImage(GUITabStyle::kTabNormal, space, item.highlighted));
    IntrusivePtr<EventData> hover = Look(CreateTabImage(GUITabStyle::kTabHighlighted, space, item.highlighted));
    IntrusivePtr<EventData> chosen = Look(CreateTabImage(GUITabStyle::kTabSelected, space, false));
    title->BindEvent(GUIComponent::kMouseIn, hover);
    title->BindEvent(GUIComponent::kMouseOut, normal);
    title->BindEvent(GUIComponent::kOnEnable, normal);
    title->BindEvent(GUIComponent::kOnDisable, chosen);
    // The look is applied directly and not left to the enable and disable events, since a slot
    // bound to another item may keep the enabled state it had.
    title->ApplyEventData(selected ? *chosen : *normal);
    // The selected title is disabled, and it returns to the normal look through the event bound
    // above when it is enabled again.
    title->SetEnabled(!selected);

    int32_t captionStyle = selected ? GUITabStyle::kCaptionActive
        : item.removable            ? GUITabStyle::kCaptionNormal
                                    : GUITabStyle::kCaptionStatic;
    CaptionStyle& look = title->GetCaptionStyle();
    look.font = item.fonts[s];
    // Half the difference between text and room: a text of 40 in a fixed width of 100 gives -30.
    // Without a fixed width it is 0.
    look.offset.x = (item.measuredWidths[s] - captionWidth) * 0.5f;
    // The style's entry is put in front of the caption as text, so the caption component receives
    // both as one string.
    title->SetCaption(m_style->captionStyles[static_cast<size_t>(captionStyle)] + item.captions[s]);
    int32_t textWidth = static_cast<int32_t>(captionWidth);
    int32_t hitWidth = textWidth + kTitleWidthExtra;
    auto hitHeight = static_cast<int32_t>(m_height);
    bool vertical = m_orientation == kLeft || m_orientation == kRight;
    title->SetWidth(vertical ? hitHeight : hitWidth);
    title->SetHeight(vertical ? hitWidth : hitHeight);
    // A caption 60 wide gets a hit width of 64 and a centre at 28. The offset is turned to match
    // the row, just as width and height change places above.
    Vector2 centre = TurnedOffset(static_cast<float>(textWidth / 2 - kTitleCentreShift), 0);
    title->SetCenter(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
    title->SetHint(item.hint);

    const GUITabStyle::CloseButton* buttons[] = { &m_style->closeButton, &m_style->activeCloseButton };
    for (int32_t b = 0; b < 2; ++b) {
        const IntrusivePtr<GUIComponent>& close = parts[static_cast<size_t>(b) + 1];
        const GUITabStyle::CloseButton& button = *buttons[b];
        // Chosen by the measured state and not by the selection, because the space was reckoned
        // with that button's width. A selected tab in an overflowing row thus shows the normal
        // button.
        close->SetVisible(item.removable && b == state);
        // Places the button's middle half its width before the end of the right margin. With a
        // caption offset of 13, a space of 72, a margin of 5 and a button of 12, x is 84, to which
        // the style's offset is added.
        close->SetPositionVec(button.offset
            + Vector3(m_captionOffset + space + m_style->captionBound - button.width * 0.5f, 0, kCloseDepth));
        close->SetTag(index);
    }
    return true;
}

// Draws the tab around the caption's left edge as x 0; captionWidth includes the room for a close
// button. With a margin of 5 and a width of 72, the left cap ends at -5, the centre is 81 wide and
// the right cap starts at 76.
IntrusivePtr<SceneNode> GUITab::CreateTabImage(int32_t state, float captionWidth, bool highlighted) const
{
    auto image = MakeCounted<SceneNode>();
    const GUISomeStyle::Strip& strip = m_style->tabImages[static_cast<size_t>(state)];
    float bound = m_style->captionBound;
    if (IntrusivePtr<SceneNode> left = CopyNodeTree(strip.left)) {
        SpriteGeometry g = left->GetGeometry();
        // Anchored at its right side, the cap extends leftwards from the margin.
        g.anchorX = g.width;
        left->SetGeometry(g);
        left->SetPosition(-bound, 0, 0);
        image->Attach(left);
    }
    if (IntrusivePtr<SceneNode> centre = CopyNodeTree(strip.center)) {
        SpriteGeometry g = centre->GetGeometry();
        g.anchorX = 0;
        g.displayWidth = 2 * bound + captionWidth - 1;
        // A repeated fill takes as much texture as it covers; otherwise one pixel column is
        // stretched over the whole width.
        g.width = strip.fillType == kTabRepeatedFill ? g.displayWidth : 1.0f;
        centre->SetGeometry(g);
        centre->SetPosition(-bound, 0, 0);
        image->Attach(centre);
    }
    if (IntrusivePtr<SceneNode> right = CopyNodeTree(strip.right)) {
        SpriteGeometry g = right->GetGeometry();
        g.anchorX = 0;
        right->SetGeometry(g);
        right->SetPosition(captionWidth + bound - 1, 0, 0);
        image->Attach(right);
    }
    if (highlighted && m_style->highlight) {
        IntrusivePtr<SceneNode> glow = CopyNodeTree(m_style->highlight);
        SpriteGeometry g = glow->GetGeometry();
        g.anchorX = 0;
        g.displayWidth = captionWidth;
        glow->SetGeometry(g);
        // The glow covers just the caption's room and keeps the height given by the style.
        glow->SetPosition(0, glow->GetPosition().y, kHighlightDepth);
        image->Attach(glow);
    }
    return image;
}

void GUITab::UpdateLine(float lineX)
{
    if (!m_style->line)
        return;
    IntrusivePtr<GUIComponent> root = GetComponent();
    // The line is made anew on each layout, so the former node has to go first or the lines would
    // pile up under the root.
    if (m_lineNode)
        m_lineNode->Kill(true);
    m_lineNode = CopyNodeTree(m_style->line);
    SpriteGeometry g = m_lineNode->GetGeometry();
    // The line covers what the tabs leave free, plus the extra width from the XML: 300 less 240
    // used gives 60.
    g.displayWidth = m_width - m_usedWidth + m_extraLineWidth;
    g.anchorX = 0;
    if (m_style->lineFillType == kTabRepeatedFill)
        g.width = g.displayWidth;
    m_lineNode->SetGeometry(g);
    m_lineNode->SetPosition(lineX, 0, kTabLineDepth);
    m_lineNode->SetLayer(root->GetNode()->GetLayer(), true);
    root->GetNode()->Attach(m_lineNode);
}

// Shows an arrow when items lie beyond its end of the row, and its highlight when one of these
// items is highlighted. stopIndex is the first index after those the layout dealt with.
void GUITab::UpdateArrows(int32_t stopIndex)
{
    bool leftHighlight = false;
    bool rightHighlight = false;
    for (int32_t index = 0; index < GetItemCount(); ++index) {
        if (!m_items[static_cast<size_t>(index)]->highlighted)
            continue;
        if (index < m_firstVisible)
            leftHighlight = true;
        if (index >= stopIndex) {
            rightHighlight = true;
            // Indices rise, so items left of the view have been seen by now and the rest could not
            // change the result.
            break;
        }
    }
    m_leftArrowHighlight->SetVisible(m_enableScroll && leftHighlight);
    m_leftArrow->SetVisible(m_enableScroll && m_firstVisible > 0);
    m_rightArrowHighlight->SetVisible(m_enableScroll && rightHighlight);
    m_rightArrow->SetVisible(m_enableScroll && m_lastVisible < GetItemCount() - 1);
}

void GUITab::OnComponentEvent(int32_t event, GUIComponent& component)
{
    if (component.GetUserObject() != this)
        return;
    // For titles and close buttons the tag is the item index that LayOutTab stored.
    auto value = static_cast<int32_t>(component.GetTag() & 0xFFFFFFFF);
    if (component.GetTag() == kRootTag)
        value = m_selected;
    // By default an event is reported in the callback slot of the same number; a close button uses
    // its own slot instead.
    int32_t slot = event;
    bool closeButton = component.name == kTabCloseButtonName || component.name == kTabActiveCloseButtonName;
    if (event == GUIComponent::kClick && closeButton) {
        slot = kCloseCallback;
        // The item is removed before the close callback runs, so the index passed on is the one it
        // had, which may by then belong to its successor.
        if (m_autoClose)
            RemoveItem(value);
    } else if ((event == GUIComponent::kClick && value == kLeftArrowTag && &component == m_leftArrow.Get())
        || event == GUIComponent::kWheelForward) {
        // The arrow and the wheel scroll by one item and stop at the start. The arrow is matched
        // by component as well as by tag, so an item index of the same value is not taken for it.
        if (m_firstVisible > 0)
            SetFirstVisible(m_firstVisible - 1);
    } else if ((event == GUIComponent::kClick && value == kRightArrowTag && &component == m_rightArrow.Get())
        || event == GUIComponent::kWheelBackward) {
        if (m_lastVisible < GetItemCount() - 1)
            SetFirstVisible(m_firstVisible + 1);
    } else if (event == GUIComponent::kLeftPressed) {
        // With automatic switching the press selects the tab at once. Otherwise the selection
        // stays, and the switch callback gets the index so that its receiver can decide.
        if (m_autoSwitch) {
            Select(value);
            ClickBlockedUntil = Application::Instance()->GetTimer()->GetTime() + kSwitchGuardMs;
            if (m_style->switchSound)
                m_style->switchSound->Play();
        } else {
            FireSwitch(value);
        }
    }
    // Runs after the action, so on a press the change and hold callbacks from Select come before
    // this one.
    Fire(slot, value);
}
