/*
 * Runs a tree of interactive components whose scene nodes are replaced as event recipes are
 * applied. UpdateHover first stores which components contain the mouse; UpdateInput then relies on
 * that, visiting children before their parent and turning the screen's frame input into FireEvent
 * calls. FireEvent looks up a recipe by event name, lets ApplyEventData swap the node, and
 * afterwards calls the program handler. A swap also rebuilds the caption and reapplies visibility.
 * Visible and enabled are own flags that take effect only together with those of the ancestors.
 */
#include "gui/GUIComponent.h"

#include "core/app/Application.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIScreen.h"
#include "gui/HintView.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextRun.h"
#include "media/SceneGraph.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <cstdlib>

namespace {

void PlayButtonSound(const std::string& path)
{
    if (!path.empty())
        SoundRepository::Instance()->PlayByName(path);
}

// A position vector shorter than this counts as not given when a recipe's node replaces the
// current one.
constexpr float kTinyPosition = 0.00001f;
constexpr float kCaptionDepth = -2.0f;
constexpr float kMinWrapWidth = 10.0f;
constexpr float kMinWrapHeight = 5.0f;
constexpr float kFitScaleLimit = 0.99f;
constexpr int32_t kClickSlack = 3;
constexpr int32_t kDoubleClickSlack = 2;
constexpr int64_t kDoubleClickMs = 350;
constexpr int32_t kDragSlack = 2;
constexpr int32_t kFirstHoldMs = 600;
constexpr int32_t kSecondHoldMs = 200;
constexpr int32_t kHoldStepMs = 10;
constexpr int32_t kShortestHoldMs = 20;
// Stored as the release point when the component was hidden or disabled, far enough away that the
// next release does not pair with it as a double click.
constexpr int32_t kReleaseOutside = -1000;

bool ApplicationActive()
{
    return Application::Instance()->IsActive();
}

// The slack is inclusive: with a slack of 3, a press at 100 matches a release at 103 but not at
// 104.
bool Within(int32_t a, int32_t b, int32_t slack)
{
    return std::abs(a - b) <= slack;
}

}

GUIComponent::GUIComponent()
{
    ++s_liveCount;
}

GUIComponent::~GUIComponent()
{
    // Widgets hold raw owner pointers to components, so the screen is told while this object still
    // exists.
    if (m_screen)
        m_screen->DetachObjectsOf(this);
    // Other references can keep a child alive beyond its parent, so its raw back pointer must not
    // be left dangling.
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->m_parent = nullptr;
    if (m_captionNode)
        m_captionNode->Kill(true);
    if (m_node) {
        DetachOwnNode();
        m_node->DetachAll();
        m_node->Kill(false);
    }
    --s_liveCount;
}

// Drops references and bindings only. The node is not taken out of its parent here, and children,
// hit area, state flags and parameters keep their values.
void GUIComponent::Reset()
{
    m_parent = nullptr;
    m_screen = nullptr;
    name.clear();
    m_lastEvent.clear();
    m_captionStyle.Reset();
    m_hint.clear();
    m_caption.clear();
    m_node = nullptr;
    m_captionNode = nullptr;
    m_hintNode = nullptr;
    m_hintPlace = std::nullopt;
    m_events.clear();
    m_handlers = {};
}

void GUIComponent::Adopt(GUIComponent& parent)
{
    m_parent = &parent;
    m_screen = parent.m_screen;
}

IntrusivePtr<GUIComponent> GUIComponent::ConstructChild(
    GUIComponent& parent, const IntrusivePtr<SceneNode>& node, int32_t type)
{
    auto child = MakeCounted<GUIComponent>();
    // A parent without a screen gets no new child: the caller receives a bare component that is in
    // no list and has no node.
    if (!parent.m_screen)
        return child;
    child->Adopt(parent);
    child->m_type = type;
    parent.m_children.push_back(child);
    IntrusivePtr<SceneNode> look;
    // The template is cloned, so one template can serve many children without them sharing a node.
    if (node)
        look = IntrusivePtr<SceneNode>(static_cast<SceneNode*>(node->CloneTree(true).Get()));
    else
        look = MakeCounted<SceneNode>();
    auto recipe = MakeCounted<EventData>(nullptr, nullptr, look);
    child->BindEvent(kCreate, recipe);
    // The recipe is applied twice on purpose of order: this first pass only gives the child a
    // node, whose geometry supplies the hit size. The kCreate event below applies it again, and
    // that pass, finding a node to replace, attaches the new one under the parent.
    child->ApplyEventData(*recipe);
    if (child->m_node) {
        child->m_width = static_cast<int32_t>(child->m_node->GetGeometry().width);
        child->m_height = static_cast<int32_t>(child->m_node->GetGeometry().height);
    }
    child->FireEvent(kCreate, kNoPoint, kNoPoint);
    return child;
}

