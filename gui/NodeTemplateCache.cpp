/*
 * Builds scene nodes from XML descriptions and from plain geometry such as lines and outlines.
 * CreateNode clones the template that GetTemplate loads; on a load, LoadFromFile parses the file
 * and CreateFromXml applies its child elements one by one through ApplyElement, then settles size
 * and placement in FinishNode. Elements can name further files or hold nested nodes, so these
 * methods call each other recursively. The members m_loading and m_depth span that recursion and
 * stop files that include themselves and nesting that goes too deep.
 */
#include "gui/NodeTemplateCache.h"

#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/TextHelpers.h"
#include "gui/GUIRepository.h"
#include "gui/PanelFrame.h"
#include "gui/TextMarkup.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"
#include "media/XmlDocumentCache.h"
#include "platform/HGE.h"

#include <algorithm>
#include <set>

namespace {

constexpr float kMinimumExtent = 0.0001f;
constexpr float kJointFactor = 5.0f;
// Values of hsize and vsize: 1 changes size, display size and anchor along the axis, 2 the display
// size alone. With another value the axis keeps its geometry.
constexpr int32_t kResizeAll = 1;
constexpr int32_t kResizeDisplay = 2;

// Both sides must reach the minimum, so a node without a usable area on either axis counts as
// having no geometry.
bool HasGeometry(const VisualNode& node)
{
    return node.GetGeometry().width >= kMinimumExtent && node.GetGeometry().height >= kMinimumExtent;
}

}

IntrusivePtr<MemoryFile> NodeTemplateCache::ReadResource(const std::string& path)
{
    return XmlDocumentCache::ReadResource(path);
}

IntrusivePtr<MemoryFile> NodeTemplateCache::LoadDataFile(const std::string& path)
{
    return XmlDocumentCache::LoadDataFile(path);
}

IntrusivePtr<XMLElement> NodeTemplateCache::LoadXml(const std::string& path, bool reload)
{
    return XmlDocumentCache::Instance()->LoadXml(path, reload);
}

IntrusivePtr<SceneNode> NodeTemplateCache::LoadFromFile(const std::string& path, const IntrusivePtr<SceneNode>& node)
{
    std::string resourcePath = MakeResourcePath(path);
    IntrusivePtr<MemoryFile> stream = ReadResource(path);
    if (!stream) {
        LogLine(LogLevelError) << "Unable to load file " << Quoted(resourcePath);
        return nullptr;
    }
    std::string name;
    IntrusivePtr<XMLElement> document = XmlDocumentCache::ParseDocument(stream, name);
    if (!document)
        return nullptr;
    if (name != "node") {
        LogLine(LogLevelError) << "Error loading file " << Quoted(path) << " - root item must be <node>";
        return nullptr;
    }
    // Compares resolved paths, so two spellings that resolve alike are recognised as one file.
    // GetTemplate stores a template only after its load has ended, so a file that includes itself
    // is not yet in the cache and arrives here again. Only the inner include fails; the outer file
    // goes on loading.
    if (std::find(m_loading.begin(), m_loading.end(), resourcePath) != m_loading.end()) {
        LogLine(LogLevelError) << "Error loading file " << Quoted(path) << " - the file includes itself";
        return nullptr;
    }
    m_loading.push_back(resourcePath);
    IntrusivePtr<SceneNode> result = CreateFromXml(*document, node, path);
    // Must match the push above, or the file would be refused as its own include at its next load.
    m_loading.pop_back();
    return result;
}

// Gives the shared template itself when templates are kept, so callers must clone it before
// changing anything, as CreateNode does. The key is the path as given, not the resolved one. A
// failed load is not remembered and is tried again at the next request.
IntrusivePtr<SceneNode> NodeTemplateCache::GetTemplate(const std::string& path)
{
    auto found = m_templates.find(path);
    if (found != m_templates.end())
        return found->second;
    IntrusivePtr<SceneNode> node = LoadFromFile(path, nullptr);
    if (!node) {
        LogLine(LogLevelError) << "Failed to load node from " << Quoted(MakeResourcePath(path)) << "!";
        return nullptr;
    }
    if (m_keepTemplates)
        m_templates[path] = node;
    return node;
}

