#include "tools/LayoutFindings.h"

#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGrid.h"
#include "gui/GUIList.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollArea.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextRun.h"
#include "media/GameMouse.h"
#include "media/SceneGraph.h"
#include "media/VisualNode.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Pixels by which a drawn box may pass another or its component's edge: a glyph cell's bearings, a shadow.
constexpr float kSlack = 2.0f;
// A node fainter than this is not seen.
constexpr uint8_t kFaintAlpha = 16;
// Paint at least this opaque hides what a text laid over it would need to read.
constexpr uint32_t kOpaqueAlpha = 128;

struct Box {
    float left { 0 };
    float top { 0 };
    float right { 0 };
    float bottom { 0 };

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    Box Intersect(const Box& other) const
    {
        return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
    }

    Box Union(const Box& other) const
    {
        return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom) };
    }
};

// The frame's box, centred on the origin as the GUI's coordinates are.
Box ScreenBox()
{
    return { -ScreenWidth / 2, -ScreenHeight / 2, ScreenWidth / 2, ScreenHeight / 2 };
}

// The union of the boxes given so far; none before the first.
void Grow(std::optional<Box>& into, const Box& box)
{
    into = into ? into->Union(box) : box;
}

// The part of the quad that its texture paints (at the alpha given or more), in the quad's pixels from its top left
// corner: an icon's picture without the clear margin around it. The whole quad for a texture that cannot be read.
Box InkOf(const VisualNode& node, uint8_t seenAlpha = kFaintAlpha)
{
    const SpriteGeometry& g = node.GetGeometry();
    const Box whole { 0, 0, g.width, g.height };
    const HTEXTURE handle = node.GetTexture() ? node.GetTexture()->GetHandle() : 0;
    HGE* engine = SceneGraph::Instance()->GetEngine();
    if (!handle || !engine)
        return whole;
    const auto left = static_cast<int32_t>(g.textureX);
    const auto top = static_cast<int32_t>(g.textureY);
    const int32_t width = std::min(static_cast<int32_t>(g.width), engine->Texture_GetWidth(handle) - left);
    const int32_t height = std::min(static_cast<int32_t>(g.height), engine->Texture_GetHeight(handle) - top);
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return whole;
    const uint32_t* pixels = engine->Texture_Lock(handle, true, left, top, width, height);
    if (!pixels)
        return whole;
    const auto pitch = static_cast<size_t>(engine->Texture_GetWidth(handle));
    std::optional<Box> ink;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            if ((row[x] >> 24) < seenAlpha)
                continue;
            const auto fx = static_cast<float>(x);
            const auto fy = static_cast<float>(y);
            Grow(ink, { fx, fy, fx + 1, fy + 1 });
        }
    }
    engine->Texture_Unlock(handle);
    return ink.value_or(Box {});
}

// Where the node's quad (or the part of it given in the quad's pixels) is laid out on the screen, before its
// ancestors clip it; none when it is hidden, dead, not in the scene graph or too faint.
std::optional<Box> LaidOutBox(const VisualNode& node, const std::optional<Box>& part = std::nullopt)
{
    if (!node.IsVisible() || !node.IsAlive() || !node.GetRegistration() || node.HasTinyGeometry())
        return std::nullopt;
    uint8_t alpha = 0;
    for (int corner = 0; corner < 4; ++corner)
        alpha = std::max(alpha, node.GetEffectiveAlpha(corner));
    if (alpha < kFaintAlpha)
        return std::nullopt;
    const SpriteGeometry& g = node.GetGeometry();
    const float sx = node.GetWorldScale().x * node.GetSizeScale().x;
    const float sy = node.GetWorldScale().y * node.GetSizeScale().y;
    const float c = std::cos(node.GetWorldRotation());
    const float s = std::sin(node.GetWorldRotation());
    const Vector3& at = node.GetWorldPosition();
    const Box quad = part.value_or(Box { 0, 0, g.width, g.height });
    if (quad.IsEmpty())
        return std::nullopt;
    std::optional<Box> laid;
    for (const auto& [u, v] :
        { std::pair { quad.left, quad.top }, { quad.right, quad.top }, { quad.right, quad.bottom },
            { quad.left, quad.bottom } }) {
        const float x = (u - g.anchorX) * sx;
        const float y = (v - g.anchorY) * sy;
        const float cornerX = at.x + x * c - y * s;
        const float cornerY = at.y + x * s + y * c;
        Grow(laid, { cornerX, cornerY, cornerX, cornerY });
    }
    return laid;
}