// Tests a box around the node's world position plus the centre offset, then the node's clip
// rectangle. Halves are whole numbers and the box edges are excluded: a width of 101 centred on
// 200 gives a half of 50 and hits 151 to 249. A zero width or height is never hit.
bool GUIComponent::HitTest(int32_t x, int32_t y) const
{
    if (m_width == 0 || m_height == 0)
        return false;
    Vector3 world = m_node ? m_node->GetWorldPosition() : Vector3();
    float cx = world.x + static_cast<float>(m_centerX);
    float cy = world.y + static_cast<float>(m_centerY);
    auto halfWidth = static_cast<float>(m_width / 2);
    auto halfHeight = static_cast<float>(m_height / 2);
    auto fx = static_cast<float>(x);
    auto fy = static_cast<float>(y);
    if (!(cx - halfWidth < fx && fx < cx + halfWidth && cy - halfHeight < fy && fy < cy + halfHeight))
        return false;
    if (!m_node)
        return true;
    VisualNode::ClipRect clip = m_node->GetClipRect();
    // Clipped away wholly by a parent: nothing of the node shows, so nothing of it is hit.
    if (clip.empty)
        return false;
    // A clip rectangle without extent that is not flagged empty means no clipping, so the box test
    // alone decides. Otherwise the clip is relative to the node, hence the added world position,
    // and its edges count as inside.
    if (clip.left == clip.right || clip.top == clip.bottom)
        return true;
    auto left = static_cast<int32_t>(static_cast<float>(clip.left) + world.x);
    auto right = static_cast<int32_t>(static_cast<float>(clip.right) + world.x);
    auto top = static_cast<int32_t>(static_cast<float>(clip.top) + world.y);
    auto bottom = static_cast<int32_t>(static_cast<float>(clip.bottom) + world.y);
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool GUIComponent::ScreenTakesInput() const
{
    return m_screen && m_screen->TakesInput();
}

void GUIComponent::MarkScreenHint()
{
    if (m_screen)
        m_screen->MarkHintDirty();
}

void GUIComponent::MarkScreenCursor()
{
    if (m_screen)
        m_screen->MarkCursorDirty();
}

// The index subscripts m_handlers unchecked, so it must be a valid event index. Visibility and
// enabled state are read once before the switch, and the later steps use those values even if a
// case changes the flags.
void GUIComponent::FireEvent(int32_t index, int32_t x, int32_t y)
{
    // A handler may drop the last outside reference to this component, and members are still used
    // after it returns.
    IntrusivePtr<GUIComponent> self(this);
    bool refreshes = index == kMouseOut || index == kCreate || index == kDestroy
        || ((index == kOnDisable || index == kOnHide) && m_mouseInside);
    if (refreshes && ScreenTakesInput()) {
        MarkScreenHint();
        MarkScreenCursor();
    }
    IntrusivePtr<EventData> recipe;
    bool bound = FindEvent(EventName(index), recipe);
    bool vis = IsVisible();
    bool en = IsEnabled();
    bool skipRecipe = false;
    switch (index) {
    case kClick:
        if (vis && en && !bound && m_type == kTypeButton) {
            PlayButtonSound(ButtonSounds.click);
            skipRecipe = true;
        }
        break;
    case kMouseIn:
        if (vis && en) {
            if (ScreenTakesInput() && (m_cursor != 0 || !m_screen->IsCursorDirty()))
                MarkScreenCursor();
            // Entering with the left button already held shows the pressed look in place of the
            // hover look; the handler called below is still the one for kMouseIn.
            IntrusivePtr<EventData> pressed;
            if (m_screen && m_screen->GetInput().leftDown && FindEvent(EventName(kLeftPressed), pressed)) {
                recipe = pressed;
                bound = true;
            }
            m_hovered = true;
            if (!bound && m_type == kTypeButton)
                PlayButtonSound(ButtonSounds.mouseOver);
        }
        // A forced hint lets a disabled component count as hovered, so that its hint can show.
        if (ScreenTakesInput() && vis && (en || m_forceHint)) {
            MarkScreenHint();
            m_hovered = true;
        }
        break;
    case kMouseOut:
        m_holdBase = 0;
        if (vis) {
            if (en && !bound && m_type == kTypeButton)
                PlayButtonSound(ButtonSounds.mouseOut);
            if (en || m_forceHint)
                m_hovered = false;
        }
        break;
    case kCreate:
        if (bound)
            m_animating = true;
        else
            skipRecipe = true;
        break;
    case kDestroy:
        // Cleared before the children are told, so they see a disabled ancestor: their kDestroy
        // recipes still apply but their handlers do not run. This component's own handler can run,
        // because its enabled state was read earlier. The list is copied since a handler may
        // change m_children.
        m_enabled = false;
        for (const IntrusivePtr<GUIComponent>& child : List(m_children))
            child->FireEvent(kDestroy, kNoPoint, kNoPoint);
        break;
    case kOnEnable:
        m_animating = true;
        // The caption's disabled look is chosen when it is built, so it must be rebuilt even if no
        // recipe is bound to this event.
        SetCaption(m_caption);
        break;
    case kOnDisable:
        m_hovered = false;
        m_animating = true;
        SetCaption(m_caption);
        break;
    default:
        break;
    }
    // These events change the look whatever the current state. SetEnabled clears m_enabled before
    // firing kOnDisable, for example, so a check of the enabled state alone would keep the
    // disabled look from appearing.
    bool always = index == kCreate || index == kDestroy || index == kOnEnable || index == kOnDisable;
    if (!skipRecipe && bound && recipe && ((vis && en) || always)) {
        ApplyEventData(*recipe);
        if (m_autoHitArea)
            FitHitAreaToNode(true);
    }
    if (vis && en && m_handlers[index])
        m_handlers[index](self, x, y);
    // A click handler may hide an ancestor, such as the panel around a button. SetVisible resets
    // the hover look only of the component it is called on, so this one is reset here and does not
    // reappear highlighted.
    if (index == kClick && m_hovered && !IsVisible()) {
        IntrusivePtr<EventData> out;
        if (m_enabled && FindEvent(EventName(kMouseOut), out))
            ApplyEventData(*out);
        m_hovered = false;
    }
}

// Applies a recipe by name without checking visibility or enabled state and without calling a
// handler. Only a successful call updates m_lastEvent; FireEvent leaves it alone.
bool GUIComponent::PlayEvent(const std::string& eventName)
{
    IntrusivePtr<EventData> recipe;
    if (!FindEvent(eventName, recipe) || !recipe)
        return false;
    ApplyEventData(*recipe);
    m_lastEvent = eventName;
    return true;
}

void GUIComponent::Click(bool left)
{
    FireEvent(left ? kClick : kRightClick, 0, 0);
}

// True means the name is bound, even if the stored recipe is null; on false the output is left
// untouched.
bool GUIComponent::FindEvent(const std::string& eventName, IntrusivePtr<EventData>& recipe) const
{
    auto found = m_events.find(eventName);
    if (found == m_events.end())
        return false;
    recipe = found->second;
    return true;
}

void GUIComponent::BindEvent(int32_t index, const IntrusivePtr<EventData>& recipe)
{
    BindEvent(EventName(index), recipe);
}

void GUIComponent::BindEvent(const std::string& eventName, const IntrusivePtr<EventData>& recipe)
{
    m_events[eventName] = recipe;
}

void GUIComponent::SetHandler(int32_t index, Handler handler)
{
    if (index < 0 || index >= kEventCount)
        return;
    m_handlers[index] = std::move(handler);
}

// Looks for the node in the same order in which AttachOwnNode places it: the explicit attach node,
// the parent's node, then the scene graph for a root. Change both together, or nodes will be
// sought where they were not put.
void GUIComponent::DetachOwnNode()
{
    if (m_attachNode)
        m_attachNode->Detach(m_node, true);
    else if (m_parent && m_parent->m_node)
        m_parent->m_node->Detach(m_node, true);
    else if (SceneGraph* graph = SceneGraph::Current(); graph && !m_parent)
        graph->UnregisterNode(m_node, true, true, false);
}

void GUIComponent::AttachOwnNode()
{
    if (m_attachNode)
        m_attachNode->Attach(m_node);
    else if (m_parent && m_parent->m_node)
        m_parent->m_node->Attach(m_node);
    else if (!m_parent)
        SceneGraph::Instance()->RegisterNode(m_node, true, true);
    // A parent still being read attaches its children's nodes once it has its own.
}

// The old place has to be left before m_attachNode changes, because DetachOwnNode uses it to find
// that place. A null node returns the component to its parent's node, or to the scene graph for a
// root.
void GUIComponent::SetParentNode(const IntrusivePtr<SceneNode>& node)
{
    if (m_node)
        DetachOwnNode();
    m_attachNode = node;
    if (m_node)
        AttachOwnNode();
}

void GUIComponent::AttachChildNodes()
{
    for (const IntrusivePtr<GUIComponent>& child : m_children) {
        // Children with an attach node of their own hang elsewhere and must not be pulled back
        // under this node.
        if (child->m_node && !child->m_attachNode)
            m_node->Attach(child->m_node);
    }
}

void GUIComponent::ApplyLayer()
{
    if (!m_node)
        return;
    // A negative layer means the screen's layer is used.
    int32_t layer = m_layer;
    if (layer < 0 && m_screen)
        layer = m_screen->GetLayer();
    m_node->SetLayer(layer, true);
}

// Swaps in a copy of the recipe's node, carrying over what the recipe leaves out, and then
// restores children, layer, caption and visibility on it. If the recipe yields no node, the
// component stays as it is.
void GUIComponent::ApplyEventData(const EventData& recipe)
{
    IntrusivePtr<GUIComponent> self(this);
    bool visibleAtStart = m_visible;
    IntrusivePtr<SceneNode> fresh = recipe.CloneNode();
    if (!fresh)
        return;
    fresh->SetTimer(Application::Instance()->GetTimer(), true, true);
    fresh->ShiftTime(CoreNow(), true);
    if (m_node) {
        IntrusivePtr<SceneNode> old = m_node;
        // A recipe that gives no position, texture or size keeps the old values, so a component
        // moved by the program stays where it is. A recipe therefore cannot move a component to
        // exactly the origin: that reads as no position.
        if (fresh->GetPosition().Length() < kTinyPosition && old->GetPosition().Length() > kTinyPosition)
            fresh->SetPositionVec(old->GetPosition(), true);
        if (!fresh->GetTexture() && !old->GetTextureName().empty())
            fresh->SetTextureFile(old->GetTextureName());
        if (fresh->GetGeometry().width == 0 || fresh->GetGeometry().height == 0) {
            fresh->SetGeometry(old->GetGeometry());
            fresh->SetScaleVec(old->GetScale(), true);
        }
        DetachOwnNode();
        // The old node lets go of the children's nodes so that the new one can take them. The
        // caption hung on the old node too; forgetting it keeps BuildCaptionNode from detaching it
        // from the wrong node.
        old->DetachAll();
        m_captionNode = nullptr;
        m_node = fresh;
        AttachChildNodes();
        AttachOwnNode();
    } else {
        m_node = fresh;
    }
    ApplyLayer();
    recipe.Play();
    SetCaption(m_caption);
    // The new node knows nothing of the hidden state, so it is applied again. A root gets back the
    // visibility it had on entry, even if a kChange handler altered it meanwhile.
    if (m_parent)
        m_parent->ApplyVisibility(m_parent->IsVisible());
    else
        SetVisible(visibleAtStart);
}

// With reapply false the style is only stored and shows at the next caption build, so several
// style changes can share one rebuild.
void GUIComponent::SetCaptionColor(uint32_t color, bool reapply)
{
    m_captionStyle.color = color;
    if (reapply)
        SetCaption(m_caption);
}

void GUIComponent::SetCaptionGradient(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool reapply)
{
    m_captionStyle.cornerColors = { c1, c2, c3, c4 };
    if (reapply)
        SetCaption(m_caption);
}

void GUIComponent::SetCaptionShadow(int32_t shadowType, uint32_t shadowColor, bool reapply)
{
    m_captionStyle.shadowType = shadowType;
    m_captionStyle.shadowColor = shadowColor;
    if (reapply)
        SetCaption(m_caption);
}

// Without a node the text is not even stored. Setting the same non-empty text again still
// rebuilds, which callers passing m_caption depend on to refresh the look.
void GUIComponent::SetCaption(const std::string& text)
{
    if (!m_node || (m_caption.empty() && text.empty()))
        return;
    m_caption = text;
    FireEvent(kChange, kNoPoint, kNoPoint);
    // Builds from m_caption rather than the argument, so a caption set by a kChange handler is the
    // one shown.
    BuildCaptionNode(m_caption);
    if (m_autoHitArea)
        FitHitAreaToNode(true);
}

void GUIComponent::BuildCaptionNode(const std::string& text)
{
    CaptionStyle& style = m_captionStyle;
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(style.font);
    // The corner colours are set on the font object from the language resources and cleared again
    // below, so they must enclose the text build or other text in that font would take them.
    if (font)
        font->SetCornerColors(style.cornerColors[0], style.cornerColors[1], style.cornerColors[2],
            style.cornerColors[3]);
    if (m_captionNode)
        m_node->Detach(m_captionNode, true);
    m_captionNode = MakeCounted<SceneNode>();
    m_captionNode->SetPositionVec(Vector3(0, 0, kCaptionDepth), false);
    bool boxed = style.width > kMinWrapWidth && style.height > kMinWrapHeight;
    std::string prepared = text;
    if (boxed && style.wordWrap) {
        std::vector<std::string> lines;
        WordWrap(text, style.width, font, 0, &lines, nullptr);
        prepared.clear();
        // Puts an alignment tag before each wrapped line: with alignment 1, the lines ab and cd
        // become #[*1]ab and #[*1]cd, joined by a newline.
        for (size_t i = 0; i < lines.size(); ++i)
            prepared += (i ? "\n" : "") + std::string("#[*") + std::to_string(style.horizontalAlign) + "]" + lines[i];
    }
    // The colour is written as a signed number, so 0xFF000000 appears in the tag as -16777216.
    if (style.backgroundColor != 0)
        prepared = "#[!" + std::to_string(static_cast<int32_t>(style.backgroundColor)) + "]" + prepared;
    // This flag is shared by all text building, so it is raised only around this one call.
    DisabledTextLook = !m_enabled;
    BuildTextBlock(prepared, m_captionNode, style.font, style.color, style.shadowType, style.shadowColor);
    DisabledTextLook = false;
    if (boxed) {
        Vector2 low;
        Vector2 high;
        m_captionNode->GetBounds(low, high, true, true);
        // Text too large for its box shrinks by the tighter ratio: a 200 by 50 text in a 100 by 40
        // box gives 0.5 and 0.8, so the scale is 0.5. The lower bound of 1 avoids dividing by zero
        // for empty text.
        float sx = style.width / std::max(high.x - low.x, 1.0f);
        float sy = style.height / std::max(high.y - low.y, 1.0f);
        if (sx < kFitScaleLimit && sx < sy)
            style.scale = sx;
        else if (sy < kFitScaleLimit && sx > sy)
            style.scale = sy;
    }
    m_captionNode->SetLayer(m_node->GetLayer(), true);
    m_captionNode->SetScaleVec(Vector2(style.scale, style.scale), false);
    m_captionNode->SetRotation(style.rotation, false);
    m_captionNode->AlignAt(Vector2(-style.offset.x, -style.offset.y), style.horizontalAlign, style.verticalAlign, true);
    m_captionNode->SetVisible(m_node->IsVisible() && !prepared.empty(), true, true);
    m_node->Attach(m_captionNode);
    if (font)
        font->SetCornerColors(0, 0, 0, 0);
    if (!m_enabled && style.discoloration != 0)
        m_captionNode->SetColorRecursive(style.discoloration, true);
}

// New text replaces a ready-made hint node and its place. The hint is shown at once only if the
// mouse is already over the component; otherwise the text is just stored.
void GUIComponent::SetHint(const std::string& text)
{
    m_hint = text;
    m_hintNode = nullptr;
    m_hintPlace = std::nullopt;
    if (!ScreenTakesInput() || !IsVisible() || !(m_forceHint || IsEnabled()))
        return;
    const GUIScreen::FrameInput& input = m_screen->GetInput();
    if (!HitTest(input.x, input.y))
        return;
    HintView::Show(*ScreenManager::Instance()->GetGameMouse(), m_hint, m_hintExtra);
    MarkScreenHint();
}

void GUIComponent::SetVisible(bool visible)
{
    IntrusivePtr<GUIComponent> self(this);
    if (visible != m_visible) {
        m_visible = visible;
        FireEvent(visible ? kOnShow : kOnHide, kNoPoint, kNoPoint);
    }
    if (!m_visible && m_hovered && m_enabled) {
        ApplyMouseOut();
        m_hovered = false;
    }
    ApplyVisibility(IsVisible());
}

// Used for hiding instead of FireEvent, which skips the kMouseOut recipe once the component is
// invisible.
void GUIComponent::ApplyMouseOut()
{
    IntrusivePtr<EventData> out;
    if (FindEvent(EventName(kMouseOut), out) && out)
        ApplyEventData(*out);
}

void GUIComponent::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Descendants get no event of their own, though IsEnabled reports false for them from here on
    // while this flag is cleared.
    m_enabled = enabled;
    FireEvent(enabled ? kOnEnable : kOnDisable, kNoPoint, kNoPoint);
}