IntrusivePtr<SceneNode> NodeTemplateCache::CreateNode(const std::string& path)
{
    IntrusivePtr<SceneNode> node = GetTemplate(path);
    if (!node)
        return nullptr;
    return DynamicPtrCast<SceneNode>(node->CloneTree(true));
}

IntrusivePtr<SceneNode> NodeTemplateCache::Spawn(const std::string& path, int64_t start)
{
    IntrusivePtr<SceneNode> node = CreateNode(path);
    // A node with a prototype is handed out without the time shift.
    if (!node || node->HasPrototype())
        return node;
    // Zero stands for the node's present time, so it cannot be used to ask for a start at time 0.
    if (start == 0)
        start = node->Now();
    node->ShiftTime(start, true);
    return node;
}

IntrusivePtr<SceneNode> NodeTemplateCache::CreateFromXml(
    const XMLElement& element, IntrusivePtr<SceneNode> node, const std::string& path)
{
    // Nested <node> elements within one file do not pass through m_loading, so their recursion
    // needs a limit of its own. The depth is a member and therefore adds up across included files
    // too.
    if (m_depth >= kMaxNodeDepth) {
        LogLine(LogLevelError) << "Error loading file " << Quoted(path) << " - nodes nested deeper than "
                               << kMaxNodeDepth;
        return nullptr;
    }
    // Opened before the first element is applied and placed after FinishNode, since a <dimension>
    // can still move the node there.
    HierarchyNode::DeferredPlacement deferred;
    BuildState state;
    state.node = node ? std::move(node) : MakeCounted<SceneNode>();
    // Nothing may return between this and the decrement, or the lost level would count against
    // later loads.
    ++m_depth;
    for (const auto& [name, child] : element.children)
        ApplyElement(state, name, *child, path);
    --m_depth;
    // Waits for the last element because the final size depends on texture, mesh and dimension
    // together, in whatever order they came.
    FinishNode(state);
    deferred.Place(state.node.Get());
    return state.node;
}

// Clones the repository's node, so callers may attach and change the result freely.
IntrusivePtr<SceneNode> NodeTemplateCache::FindNodeAlias(const std::string& name)
{
    IntrusivePtr<SceneNode> alias = GUIRepository::Instance()->FindNodeAlias(name);
    return alias ? DynamicPtrCast<SceneNode>(alias->CloneTree(true)) : nullptr;
}

// The "nodename" attribute comes first, and an unknown alias gives null without trying the rest.
// Otherwise an element without child elements holds a file path in its text, and one with them
// describes the node in place.
IntrusivePtr<SceneNode> NodeTemplateCache::MakeNode(const XMLElement& element, const std::string& path)
{
    std::string alias = element.GetAttribute("nodename");
    if (!alias.empty())
        return FindNodeAlias(alias);
    if (!HasChildElements(element))
        return CreateNode(element.text);
    return CreateFromXml(element, nullptr, path);
}