// The part of the screen that the node's ancestors let it draw on; none when they clip it away wholly.
std::optional<Box> ClipBox(const VisualNode& node)
{
    const VisualNode::ClipRect clip = node.GetClipRect();
    if (clip.empty)
        return std::nullopt;
    Box box = ScreenBox();
    if (clip.Width() > 0 && clip.Height() > 0) {
        const Vector3& at = node.GetWorldPosition();
        box = box.Intersect({ at.x + static_cast<float>(clip.left), at.y + static_cast<float>(clip.top),
            at.x + static_cast<float>(clip.right), at.y + static_cast<float>(clip.bottom) });
    }
    if (box.IsEmpty())
        return std::nullopt;
    return box;
}

// Where the node's quad (or the part of it) is drawn on the screen, clipped by its ancestors and the screen; none
// when it is not laid out or clipped away.
std::optional<Box> DrawnBox(const VisualNode& node, const std::optional<Box>& part = std::nullopt)
{
    const std::optional<Box> laid = LaidOutBox(node, part);
    if (!laid)
        return std::nullopt;
    const std::optional<Box> clip = ClipBox(node);
    if (!clip)
        return std::nullopt;
    const Box box = laid->Intersect(*clip);
    if (box.IsEmpty())
        return std::nullopt;
    return box;
}

// The glyphs of the language's fonts: a glyph node is a quad of a font's texture, its character told by where in
// the texture it lies.
class GlyphTable {
public:
    GlyphTable()
    {
        for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
            IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(slot);
            if (!font || !font->GetTexture())
                continue;
            std::map<std::pair<int32_t, int32_t>, char>& codes = m_codes[font->GetTexture().Get()];
            // From the blank on, so that the characters a font lacks, drawn as its blank, read as blanks.
            for (int32_t step = 0; step < Font::kGlyphCount; ++step) {
                const int32_t code = (Font::kFallbackCode + step) % Font::kGlyphCount;
                const Font::Character& glyph = font->GetCharacter(code);
                codes.emplace(Place(glyph.x, glyph.y), static_cast<char>(code));
            }
        }
    }

    // The character that the node draws; none when it is no glyph.
    std::optional<char> CharacterOf(const VisualNode& node) const
    {
        auto font = m_codes.find(node.GetTexture().Get());
        if (font == m_codes.end())
            return std::nullopt;
        const SpriteGeometry& g = node.GetGeometry();
        auto code = font->second.find(Place(g.textureX, g.textureY));
        return code == font->second.end() ? '?' : code->second;
    }

private:
    static std::pair<int32_t, int32_t> Place(float x, float y)
    {
        return { static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)) };
    }

    std::unordered_map<const TextureData*, std::map<std::pair<int32_t, int32_t>, char>> m_codes;
};

// A run of glyphs laid out under one node, and the component that draws it.
struct Text {
    std::string component;
    std::string characters;
    std::optional<Box> box;
    const GUIComponent* owner { nullptr };
};

std::string Pixels(float value)
{
    return std::to_string(static_cast<int32_t>(std::lround(value)));
}

// The box of the component's width and height about its hit area's centre, as the GUI hit-tests it, before its
// ancestors clip it.
Box HitBox(const GUIComponent& component)
{
    const Vector3 at = component.GetWorldPosition();
    const auto x = at.x + static_cast<float>(component.GetCenterX());
    const auto y = at.y + static_cast<float>(component.GetCenterY());
    const auto halfWidth = static_cast<float>(component.GetWidth() / 2);
    const auto halfHeight = static_cast<float>(component.GetHeight() / 2);
    return { x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight };
}

// Where the component takes the click: its hit box, clipped as the GUI clips it and by the screen; none where no
// point of it is hit.
std::optional<Box> HitArea(const GUIComponent& component)
{
    if (component.GetWidth() <= 0 || component.GetHeight() <= 0)
        return std::nullopt;
    Box area = HitBox(component).Intersect(ScreenBox());
    if (const IntrusivePtr<SceneNode> node = component.GetNode()) {
        const std::optional<Box> clip = ClipBox(*node);
        if (!clip)
            return std::nullopt;
        area = area.Intersect(*clip);
    }
    if (area.IsEmpty())
        return std::nullopt;
    return area;
}

// The component's box as laid out: its look where it draws one, else the box of its width and height; none for a
// component of neither.
std::optional<Box> ComponentBox(const GUIComponent& component)
{
    if (const IntrusivePtr<SceneNode> node = component.GetNode()) {
        if (const std::optional<Box> look = LaidOutBox(*node))
            return look;
    }
    if (component.GetWidth() > 0 && component.GetHeight() > 0)
        return HitBox(component);
    return std::nullopt;
}