bool GUIComponent::IsVisible() const
{
    for (const GUIComponent* c = this; c; c = c->m_parent) {
        if (!c->m_visible)
            return false;
    }
    return true;
}

bool GUIComponent::IsEnabled() const
{
    for (const GUIComponent* c = this; c; c = c->m_parent) {
        if (!c->m_enabled)
            return false;
    }
    return true;
}

// Leaves m_visible alone, so showing a parent again brings back only those children that were not
// hidden themselves. Children come last because setting the node's visibility reaches the nodes
// below it.
void GUIComponent::ApplyVisibility(bool visible)
{
    bool shown = visible && m_visible;
    if (m_node)
        m_node->SetVisible(shown, true, true);
    // Showing the node also shows the caption node beneath it, so an empty caption is hidden
    // again.
    if (m_captionNode && shown && m_caption.empty())
        m_captionNode->SetVisible(false, true, true);
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->ApplyVisibility(shown);
}

// Children are tested even when the parent is missed, since they may lie outside its hit area.
// Visibility plays no part here.
void GUIComponent::UpdateHover(int32_t x, int32_t y)
{
    m_mouseInside = HitTest(x, y);
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->UpdateHover(x, y);
}

// After this, releasing the button still fires kLeftReleased but no kClick.
void GUIComponent::ClearPressState()
{
    m_pressedInside = false;
    m_dragStarted = false;
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->ClearPressState();
}