// Applies one element to the node under construction; a name not listed here is passed over
// silently. What cannot be decided until the other elements are known goes into the state for
// FinishNode.
void NodeTemplateCache::ApplyElement(
    BuildState& state, const std::string& name, const XMLElement& element, const std::string& path)
{
    SceneNode& node = *state.node;
    const std::string& text = element.text;
    if (name == "apply") {
        // The applied file is a complete build with its own state and FinishNode. If it has a
        // texture but no mesh, the node takes the texture's size at this point.
        LoadFromFile(text, state.node);
    } else if (name == "replace") {
        std::string alias = element.GetAttribute("nodename");
        IntrusivePtr<SceneNode> replacement = alias.empty() ? CreateNode(text) : FindNodeAlias(alias);
        if (!replacement)
            return;
        // What earlier elements set on the old node is lost, while later elements go to the
        // replacement. The reference taken at the top still means the old node, which this
        // assignment may destroy, so it must not be used afterwards.
        state.node = replacement;
        // Keeps a later <texture> from overwriting the replacement's own size with that of the
        // image.
        if (HasGeometry(*replacement))
            state.geometryGiven = true;
    } else if (name == "node") {
        if (IntrusivePtr<SceneNode> child = MakeNode(element, path))
            node.Attach(child);
    } else if (name == "frame") {
        CreateFrameFromXml(element, node);
    } else if (name == "panel") {
        if (IntrusivePtr<SceneNode> panel = CreatePanelFromXml(element))
            node.Attach(panel);
        else
            LogLine(LogLevelWarning) << "Invalid panel found";
    } else if (name == "timer") {
        if (text == "system")
            node.SetTimer(Application::Instance()->GetTimer(), true, true);
        else if (text == "game")
            node.SetTimer(Application::Instance()->GetGameTimer(), true, true);
    } else if (name == "lifetime") {
        node.SetExpiry(StringToInt(text));
    } else if (name == "position") {
        Vector3 v;
        ParsePosition(element, v);
        node.SetPositionVec(v, true);
    } else if (name == "rotation") {
        node.SetRotation(ParseFloat(text), true);
    } else if (name == "scale") {
        // Starts from 1 instead of 0, so a component that ParseVector leaves alone does not
        // flatten the node.
        Vector2 v(1, 1);
        ParseVector(element, v);
        node.SetScaleVec(v, true);
    } else if (name == "layer") {
        node.SetLayer(StringToInt(text), false);
    } else if (name == "visible") {
        node.SetVisible(ToBool(text), false, true);
    } else if (name == "vivid") {
        node.SetVivid(ToBool(text));
    } else if (name == "smooth") {
        node.SetSmooth(ToBool(text));
    } else if (name == "texture") {
        node.SetTextureFile(text);
        state.textureGiven = true;
    } else if (name == "material") {
        node.SetBlendMode(StringToInt(text), false);
    } else if (name == "roamtype") {
        node.SetRoamType(StringToInt(text));
    } else if (name == "roamvalue") {
        node.SetRoamValue(ParseFloat(text));
    } else if (name == "mesh") {
        // Edits a copy of the present geometry, so values that ParseMesh does not touch survive.
        SpriteGeometry g = node.GetGeometry();
        ParseMesh(element, g);
        node.SetGeometry(g);
        state.geometryGiven = true;
    } else if (name == "dimension") {
        // Only remembered here, so the last <dimension> wins. The pointer stays valid because the
        // XML tree outlives the call to CreateFromXml.
        state.dimension = &element;
    } else if (name == "animation") {
        SpriteAnimation a = node.GetAnimation();
        ParseAnimation(element, a);
        a.enabled = true;
        node.SetAnimation(a);
    } else if (name == "keyframe") {
        if (IntrusivePtr<Keyframe> keyframe = ParseKeyframe(element))
            node.AddKeyframe(keyframe);
        else
            LogLine(LogLevelError) << "Error loading file " << Quoted(path) << " - keyframe parameters are invalid";
    } else if (name == "velocity" || name == "acceleration") {
        Vector3 v;
        if (HasChildElements(element))
            ParsePosition(element, v);
        else
            v.x = ParseFloat(text);
        // A plain number has gone into x alone; child elements give the vector by components.
        if (name == "velocity")
            node.SetVelocity(v);
        else
            node.SetAcceleration(v);
    } else if (name == "rotatetodirection") {
        // An empty element switches the rotation on, just as a true value does.
        node.SetRotateToDirection(text.empty() || ToBool(text));
    } else if (name == "prototype") {
        node.SetPrototype(ParsePrototype(element));
    } else if (name == "noise") {
        ApplyNoise(node, element);
    } else if (name == "trail") {
        ApplyTrail(node, element, path);
    }
}

void NodeTemplateCache::ApplyNoise(SceneNode& node, const XMLElement& element)
{
    // An empty element switches the noise off, which lets an applying or replacing file remove
    // what its base had set.
    if (!HasChildElements(element)) {
        node.SetNoise(false, 0, 0, 0, Vector3(), Vector2());
        return;
    }
    int64_t begin = 0;
    int64_t end = 0;
    int64_t period = 0;
    Vector3 position;
    Vector2 scale;
    if (IntrusivePtr<XMLElement> child = element.FindChild("timebegin"))
        begin = StringToInt(child->text);
    if (IntrusivePtr<XMLElement> child = element.FindChild("timeend"))
        end = StringToInt(child->text);
    if (IntrusivePtr<XMLElement> child = element.FindChild("frequency"))
        period = StringToInt(child->text);
    if (IntrusivePtr<XMLElement> child = element.FindChild("position"))
        ParsePosition(*child, position);
    if (IntrusivePtr<XMLElement> child = element.FindChild("scale"))
        ParseVector(*child, scale);
    node.SetNoise(true, begin, end, period, position, scale);
}

