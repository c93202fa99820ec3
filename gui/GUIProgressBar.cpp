/*
 * Builds a bar out of copied sprite nodes and keeps its fill in step with a value, an indicator
 * and an animation speed. The layout constructor parses the element and calls Build, which creates
 * a root node under a new child component; LayOut then hangs the style's frame on that root and
 * Refresh hangs the fill beside it. The setters change one field and redraw the fill only when the
 * picture needs it, while Update just slides the texture of the animated image. Build has to
 * succeed before the indicator can be set, since the style supplies the list it is checked
 * against.
 */
#include "gui/GUIProgressBar.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/task/Timer.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/LayoutHelpers.h"
#include "media/NodeXml.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kQuarterTurn = -1.5707964f;
constexpr float kSmallestThickness = 1.0f;
constexpr float kSmallestCorner = 0.9f;
// Z offset of the fill pieces, which keeps them off the plane of the frame pieces at z 0.
constexpr float kFillDepth = 0.01f;
constexpr int32_t kProgressBarPanelType = 0;
// Reference lengths of "%" sizes along and across the bar.
constexpr float kScreenHeight = 600.0f;
constexpr float kScreenWidth = 800.0f;

}

GUIProgressBar::GUIProgressBar(GUIComponent& host, const XMLElement& element)
{
    ReadElement(host, element);
}

GUIProgressBar::~GUIProgressBar()
{
    // Build stored this object as the root component's user object, so the link is cleared here;
    // otherwise the component would keep referring to a destroyed bar.
    ReleaseNodes();
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        root->SetUserObject(nullptr);
}

void GUIProgressBar::ReadElement(GUIComponent& host, const XMLElement& element)
{
    name = element.GetAttribute("name");
    m_styleName = element.GetAttribute("style");
    bool vertical = true;
    IfAttribute(element, "vertical", [&vertical](const std::string& text) { vertical = ToBool(text); });
    float length = 0;
    float thickness = 0;
    // The orientation has to be known by now: the lambdas copy it to pick the reference length for
    // a relative size.
    IfAttribute(element, "length", [&length, vertical](const std::string& text) {
        length = ParseRelativeValue(text, vertical ? kScreenHeight : kScreenWidth);
    });
    IfAttribute(element, "thikness", [&thickness, vertical](const std::string& text) {
        thickness = ParseRelativeValue(text, vertical ? kScreenWidth : kScreenHeight);
    });
    Vector3 position;
    Vector3 first;
    Vector3 second;
    bool hasFirst = false;
    bool hasSecond = false;
    for (const XMLElement::Child& child : element.children) {
        const std::string& tag = child.first;
        if (tag == "position") {
            position = Vector3();
            ParsePosition(*child.second, position);
        } else if (tag == "lefttop" || tag == "topleft") {
            ParsePosition(*child.second, first);
            hasFirst = true;
        } else if (tag == "rightbottom" || tag == "bottomright") {
            ParsePosition(*child.second, second);
            hasSecond = true;
        }
    }
    // Corners override the position, length and thickness given elsewhere. For a vertical bar with
    // corners (10, 20) and (30, 220) the centre is (20, 120), the length 200 and the thickness 20.
    // A single corner stands in for both, giving length 0 and thickness 0, and Build then takes
    // the thickness from the foreground image.
    if (hasFirst || hasSecond) {
        if (!hasFirst)
            first = second;
        if (!hasSecond)
            second = first;
        position = Vector3((first.x + second.x) / 2, (first.y + second.y) / 2, (first.z + second.z) / 2);
        length = vertical ? second.y - first.y : second.x - first.x;
        thickness = vertical ? second.x - first.x : second.y - first.y;
    }
    // Build resets the indicator and the animation and sets the component, so the position and the
    // three attributes below can only be applied after it succeeds.
    if (!Build(host, GUIRepository::Instance()->FindProgressbarStyle(m_styleName), vertical, length, thickness))
        return;
    GetComponent()->SetPositionVec(position);
    IfAttribute(element, "value", [this](const std::string& text) { SetValue(ParseFloat(text)); });
    IfAttribute(element, "indicator", [this](const std::string& text) { SetIndicator(StringToInt(text)); });
    IfAttribute(element, "animation", [this](const std::string& text) { SetAnimation(StringToInt(text)); });
}