// Keeps m_pressedInside, so a press that is still going on can fire kDragStart again.
void GUIComponent::ClearDragFlags()
{
    m_dragStarted = false;
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->ClearDragFlags();
}

void GUIComponent::ResetHotkeyArm()
{
    m_hotkeyArmed = false;
    for (const IntrusivePtr<GUIComponent>& child : m_children)
        child->ResetHotkeyArm();
}

void GUIComponent::UpdateInput()
{
    if (!m_screen)
        return;
    IntrusivePtr<GUIComponent> self(this);
    // Iterates over a copy, because handlers may add or remove children.
    for (const IntrusivePtr<GUIComponent>& child : List(m_children))
        child->UpdateInput();
    // Input waits while the node's animation runs; the children have had theirs already.
    if (m_animating) {
        if (m_node && m_node->HasPendingKeyframes())
            return;
        m_animating = false;
    }
    const GUIScreen::FrameInput& input = m_screen->GetInput();
    int64_t now = CoreNow();
    if (m_mouseInside) {
        UpdateMouseInside(input.x, input.y, now);
    } else {
        // Forgetting the buttons means a release outside fires nothing. m_pressedInside stays, so
        // returning with the button held and releasing near the press point still clicks.
        m_leftWasDown = false;
        m_rightWasDown = false;
        if (m_hovered) {
            FireEvent(kMouseOut, input.x, input.y);
            // FireEvent leaves the flag set for a hidden component, which would otherwise fire
            // kMouseOut again every frame.
            m_hovered = false;
        }
    }
    UpdateHotkey(input.x, input.y);
}