void NodeTemplateCache::ApplyTrail(SceneNode& node, const XMLElement& element, const std::string& path)
{
    // An empty element takes the trail away by passing a null strip.
    if (!HasChildElements(element)) {
        node.SetTrail(nullptr, Vector3(), SceneNode::kDefaultTrailLength);
        return;
    }
    IntrusivePtr<SceneNode> strip;
    // MakeNode can give null, and the strip then stays null as it does without a <node> child.
    if (IntrusivePtr<XMLElement> child = element.FindChild("node"))
        strip = MakeNode(*child, path);
    float length = SceneNode::kDefaultTrailLength;
    if (IntrusivePtr<XMLElement> child = element.FindChild("length"))
        length = ParseFloat(child->text);
    node.SetTrail(strip, node.GetWorldPosition(), length);
}

// Settles what depends on several elements. The order matters: the size taken from the texture
// comes before the dimension, which adjusts the existing geometry and may leave one axis of it
// alone.
void NodeTemplateCache::FinishNode(BuildState& state)
{
    SceneNode& node = *state.node;
    if (node.HasPrototype())
        node.FinishPrototype();
    if (state.textureGiven && !state.geometryGiven) {
        SpriteGeometry g;
        g.Init(1, 1, -1, -1);
        // The 1 by 1 geometry is in place before the sprite is asked for, and remains when there
        // is none.
        node.SetGeometry(g);
        if (IntrusivePtr<RawSprite> sprite = node.GetSprite()) {
            HGE* hge = SceneGraph::Instance()->GetEngine();
            // The true asks HGE for the size of the original image; the texture in memory may be
            // larger, rounded up to a power of two.
            auto width = static_cast<float>(hge->Texture_GetWidth(sprite->GetTexture(), true));
            auto height = static_cast<float>(hge->Texture_GetHeight(sprite->GetTexture(), true));
            g.Init(width, height, -1, -1);
            node.SetGeometry(g);
        }
    }
    if (state.dimension)
        ApplyDimension(node, *state.dimension);
}

// Fits the node to a rectangle. Without corners this is width by height around the origin: 100 by
// 40 runs from (-50, -20) to (50, 20). Corners (10, 20) and (110, 60) give the same 100 by 40 with
// its centre at (60, 40), which becomes the position on the axes that may move.
void NodeTemplateCache::ApplyDimension(SceneNode& node, const XMLElement& element)
{
    int32_t horizontalSize = StringToInt(element.GetAttribute("hsize"));
    int32_t verticalSize = StringToInt(element.GetAttribute("vsize"));
    std::string hmove = element.GetAttribute("hmove");
    std::string vmove = element.GetAttribute("vmove");
    // A missing attribute means that the node moves; only an explicit false value holds the axis.
    bool moveHorizontally = hmove.empty() || ToBool(hmove);
    bool moveVertically = vmove.empty() || ToBool(vmove);
    float width = ParseFloat(element.GetAttribute("width"));
    float height = ParseFloat(element.GetAttribute("height"));
    Vector3 leftTop(-width / 2, -height / 2, 0);
    Vector3 rightBottom(width / 2, height / 2, 0);
    for (const auto& [name, child] : element.children) {
        if (name == "lefttop" || name == "topleft")
            ParsePosition(*child, leftTop);
        else if (name == "rightbottom" || name == "bottomright")
            ParsePosition(*child, rightBottom);
    }
    Vector3 centre = (leftTop + rightBottom) * 0.5f;
    float dx = rightBottom.x - leftTop.x;
    float dy = rightBottom.y - leftTop.y;
    SpriteGeometry g = node.GetGeometry();
    if (horizontalSize == kResizeAll) {
        g.width = g.displayWidth = dx;
        // Half the new width puts the anchor in the middle, matching the position, which is the
        // rectangle's centre.
        g.anchorX = dx / 2;
    } else if (horizontalSize == kResizeDisplay) {
        g.displayWidth = dx;
    }
    if (verticalSize == kResizeAll) {
        g.height = g.displayHeight = dy;
        g.anchorY = dy / 2;
    } else if (verticalSize == kResizeDisplay) {
        g.displayHeight = dy;
    }
    node.SetGeometry(g);
    if (!moveHorizontally && !moveVertically)
        return;
    Vector3 position = node.GetPosition();
    if (moveHorizontally)
        position.x = centre.x;
    if (moveVertically)
        position.y = centre.y;
    // Depth follows as soon as one axis moves; it is the mean of the corners' depths, or 0 without
    // corners.
    position.z = centre.z;
    node.SetPositionVec(position, true);
}