// The events by which a component takes a click: pressed, released, clicked, held, dragged.
constexpr std::array kClickEvents = { GUIComponent::kClick, GUIComponent::kRightClick, GUIComponent::kDoubleClick,
    GUIComponent::kLeftPressed, GUIComponent::kLeftReleased, GUIComponent::kHoldRepeat, GUIComponent::kDragStart };

// A shown, enabled component that answers a click: by a handler or a look of a click event, by a button's look
// under the mouse (the GUI sounds its click), or as an edit box to type in. A grid's cells and a list's lines stand
// for their items, an empty one for an empty slot, and a scroll area takes the wheel and the drag for what lies in
// it, so theirs do not count.
bool TakesClick(const GUIComponent& component)
{
    if (!component.IsVisible() || !component.IsEnabled())
        return false;
    if (const GUIBaseObject* widget = component.GetUserObject()) {
        switch (widget->GetType()) {
        case GUIEditBox::kType:
            return widget->GetComponent().Get() == &component
                && static_cast<const GUIEditBox*>(widget)->GetMode() == GUIEditBox::kModeEditable;
        case GUIGrid::kType:
        case GUIList::kType:
        case GUIScrollArea::kType:
            return false;
        default:
            break;
        }
    }
    IntrusivePtr<EventData> recipe;
    for (const int32_t event : kClickEvents) {
        if (component.HasHandler(event) || component.FindEvent(EventName(event), recipe))
            return true;
    }
    return component.GetType() == GUIComponent::kTypeButton
        && component.FindEvent(EventName(GUIComponent::kMouseIn), recipe);
}

// A list, a grid or a scroll area that encloses a component: the box it shows its content in, the ways in which it
// can still be scrolled, and whether it keeps the component out of sight, as a grid keeps the components of its
// selected row while no row is selected.
struct ScrollView {
    Box view;
    bool up { false };
    bool down { false };
    bool left { false };
    bool right { false };
    bool waiting { false };
};