void GUIComponent::UpdateMouseInside(int32_t x, int32_t y, int64_t now)
{
    const GUIScreen::FrameInput& input = m_screen->GetInput();
    bool ve = IsVisible() && IsEnabled();
    bool unguarded = now > ClickBlockedUntil && ApplicationActive();
    // FireEvent sets m_hovered only if the component can react, so this repeats each frame until
    // then. A component enabled under a resting mouse thus gets its hover look without any
    // movement.
    if (!m_hovered)
        FireEvent(kMouseIn, x, y);
    if (input.wheel != 0)
        FireEvent(input.wheel > 0 ? kWheelForward : kWheelBackward, x, y);
    if (!input.rightDown && m_rightWasDown)
        FireEvent(kRightClick, x, y);
    if (!input.leftDown && m_leftWasDown) {
        FireEvent(kLeftReleased, x, y);
        m_holdBase = 0;
        if (m_pressedInside) {
            if (unguarded && Within(x, m_pressX, kClickSlack) && Within(y, m_pressY, kClickSlack))
                FireEvent(kClick, x, y);
            else
                m_pressedInside = m_dragStarted = false;
        }
        // Compares two releases, which must be at most one pixel apart on either axis and less
        // than 350 ms apart. The second one fires kClick first if it qualifies. Zeroing the
        // release time afterwards keeps a third quick release from counting as another double
        // click.
        bool doubleClick = std::abs(x - m_releaseX) < kDoubleClickSlack
            && std::abs(y - m_releaseY) < kDoubleClickSlack && now - m_releaseTime < kDoubleClickMs;
        if (doubleClick)
            FireEvent(kDoubleClick, x, y);
        m_releaseX = ve ? x : kReleaseOutside;
        m_releaseY = ve ? y : kReleaseOutside;
        m_releaseTime = doubleClick ? 0 : now;
    }
    if (ve && unguarded && input.leftDown) {
        // Requires the button to have been up in the previous frame, so dragging in with it held
        // is not a press.
        if (!input.prevLeft && !m_leftWasDown) {
            FireEvent(kLeftPressed, x, y);
            m_pressedInside = true;
            m_dragStarted = false;
            m_pressX = x;
            m_pressY = y;
            m_holdBase = now;
            m_holdInterval = kFirstHoldMs;
        } else if (m_leftWasDown && m_holdBase != 0 && m_holdBase + m_holdInterval < now) {
            // The first repeat comes after 600 ms, the next after 200, then 190, 180 and so on
            // down to 20.
            m_holdInterval = m_holdInterval == kFirstHoldMs ? kSecondHoldMs : m_holdInterval - kHoldStepMs;
            m_holdInterval = std::max(m_holdInterval, kShortestHoldMs);
            FireEvent(kHoldRepeat, x, y);
            m_holdBase = now;
        }
    }
    if (x != input.prevX || y != input.prevY)
        FireEvent(kMouseMove, x, y);
    // Moving 3 pixels on either axis starts a drag, while a release at 3 pixels still counts as a
    // click, so one press can produce both.
    if (m_pressedInside && !m_dragStarted && (!Within(x, m_pressX, kDragSlack) || !Within(y, m_pressY, kDragSlack))) {
        m_dragStarted = true;
        FireEvent(kDragStart, x, y);
    }
    // Stored last, because the tests above compare against the previous frame's buttons.
    m_leftWasDown = input.leftDown;
    m_rightWasDown = input.rightDown;
}