// Draws the line as a thin sprite centred between the ends and turned to their direction. From (0,
// 0) to (30, 40) it is 50 long and sits at (15, 20).
IntrusivePtr<SceneNode> NodeTemplateCache::CreateLine(const Vector3& from, const Vector3& to, uint32_t color)
{
    auto line = MakeCounted<SceneNode>();
    Vector3 span = to - from;
    SpriteGeometry g;
    g.Init(span.Length(), m_lineWidth, -1, -1);
    g.SetColor(color);
    // Set for the thickness alone, so the length still follows the node's scale.
    g.ignoreScaleY = true;
    line->SetGeometry(g);
    line->SetPositionVec((from + to) * 0.5f, true);
    line->SetRotation(span.HeadingAngle(), true);
    return line;
}

IntrusivePtr<SceneNode> NodeTemplateCache::CreatePolyline(
    const std::vector<Vector2>& points, uint32_t color, bool closed)
{
    auto polyline = MakeCounted<SceneNode>();
    size_t n = points.size();
    // Too few points give an empty node, not null, so callers can attach the result without a
    // check.
    if (n < 2)
        return polyline;
    // Four points make three lines when open and four when closed; the remainder below leads the
    // last one back to the first point.
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % n];
        polyline->Attach(CreateLine(Vector3(a.x, a.y, 0), Vector3(b.x, b.y, 0), color));
        if (!m_polylineJoints)
            continue;
        // A square five line widths wide marks the end point of each segment, so the first point
        // of an open polyline gets none.
        auto joint = MakeCounted<SceneNode>();
        float side = m_lineWidth * kJointFactor;
        SpriteGeometry g;
        g.Init(side, side, -1, -1);
        g.SetColor(color);
        g.ignoreScaleX = true;
        g.ignoreScaleY = true;
        joint->SetGeometry(g);
        joint->SetPosition(b.x, b.y, 0);
        polyline->Attach(joint);
    }
    return polyline;
}

// No points give an empty node; a single point gives a line of no length, from the point to
// itself.
IntrusivePtr<SceneNode> NodeTemplateCache::CreateClosedPolyline(const std::vector<Vector3>& points, uint32_t color)
{
    auto outline = MakeCounted<SceneNode>();
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        outline->Attach(CreateLine(points[i], points[(i + 1) % n], color));
    return outline;
}

IntrusivePtr<SceneNode> NodeTemplateCache::CreateRectangleOutline(const Vector2& a, const Vector2& b, uint32_t color)
{
    return CreateRectangleOutline(Vector3(a.x, a.y, 0), Vector3(b.x, b.y, 0), color);
}

IntrusivePtr<SceneNode> NodeTemplateCache::CreateRectangleOutline(const Vector3& a, const Vector3& b, uint32_t color)
{
    float z = (a.z + b.z) / 2;
    // Sorting the coordinates lets the caller pass two opposite corners in either order. (10, 5)
    // and (2, 9) become (2, 5) and (10, 9), and the outline runs from (2, 5) over (10, 5) and (10,
    // 9) to (2, 9).
    Vector3 first(std::min(a.x, b.x), std::min(a.y, b.y), z);
    Vector3 second(std::max(a.x, b.x), std::max(a.y, b.y), z);
    return CreateClosedPolyline({ first, Vector3(second.x, first.y, z), second, Vector3(first.x, second.y, z) }, color);
}

IntrusivePtr<GUIPanel> NodeTemplateCache::FindPanel(const std::string& name) const
{
    // An empty name ends the search at once, so a panel without a name is not picked by accident.
    if (name.empty())
        return nullptr;
    for (const IntrusivePtr<GUIPanel>& panel : m_panels) {
        if (panel->name == name)
            return panel;
    }
    return nullptr;
}

namespace {

// Absent or empty: opaque white.
uint32_t ReadColorAttribute(const XMLElement& element, const std::string& name)
{
    std::string text = element.GetAttribute(name);
    return text.empty() ? 0xFFFFFFFF : ParseColor(text);
}

}