void GUIProgressBar::ReleaseNodes()
{
    // The braced list holds its own counted copies, so a node outlives its Kill call. The animated
    // image needs no entry because it hangs under the fill node.
    for (const IntrusivePtr<SceneNode>& node : { m_rootNode, m_frameNode, m_fillNode }) {
        if (node)
            node->Kill(true);
    }
    m_rootNode = nullptr;
    m_frameNode = nullptr;
    m_animatedImage = nullptr;
    m_fillNode = nullptr;
}

// Can be called again on a built bar: the old nodes go first, even if the new style turns out to
// be missing. The value is not reset, so a rebuilt bar shows the fraction it had before.
bool GUIProgressBar::Build(GUIComponent& host, const IntrusivePtr<GUIProgressbarStyle>& style, bool vertical,
    float length, float thickness)
{
    m_animationOffset = 0;
    m_lastStep = 0;
    SetOwner(&host);
    m_style = style;
    m_animationWrap = kDefaultAnimationWrap;
    SetScreen(nullptr);
    m_vertical = vertical;
    m_indicator = 0;
    m_animation = 0;
    ReleaseNodes();
    GUIScreen* screen = host.GetScreen();
    if (!style || !screen) {
        LogLine(LogLevelWarning) << "GUIProgressBar: invalid style! " << m_styleName << " ("
                                 << (screen ? screen->GetLayoutPath() : std::string()) << ")";
        return false;
    }
    m_rootNode = MakeCounted<SceneNode>();
    if (vertical)
        m_rootNode->SetRotation(kQuarterTurn, false);
    m_rootNode->SetLayer(screen->GetLayer(), false);
    IntrusivePtr<GUIComponent> root = GUIComponent::ConstructChild(host, nullptr, kProgressBarPanelType);
    root->name = name + "_root";
    root->SetPosition(0, 0, 0);
    root->SetWidth(0);
    root->SetHeight(0);
    root->SetUserObject(this);
    root->GetNode()->Attach(m_rootNode);
    SetComponent(root);
    SetScreen(screen);
    m_length = length;
    float imageHeight = style->foreground ? style->foreground->GetGeometry().displayHeight : 0.0f;
    // A thickness of 1 or less counts as not given and becomes the display height of the
    // foreground, or 0 without one.
    m_thickness = thickness > kSmallestThickness ? thickness : imageHeight;
    LayOut();
    screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    return true;
}

void GUIProgressBar::LayOut()
{
    if (m_frameNode)
        m_frameNode->Kill(true);
    m_frameNode = nullptr;
    if (!m_style || !m_rootNode)
        return;
    // The style also scales the root node to the thickness, and since the fill hangs under the
    // same root it is stretched along with the frame.
    m_frameNode = m_style->LayOut(*m_rootNode, m_length, m_thickness);
    if (m_frameNode) {
        m_rootNode->Attach(m_frameNode);
        m_frameNode->SetLayer(m_rootNode->GetLayer(), true);
    }
    Refresh();
}

void GUIProgressBar::AddFillPiece(const IntrusivePtr<SceneNode>& piece, float x)
{
    piece->SetPosition(x, 0, kFillDepth);
    m_fillNode->Attach(piece);
}