void GUIComponent::UpdateHotkey(int32_t x, int32_t y)
{
    const GUIScreen::FrameInput& input = m_screen->GetInput();
    if (m_hotkey == 0 || input.modifier != 0)
        return;
    // A key already held when the component starts listening must not click it. Some frame without
    // that key arms the hotkey first; afterwards only a change from no key to the hotkey clicks.
    if (!m_hotkeyArmed) {
        if (input.key != m_hotkey)
            m_hotkeyArmed = true;
        return;
    }
    if (input.prevKey == 0 && input.key == m_hotkey)
        FireEvent(kClick, x, y);
}

bool GUIComponent::IsAlive() const
{
    return m_node && m_node->IsAlive();
}

bool GUIComponent::HasAncestor(const GUIComponent* component) const
{
    for (const GUIComponent* c = m_parent; c; c = c->m_parent) {
        if (c == component)
            return true;
    }
    return false;
}

// Depth first: a match deep inside an earlier child wins over a direct child that comes later in
// the list.
IntrusivePtr<GUIComponent> GUIComponent::FindChild(const std::string& childName, bool recursive) const
{
    for (const IntrusivePtr<GUIComponent>& child : m_children) {
        if (child->name == childName)
            return child;
        if (!recursive)
            continue;
        if (IntrusivePtr<GUIComponent> found = child->FindChild(childName, true))
            return found;
    }
    return nullptr;
}