// The innermost list, grid or scroll area about the component; none outside them.
std::optional<ScrollView> EnclosingScrollView(const GUIComponent& component)
{
    std::vector<const GUIComponent*> inside;
    for (const GUIComponent* c = &component; c; c = c->GetParent()) {
        inside.push_back(c);
        const GUIBaseObject* widget = c->GetUserObject();
        const IntrusivePtr<GUIComponent> root = widget ? widget->GetComponent() : nullptr;
        if (!root)
            continue;
        const Vector3 at = root->GetWorldPosition();
        const auto around = [&at](float width, float height) {
            return Box { at.x - width / 2, at.y - height / 2, at.x + width / 2, at.y + height / 2 };
        };
        switch (widget->GetType()) {
        case GUIList::kType: {
            const auto* list = static_cast<const GUIList*>(widget);
            const auto end = static_cast<int32_t>(list->GetContentHeight() - list->GetHeight());
            return ScrollView { around(list->GetWidth(), list->GetHeight()), list->GetScrollPos() > 0,
                list->GetScrollPos() < end };
        }
        case GUIGrid::kType: {
            const auto* grid = static_cast<const GUIGrid*>(widget);
            const auto end = static_cast<int32_t>(grid->ContentHeight(0, INT32_MAX) - grid->GetHeight());
            const bool extra = std::ranges::any_of(grid->GetExtraComponents(),
                [&inside](const IntrusivePtr<GUIComponent>& e) { return std::ranges::count(inside, e.Get()) > 0; });
            return ScrollView { around(grid->GetWidth(), grid->GetHeight()), grid->GetScrollPos() > 0,
                grid->GetScrollPos() < end, false, false, extra && grid->GetSelected() < 0 };
        }
        case GUIScrollArea::kType: {
            const auto* area = static_cast<const GUIScrollArea*>(widget);
            const bool drags = area->IsDragToScroll();
            return ScrollView { around(static_cast<float>(area->GetViewWidth()),
                                    static_cast<float>(area->GetViewHeight())),
                area->GetScrollY() > 0, area->GetScrollY() < area->GetContentHeight() - area->GetViewHeight(),
                drags && area->GetScrollX() > 0,
                drags && area->GetScrollX() < area->GetContentWidth() - area->GetViewWidth() };
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

// The same text drawn again in the same place, as a grid's selector repeats its cell: seen as one.
bool IsCopy(const Text& a, const Text& b)
{
    return a.characters == b.characters && std::abs(a.box->left - b.box->left) <= kSlack
        && std::abs(a.box->top - b.box->top) <= kSlack && std::abs(a.box->right - b.box->right) <= kSlack
        && std::abs(a.box->bottom - b.box->bottom) <= kSlack;
}

// The rules over one screen's component tree.
class ScreenWalk {
public:
    ScreenWalk(const GUIScreen& screen, const GlyphTable& glyphs, std::vector<LayoutFinding>& findings)
        : m_glyphs(glyphs)
        , m_findings(findings)
    {
        const IntrusivePtr<GUIComponent> root = screen.GetRootComponent();
        if (!root)
            return;
        NoteNodes(*root);
        Walk(*root, screen.name + "/" + root->name);
        FindBlankHotSpots();
        FindOverlaps();
        FindTextsOverPictures();
    }

private:
    // What one component draws of its own, its child components' nodes left to them.
    struct Drawn {
        // The caption's glyph cells and icons as drawn, clipped, and as laid out before any clip; the ink of its
        // glyphs and icons as laid out.
        std::optional<Box> caption;
        std::optional<Box> captionLaidOut;
        std::optional<Box> captionInk;
        bool picture { false };
        bool text { false };
    };

    void NoteNodes(const GUIComponent& component)
    {
        if (component.GetNode())
            m_componentNodes.emplace(component.GetNode().Get(), &component);
        for (const IntrusivePtr<GUIComponent>& child : component.GetChildren())
            NoteNodes(*child);
    }

    // True when the component draws anything: its own look, or what lies on it. What lies on a component (a text,
    // a picture, a component under it) shows what it does; its own look alone does so only with a texture.
    bool Walk(const GUIComponent& component, const std::string& path)
    {
        if (!component.IsOwnVisible())
            return false;
        Drawn drawn;
        bool look = false;
        if (const IntrusivePtr<SceneNode> node = component.GetNode()) {
            const std::optional<Box> own = DrawnBox(*node);
            look = own.has_value();
            drawn.picture = look && node->GetTexture();
            if (drawn.picture)
                m_pictures.push_back(*own);
            if (own)
                NoteQuad(component, path, *node, *own);
            Collect(*node, component, path, false, drawn);
        }
        bool shows = drawn.picture || drawn.text || drawn.caption;
        const GUIComponent::List& children = component.GetChildren();
        for (size_t index = 0; index < children.size(); ++index) {
            const GUIComponent& child = *children[index];
            const std::string name = child.name.empty() ? "#" + std::to_string(index) : child.name;
            shows = Walk(child, path + "/" + name) || shows;
        }
        CheckClickable(component, path, shows, look);
        CheckCaptionWidth(component, path, drawn);
        CheckCaptionHeight(component, path, drawn);
        CheckCaptionCut(component, path, drawn);
        return shows || look;
    }

    // The node's subtree as far as it belongs to the component: glyph runs, pictures and the caption's box.
    void Collect(const SceneNode& node, const GUIComponent& component, const std::string& path, bool inCaption,
        Drawn& drawn)
    {
        const IntrusivePtr<HierarchyNode::Attachment> children = node.GetChildren();
        if (!children)
            return;
        for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
            const auto* visual = NodeCast<SceneNode>(child.Get());
            if (!visual)
                continue;
            auto owner = m_componentNodes.find(visual);
            if (owner != m_componentNodes.end() && owner->second != &component)
                continue;
            const bool caption = inCaption || visual == component.GetCaptionNode().Get();
            const std::optional<Box> laid = LaidOutBox(*visual);
            const std::optional<Box> box = laid ? DrawnBox(*visual) : std::nullopt;
            if (const std::optional<char> character = m_glyphs.CharacterOf(*visual)) {
                // A glyph's children are its shadows; a blank's cell is drawn empty.
                if (laid && caption && *character != ' ') {
                    Grow(drawn.captionLaidOut, *laid);
                    if (const std::optional<Box> ink = LaidOutBox(*visual, InkOf(*visual)))
                        Grow(drawn.captionInk, *ink);
                }
                if (box)
                    AddGlyph(node, *visual, component, path, *character, *box, caption, drawn);
                continue;
            }
            // A caption's icon counts by its picture, not the clear margin of its quad.
            if (laid && caption) {
                const std::optional<Box> ink = visual->GetTexture() ? InkOf(*visual) : std::optional<Box> {};
                if (const std::optional<Box> laidInk = LaidOutBox(*visual, ink)) {
                    Grow(drawn.captionLaidOut, *laidInk);
                    Grow(drawn.captionInk, *laidInk);
                }
                if (const std::optional<Box> drawnInk = box ? DrawnBox(*visual, ink) : std::nullopt)
                    Grow(drawn.caption, *drawnInk);
            }
            // Under the component's own look, a textured quad or a plain one is a picture.
            if (box)
                drawn.picture = true;
            if (box && visual->GetTexture())
                m_pictures.push_back(*box);
            if (box)
                NoteQuad(component, path, *visual, *box);
            Collect(*visual, component, path, caption, drawn);
        }
    }

    void AddGlyph(const SceneNode& run, const VisualNode& glyph, const GUIComponent& component, const std::string& path,
        char character, const Box& box, bool caption, Drawn& drawn)
    {
        auto [found, added] = m_runs.emplace(&run, m_texts.size());
        if (added)
            m_texts.push_back({ path, {}, std::nullopt, &component });
        Text& text = m_texts[found->second];
        text.characters += character;
        // A blank's cell is drawn empty.
        if (character == ' ')
            return;
        Grow(text.box, box);
        m_glyphBoxes.push_back({ box, found->second, &glyph });
        drawn.text = true;
        if (caption)
            Grow(drawn.caption, box);
    }

    // A shown component that takes a click shows what it does: by a caption, a picture or what lies on it; an edit
    // box by its look, an empty field as its players know it.
    void CheckClickable(const GUIComponent& component, const std::string& path, bool shows, bool look)
    {
        const IntrusivePtr<SceneNode> node = component.GetNode();
        if (shows || !node || !node->IsVisible() || !node->IsAlive() || !node->GetRegistration()
            || !TakesClick(component))
            return;
        const GUIBaseObject* widget = component.GetUserObject();
        if (look && widget && widget->GetType() == GUIEditBox::kType)
            return;
        const std::optional<Box> area = HitArea(component);
        if (!area)
            return;
        // What other components of its screen draw on it shows too, once the walk has seen them all.
        m_hotSpots.push_back(
            { path, Pixels(area->Width()) + " x " + Pixels(area->Height()) + " px" + (look ? "" : ", clear"), *area,
                !look });
    }

    // A component that takes a click with nothing of its own on it, and no text or picture of its screen drawn
    // within it; a clear one with no picture of its screen under at least a quarter of it either.
    void FindBlankHotSpots()
    {
        const auto within = [](const Box& inner, const Box& outer) {
            return inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack
                && inner.right <= outer.right + kSlack && inner.bottom <= outer.bottom + kSlack;
        };
        for (const HotSpot& spot : m_hotSpots) {
            const float quarter = spot.area.Width() * spot.area.Height() / 4;
            const bool pictured = std::ranges::any_of(m_pictures, [&spot, quarter, &within](const Box& picture) {
                const Box shared = picture.Intersect(spot.area);
                return within(picture, spot.area)
                    || (spot.clear && !shared.IsEmpty() && shared.Width() * shared.Height() >= quarter);
            });
            const bool lettered = std::ranges::any_of(
                m_glyphBoxes, [&spot, &within](const GlyphBox& glyph) { return within(glyph.box, spot.area); });
            if (!pictured && !lettered)
                m_findings.push_back({ kBlankClickableRule, spot.path, spot.size });
        }
    }

    // A caption laid out over its component fits its width, wherever a clip cuts the two.
    void CheckCaptionWidth(const GUIComponent& component, const std::string& path, const Drawn& drawn)
    {
        const std::optional<Box> own = ComponentBox(component);
        if (!drawn.captionLaidOut || !own || drawn.captionLaidOut->Width() <= own->Width() + kSlack)
            return;
        m_findings.push_back({ kWideCaptionRule, path,
            "\"" + component.GetCaption() + "\" is drawn " + Pixels(drawn.captionLaidOut->Width()) + " px wide in "
                + Pixels(own->Width()) + " px" });
    }

    // The ink of a caption, its icons' pictures with it, fits its component's height.
    void CheckCaptionHeight(const GUIComponent& component, const std::string& path, const Drawn& drawn)
    {
        const std::optional<Box> own = ComponentBox(component);
        if (!drawn.captionInk || !own || drawn.captionInk->Height() <= own->Height() + kSlack)
            return;
        m_findings.push_back({ kTallCaptionRule, path,
            "\"" + component.GetCaption() + "\" is drawn " + Pixels(drawn.captionInk->Height()) + " px tall in "
                + Pixels(own->Height()) + " px" });
    }

    // A caption is drawn whole on its component. Its component's own box or look encloses it: a caption laid out
    // wholly outside it is cut off from it. The components that clip it let it show whole, but for the edge of a
    // list, grid or scroll area that can still be scrolled the way the caption goes on: a row scrolled half out of
    // view, or the row that a view shows half at its end, as a player sees them while there is more to scroll to.
    // A caption clipped away wholly is cut off too, unless it lies beyond such an edge.
    void CheckCaptionCut(const GUIComponent& component, const std::string& path, const Drawn& drawn)
    {
        const IntrusivePtr<SceneNode> node = component.GetCaptionNode();
        if (!drawn.captionLaidOut || !node)
            return;
        const Box& laid = *drawn.captionLaidOut;
        const std::string size = Pixels(laid.Width()) + " x " + Pixels(laid.Height()) + " px";
        if (const std::optional<Box> own = ComponentBox(component); own && laid.Intersect(*own).IsEmpty()) {
            m_findings.push_back({ kCutCaptionRule, path,
                "\"" + component.GetCaption() + "\", " + size + ", lies wholly outside its " + Pixels(own->Width())
                    + " x " + Pixels(own->Height()) + " px" });
            return;
        }
        const std::optional<Box> clip = ClipBox(*node);
        const std::optional<ScrollView> scroll = EnclosingScrollView(component);
        if (scroll && scroll->waiting)
            return;
        // Where the caption goes on past what shows it: the clip's edges, or when nothing of it is drawn, the
        // view's edges.
        const std::optional<Box> edges = clip && !laid.Intersect(*clip).IsEmpty()
            ? clip
            : (scroll ? std::optional<Box>(scroll->view) : std::nullopt);
        const struct {
            const char* name;
            bool past;
            bool pastView;
            bool scrolls;
        } sides[] = {
            { "left", edges && laid.left < edges->left - kSlack, scroll && laid.left < scroll->view.left - kSlack,
                scroll && scroll->left },
            { "top", edges && laid.top < edges->top - kSlack, scroll && laid.top < scroll->view.top - kSlack,
                scroll && scroll->up },
            { "right", edges && laid.right > edges->right + kSlack, scroll && laid.right > scroll->view.right + kSlack,
                scroll && scroll->right },
            { "bottom", edges && laid.bottom > edges->bottom + kSlack,
                scroll && laid.bottom > scroll->view.bottom + kSlack, scroll && scroll->down },
        };
        std::string cut;
        bool past = false;
        for (const auto& side : sides) {
            past = past || side.past;
            if (side.past && !(side.pastView && side.scrolls))
                cut += std::string(cut.empty() ? "" : " and ") + side.name;
        }
        const bool shown = drawn.caption.has_value();
        if (shown && cut.empty())
            return;
        if (!shown && past && cut.empty())
            return;
        m_findings.push_back({ kCutCaptionRule, path,
            "\"" + component.GetCaption() + "\", " + size
                + (shown ? ", is cut on the " + cut : ", is clipped away wholly") });
    }

    // Glyph against glyph, so that a text laid into the gaps of another (a link in a chat line, a column after a
    // tab) is not taken for one over it: swept from the left, each pair of texts named once.
    void FindOverlaps()
    {
        std::sort(m_glyphBoxes.begin(), m_glyphBoxes.end(),
            [](const GlyphBox& a, const GlyphBox& b) { return a.box.left < b.box.left; });
        std::map<std::pair<size_t, size_t>, Box> shared;
        for (size_t first = 0; first < m_glyphBoxes.size(); ++first) {
            const GlyphBox& a = m_glyphBoxes[first];
            for (size_t second = first + 1;
                 second < m_glyphBoxes.size() && m_glyphBoxes[second].box.left < a.box.right - kSlack; ++second) {
                const GlyphBox& b = m_glyphBoxes[second];
                const Box both = a.box.Intersect(b.box);
                if (a.text == b.text || both.Width() <= kSlack || both.Height() <= kSlack)
                    continue;
                const std::pair<size_t, size_t> pair = std::minmax(a.text, b.text);
                auto [found, added] = shared.emplace(pair, both);
                if (!added)
                    found->second = found->second.Union(both);
            }
        }
        for (const auto& [pair, box] : shared) {
            const Text& a = m_texts[pair.first];
            const Text& b = m_texts[pair.second];
            if (IsCopy(a, b))
                continue;
            m_findings.push_back({ kOverlappingTextsRule, a.component,
                "\"" + a.characters + "\" and \"" + b.characters + "\" of " + b.component + " share "
                    + Pixels(box.Width()) + " x " + Pixels(box.Height()) + " px" });
        }
    }

    void NoteQuad(const GUIComponent& owner, const std::string& path, const VisualNode& node, const Box& box)
    {
        m_quads.push_back({ &owner, path, &node, box, node.GetTexture() != nullptr });
    }

    // A text drawn over the opaque paint of a picture that another component draws, or under it: not a picture of
    // its own, nor of one of the components it lies on, and not one that holds the whole text, as a panel's art holds
    // the labels laid on it. A shade (a figure's ground shadow) lets the text read through, and a text that an opaque
    // plain quad drawn over it hides, as a panel opened over it does, is not seen at all.
    void FindTextsOverPictures()
    {
        const auto isOrUnder = [](const GUIComponent* component, const GUIComponent* above) {
            for (const GUIComponent* c = component; c; c = c->GetParent()) {
                if (c == above)
                    return true;
            }
            return false;
        };
        const auto within = [](const Box& inner, const Box& outer) {
            return inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack
                && inner.right <= outer.right + kSlack && inner.bottom <= outer.bottom + kSlack;
        };
        const auto hidden = [this, &within](const GlyphBox& glyph) {
            const DrawOrderKey key = glyph.node->MakeDrawOrderKey();
            return std::ranges::any_of(m_quads, [&](const Quad& cover) {
                return !cover.textured && within(glyph.box, cover.box) && key < cover.node->MakeDrawOrderKey()
                    && MostAlpha(*cover.node) >= kOpaqueAlpha;
            });
        };
        std::unordered_map<const VisualNode*, std::optional<Box>> paints;
        std::map<std::pair<size_t, size_t>, Box> shared;
        for (const GlyphBox& glyph : m_glyphBoxes) {
            const Text& text = m_texts[glyph.text];
            std::optional<bool> seen;
            for (size_t index = 0; index < m_quads.size(); ++index) {
                const Quad& picture = m_quads[index];
                if (!picture.textured || !text.box || glyph.box.Intersect(picture.box).IsEmpty()
                    || within(*text.box, picture.box) || isOrUnder(text.owner, picture.owner))
                    continue;
                auto [paint, added] = paints.emplace(picture.node, std::nullopt);
                if (added)
                    paint->second = OpaquePaint(*picture.node);
                if (!paint->second)
                    continue;
                const Box both = glyph.box.Intersect(*paint->second);
                if (both.Width() <= kSlack || both.Height() <= kSlack)
                    continue;
                if (!seen)
                    seen = !hidden(glyph);
                if (!*seen)
                    break;
                auto [found, first] = shared.emplace(std::pair { glyph.text, index }, both);
                if (!first)
                    found->second = found->second.Union(both);
            }
        }
        for (const auto& [pair, box] : shared) {
            const Text& text = m_texts[pair.first];
            m_findings.push_back({ kTextOverPictureRule, text.component,
                "\"" + text.characters + "\" and a picture of " + m_quads[pair.second].path + " share "
                    + Pixels(box.Width()) + " x " + Pixels(box.Height()) + " px" });
        }
    }

    static uint8_t MostAlpha(const VisualNode& node)
    {
        uint8_t alpha = 0;
        for (int corner = 0; corner < 4; ++corner)
            alpha = std::max(alpha, node.GetEffectiveAlpha(corner));
        return alpha;
    }

    // Where the node's picture is drawn at least half opaque, the node's own alpha with it; none where it is not.
    static std::optional<Box> OpaquePaint(const VisualNode& node)
    {
        const uint32_t alpha = MostAlpha(node);
        if (alpha < kOpaqueAlpha)
            return std::nullopt;
        const auto seen = static_cast<uint8_t>((kOpaqueAlpha * 255 + alpha - 1) / alpha);
        return DrawnBox(node, InkOf(node, seen));
    }

    const GlyphTable& m_glyphs;
    std::vector<LayoutFinding>& m_findings;
    std::unordered_map<const HierarchyNode*, const GUIComponent*> m_componentNodes;
    std::unordered_map<const HierarchyNode*, size_t> m_runs;
    std::vector<Text> m_texts;
    struct GlyphBox {
        Box box;
        size_t text;
        const VisualNode* node { nullptr };
    };
    std::vector<GlyphBox> m_glyphBoxes;
    // A component that takes a click without showing anything of its own, and whether its look is clear.
    struct HotSpot {
        std::string path;
        std::string size;
        Box area;
        bool clear { false };
    };
    std::vector<HotSpot> m_hotSpots;
    // The textured quads drawn on the screen.
    std::vector<Box> m_pictures;
    // Every quad drawn on the screen, textured or plain, with the node and the component that draw it.
    struct Quad {
        const GUIComponent* owner;
        std::string path;
        const VisualNode* node;
        Box box;
        bool textured { false };
    };
    std::vector<Quad> m_quads;
};

// The hints of the frame: each drawn box of the hint's picture, where it comes in the drawing order and whose it is.
struct ShownHint {
    const HierarchyNode* root { nullptr };
    size_t order { 0 };
    Box box;
    std::string owner;
    // What lies under a box that is not opaque shows through it, as if drawn over it.
    bool seeThrough { false };
};

// Every component's node of the screens on the stack, with the component's path.
std::unordered_map<const HierarchyNode*, std::string> ComponentNodePaths()
{
    std::unordered_map<const HierarchyNode*, std::string> paths;
    std::function<void(const GUIComponent&, const std::string&)> note = [&](const GUIComponent& component,
                                                                           const std::string& path) {
        if (component.GetNode())
            paths.emplace(component.GetNode().Get(), path);
        const GUIComponent::List& children = component.GetChildren();
        for (size_t index = 0; index < children.size(); ++index) {
            const std::string name = children[index]->name.empty() ? "#" + std::to_string(index) : children[index]->name;
            note(*children[index], path + "/" + name);
        }
    };
    for (const IntrusivePtr<Screen>& screen : ScreenManager::Instance()->GetScreens()) {
        if (!screen || !screen->IsGUIScreen())
            continue;
        if (const IntrusivePtr<GUIComponent> root = static_cast<const GUIScreen&>(*screen).GetRootComponent())
            note(*root, screen->name + "/" + root->name);
    }
    return paths;
}

// The path of the component whose node draws the node; empty for a node of no component.
std::string OwnerOf(const HierarchyNode* node, const std::unordered_map<const HierarchyNode*, std::string>& paths)
{
    for (; node; node = node->GetParent()) {
        auto found = paths.find(node);
        if (found != paths.end())
            return found->second;
    }
    return {};
}

bool IsWithin(const HierarchyNode* node, const HierarchyNode* ancestor)
{
    for (; node; node = node->GetParent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

std::string BoxText(const Box& box)
{
    return Pixels(box.Width()) + " x " + Pixels(box.Height()) + " px at (" + Pixels(box.left + ScreenWidth / 2) + ", "
        + Pixels(box.top + ScreenHeight / 2) + ")";
}

// A shown hint lies over everything on its screen, and one hint shows at a time.
void FindHintFaults(std::vector<LayoutFinding>& findings)
{
    const std::vector<IntrusivePtr<HierarchyNode>> order = SceneGraph::Instance()->GetRenderOrder();
    const std::unordered_map<const HierarchyNode*, std::string> paths = ComponentNodePaths();
    const IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse();
    const HierarchyNode* cursor = mouse ? mouse->GetRootNode().Get() : nullptr;
    std::vector<ShownHint> hints;
    for (size_t index = 0; index < order.size(); ++index) {
        const auto* visual = NodeCast<VisualNode>(order[index].Get());
        if (!visual || visual->GetTextureName() != kHintBoxPicture)
            continue;
        const std::optional<Box> box = DrawnBox(*visual);
        if (!box)
            continue;
        // The hint is the box with the text on it; a component drawn as a hint box is one by itself.
        const HierarchyNode* root = paths.contains(visual) || !visual->GetParent() ? visual : visual->GetParent();
        std::string owner = IsWithin(root, cursor) ? "cursor" : OwnerOf(root, paths);
        uint8_t alpha = 0;
        for (int corner = 0; corner < 4; ++corner)
            alpha = std::max(alpha, visual->GetEffectiveAlpha(corner));
        hints.push_back({ root, index, *box, owner.empty() ? "scene" : owner, alpha < 0xFF });
    }
    for (size_t second = 1; second < hints.size(); ++second) {
        findings.push_back({ kTwoHintsRule, hints[second].owner,
            "its hint, " + BoxText(hints[second].box) + ", and the hint of " + hints[0].owner + ", "
                + BoxText(hints[0].box) });
    }
    for (const ShownHint& hint : hints) {
        std::map<std::string, Box> covering;
        for (size_t index = hint.seeThrough ? 0 : hint.order + 1; index < order.size(); ++index) {
            HierarchyNode* node = order[index].Get();
            const auto* visual = NodeCast<VisualNode>(node);
            if (!visual || IsWithin(node, hint.root))
                continue;
            const std::string owner = OwnerOf(node, paths);
            const std::optional<Box> drawn = owner.empty() ? std::nullopt : DrawnBox(*visual);
            if (!drawn)
                continue;
            const Box shared = drawn->Intersect(hint.box);
            if (shared.Width() <= kSlack || shared.Height() <= kSlack)
                continue;
            auto [found, added] = covering.emplace(owner, shared);
            if (!added)
                found->second = found->second.Union(shared);
        }
        for (const auto& [owner, shared] : covering) {
            const char* how = hint.seeThrough ? "seen through the hint of " : "drawn over the hint of ";
            findings.push_back({ kCoveredHintRule, owner, how + hint.owner + " on " + BoxText(shared) });
        }
    }
}

}

std::vector<LayoutFinding> FindLayoutFaults()
{
    const GlyphTable glyphs;
    std::vector<LayoutFinding> findings;
    for (const IntrusivePtr<Screen>& screen : ScreenManager::Instance()->GetScreens()) {
        if (screen && screen->IsGUIScreen())
            ScreenWalk(static_cast<const GUIScreen&>(*screen), glyphs, findings);
    }
    FindHintFaults(findings);
    return findings;
}