// Throws the whole fill away and builds it anew from the current value, indicator and animation,
// so callers only need to update the fields first.
void GUIProgressBar::Refresh()
{
    if (m_fillNode)
        m_fillNode->Kill(true);
    m_fillNode = nullptr;
    m_animatedImage = nullptr;
    if (!m_style || !m_rootNode)
        return;
    m_fillNode = MakeCounted<SceneNode>();
    m_rootNode->Attach(m_fillNode);
    // A style without indicators ends here too, leaving an empty fill node.
    if (m_indicator < 0 || m_indicator >= static_cast<int32_t>(m_style->indicators.size()))
        return;
    const GUIProgressbarStyle::Indicator& pair = m_style->indicators[static_cast<size_t>(m_indicator)];
    float start = -m_length / 2;
    // End caps need a corner width above 0.9 and a static image. The start cap appears once the
    // value exceeds 0.001, the mirrored end cap only from 0.999 on, when the bar counts as full.
    if (m_style->cornerWidth > kSmallestCorner && pair.staticNode) {
        if (m_value > kValueStep)
            AddFillPiece(CopyNodeTree(pair.staticNode), start);
        if (m_value >= 1.0f - kValueStep) {
            IntrusivePtr<SceneNode> end = CopyNodeTree(pair.staticNode);
            end->SetScale(-1, 1);
            AddFillPiece(end, -start);
        }
    }
    if (m_value > 0) {
        float filled = m_value * m_length;
        if (m_animation != 0 && pair.animatedNode) {
            m_animatedImage = CopyNodeTree(pair.animatedNode);
            SpriteGeometry g = m_animatedImage->GetGeometry();
            // The unstretched width is the distance after which the texture offset wraps, and the
            // original texture position is the base the offset is added to; both must be read
            // before the geometry is overwritten.
            m_animationWrap = g.displayWidth;
            m_animatedTextureX = g.textureX;
            g.anchorX = 0;
            // Texture width and display width grow together, so the moving pattern is revealed
            // rather than stretched. With length 200 and value 0.25 the piece is 50 wide and runs
            // from -100 to -50.
            g.width = filled;
            g.displayWidth = filled;
            m_animatedImage->SetGeometry(g);
            ApplyAnimationOffset();
            AddFillPiece(m_animatedImage, start);
        } else if (pair.staticNode) {
            IntrusivePtr<SceneNode> body = CopyNodeTree(pair.staticNode);
            SpriteGeometry g = body->GetGeometry();
            // Only the last texture column is kept and stretched over the filled length: a piece
            // at texture x 32 with width 16 samples column 47.
            g.textureX += g.width - 1;
            g.width = 1;
            g.anchorX = 0;
            g.displayWidth = filled;
            body->SetGeometry(g);
            AddFillPiece(body, start);
        }
    }
    m_fillNode->SetLayer(m_rootNode->GetLayer(), true);
}

void GUIProgressBar::ApplyAnimationOffset()
{
    if (!m_animatedImage)
        return;
    // Works from the stored base position instead of the current one, so repeated steps do not add
    // up in the geometry.
    SpriteGeometry g = m_animatedImage->GetGeometry();
    g.textureX = m_animatedTextureX + m_animationOffset;
    m_animatedImage->SetGeometry(g);
}

void GUIProgressBar::SetValue(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    // The comparison is with the last accepted value, so small steps add up: from 0.5, a call with
    // 0.5008 is ignored but a following 0.5016 is taken.
    if (std::fabs(value - m_value) <= kValueStep)
        return;
    m_value = value;
    Refresh();
}

bool GUIProgressBar::SetIndicator(int32_t index)
{
    if (!m_style || index < 0 || index >= static_cast<int32_t>(m_style->indicators.size()))
        return false;
    if (index == m_indicator)
        return true;
    m_indicator = index;
    Refresh();
    return true;
}

void GUIProgressBar::SetAnimation(int32_t pixelsPerStep)
{
    // Only a change between still and moving needs other nodes; going from 2 to 5 pixels merely
    // alters the next step in Update.
    bool switches = (m_animation != 0) != (pixelsPerStep != 0);
    m_animation = pixelsPerStep;
    if (switches)
        Refresh();
}

void GUIProgressBar::Update()
{
    if (m_animation == 0 || !m_animatedImage)
        return;
    int64_t now = Application::Instance()->GetGameTimer()->GetTime();
    // At most one step is made per call, however much time has passed, so a slow frame rate slows
    // the pattern instead of making it jump.
    if (now - m_lastStep <= kAnimationStepMs)
        return;
    m_lastStep = now;
    // A positive speed lowers the offset. With speed 4 and wrap 64 it goes from 0 to -4, which
    // becomes 64, then 60, 56 and so on back to 0; a negative speed climbs past 64 and restarts at
    // 0.
    m_animationOffset -= static_cast<float>(m_animation);
    if (m_animationOffset > m_animationWrap)
        m_animationOffset = 0;
    if (m_animationOffset < 0)
        m_animationOffset = m_animationWrap;
    ApplyAnimationOffset();
}