// Descendants are tried before the child itself, so the innermost match of the first matching
// branch is returned.
IntrusivePtr<GUIComponent> GUIComponent::FindChildAt(int32_t x, int32_t y, bool enabledOnly, bool visibleOnly) const
{
    for (const IntrusivePtr<GUIComponent>& child : m_children) {
        if (IntrusivePtr<GUIComponent> found = child->FindChildAt(x, y, enabledOnly, visibleOnly))
            return found;
        if (!child->HitTest(x, y))
            continue;
        if ((!enabledOnly || child->IsEnabled()) && (!visibleOnly || child->IsVisible()))
            return child;
    }
    return nullptr;
}

GUIComponent::List GUIComponent::FindAllAt(int32_t x, int32_t y) const
{
    List found;
    for (const IntrusivePtr<GUIComponent>& child : m_children) {
        if (child->HitTest(x, y))
            found.push_back(child);
        List below = child->FindAllAt(x, y);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// Removes only the list entry. The child's node stays attached until the child is destroyed or
// detaches it.
void GUIComponent::RemoveChild(const IntrusivePtr<GUIComponent>& child)
{
    std::erase(m_children, child);
}

void GUIComponent::FitHitAreaToNode(bool visibleOnly)
{
    if (!m_node)
        return;
    Vector2 low;
    Vector2 high;
    m_node->GetBounds(low, high, true, visibleOnly);
    // Pulls the bounds in by one unit on every side: -50 to 50 becomes -49 to 49, a width of 98
    // centred on 0. Bounds of two units or less leave nothing to hit.
    low += Vector2(1, 1);
    high += Vector2(-1, -1);
    m_width = static_cast<int32_t>(high.x - low.x);
    m_height = static_cast<int32_t>(high.y - low.y);
    m_centerX = static_cast<int32_t>(std::lround((low.x + high.x) / 2));
    m_centerY = static_cast<int32_t>(std::lround((low.y + high.y) / 2));
}

void GUIComponent::SetPosition(float x, float y, float z)
{
    SetPositionVec(Vector3(x, y, z));
}

void GUIComponent::SetPositionVec(const Vector3& position)
{
    // Without a node the position is dropped, not kept for later.
    if (m_node)
        m_node->SetPositionVec(position, true);
}

Vector3 GUIComponent::GetPosition() const
{
    return m_node ? m_node->GetPosition() : Vector3();
}

Vector3 GUIComponent::GetWorldPosition() const
{
    return m_node ? m_node->GetWorldPosition() : Vector3();
}

void GUIComponent::SetCursor(int32_t cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    MarkScreenCursor();
}

// With m_autoHitArea set, the next caption or recipe change overwrites these values through
// FitHitAreaToNode.
void GUIComponent::SetCenter(int32_t x, int32_t y)
{
    m_centerX = x;
    m_centerY = y;
}