// Collects size, place and colours, then has the named panel style build the node. Child elements
// override the matching attributes. Null means that no style has the name, which ApplyElement
// reports as an invalid panel.
IntrusivePtr<SceneNode> NodeTemplateCache::CreatePanelFromXml(const XMLElement& element)
{
    float width = ParseRelativeValue(element.GetAttribute("width"), ScreenWidth);
    float height = ParseRelativeValue(element.GetAttribute("height"), ScreenHeight);
    Vector3 position(ParseRelativeValue(element.GetAttribute("x"), ScreenWidth),
        ParseRelativeValue(element.GetAttribute("y"), ScreenHeight), ParseFloat(element.GetAttribute("z")));
    uint32_t backgroundColor = ReadColorAttribute(element, "bgcolor");
    uint32_t frameColor = ReadColorAttribute(element, "framecolor");
    Vector2 offsetLeftTop;
    Vector2 offsetRightBottom;
    Vector3 leftTop;
    Vector3 rightBottom;
    bool leftTopGiven = false;
    bool rightBottomGiven = false;
    std::set<int32_t> hidden;
    for (const auto& [name, child] : element.children) {
        if (name == "position") {
            ParsePosition(*child, position);
        } else if (name == "bg_offset_lt") {
            ParsePoint(*child, offsetLeftTop);
        } else if (name == "bg_offset_rb") {
            ParsePoint(*child, offsetRightBottom);
        } else if (name == "lefttop" || name == "topleft") {
            ParsePosition(*child, leftTop);
            leftTopGiven = true;
        } else if (name == "rightbottom" || name == "bottomright") {
            ParsePosition(*child, rightBottom);
            rightBottomGiven = true;
        } else if (name == "hidepart") {
            int32_t part = GUIPanel::FindPart(child->text);
            // FindPart answers kPartCount for a name it does not know, and such a name hides
            // nothing.
            if (part != GUIPanel::kPartCount)
                hidden.insert(part);
        }
    }
    // Corners take precedence over position and size. One corner is enough, the other following
    // from width and height: a top left of (100, 50) with 200 by 80 gives a bottom right of (300,
    // 130) and a position of (200, 90). With both corners the width and height attributes no
    // longer count.
    if (leftTopGiven || rightBottomGiven) {
        if (!rightBottomGiven)
            rightBottom = leftTop + Vector3(width, height, 0);
        else if (!leftTopGiven)
            leftTop = rightBottom - Vector3(width, height, 0);
        position = (leftTop + rightBottom) * 0.5f;
        width = rightBottom.x - leftTop.x;
        height = rightBottom.y - leftTop.y;
    }
    IntrusivePtr<GUIPanel> style = FindPanel(element.GetAttribute("name"));
    if (!style)
        return nullptr;
    // With nothing to hide, a null pointer is passed in place of an empty set.
    IntrusivePtr<SceneNode> panel = style->CreateNode(width, height, backgroundColor, frameColor,
        hidden.empty() ? nullptr : &hidden, offsetLeftTop, offsetRightBottom);
    panel->SetPositionVec(position, true);
    return panel;
}

// Builds the frame into the given node from a sample node and two corners. Without a sample that
// loads, the node is left unchanged.
void NodeTemplateCache::CreateFrameFromXml(const XMLElement& element, SceneNode& node)
{
    IntrusivePtr<SceneNode> sample;
    Vector3 topLeft;
    Vector3 bottomRight;
    // Stays 0 without <bgcolor>, unlike a panel's colours, which fall back to opaque white.
    uint32_t backgroundColor = 0;
    float extraWidth = 0;
    float extraHeight = 0;
    for (const auto& [name, child] : element.children) {
        // Spawn clones the template, so the frame is built from a copy of its own, started at the
        // present time.
        if (name == "sample")
            sample = Spawn(child->text, 0);
        else if (name == "topleft")
            ParsePosition(*child, topLeft);
        else if (name == "bottomright")
            ParsePosition(*child, bottomRight);
        else if (name == "bgcolor")
            backgroundColor = ParseColor(child->text);
        else if (name == "bgofsw")
            extraWidth = ParseFloat(child->text);
        else if (name == "bgofsh")
            extraHeight = ParseFloat(child->text);
    }
    if (!sample)
        return;
    BuildPanelFrame(sample, backgroundColor, extraWidth, extraHeight, node, topLeft.x, topLeft.y, bottomRight.x,
        bottomRight.y);
}
