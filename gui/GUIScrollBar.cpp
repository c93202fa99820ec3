/*
 * Builds a scroll bar as a small tree of GUI components and turns clicks, arrow holds and thumb
 * drags into an integer value. Build copies the style's images, hangs arrows, thumb and capture
 * layer under one root and ends in Layout, which derives lengths and places the parts around the
 * root's centre. A drag runs from OnThumbPress through OnLayerMove and DragTo to OnLayerRelease,
 * with m_dragging and the capture layer switched together. Player input ends in SetValue followed
 * by Report, while code that calls SetValue directly triggers no callback. Build resets steps,
 * maximum, share and callback, so these have to be set after it.
 */
#include "gui/GUIScrollBar.h"

#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/LayoutHelpers.h"
#include "media/NodeXml.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kScrollBarQuarterTurn = -1.5707963f;
// A style's arrow width or height at or below this counts as unset, and the arrow image's own size
// is used instead.
constexpr float kSizeFromStyle = 0.1f;
constexpr float kHitInset = 4.0f;
constexpr float kBackgroundExtra = 6.0f;
constexpr float kPartDepth = -2.0f;
constexpr float kThumbStartDepth = -1.0f;
constexpr float kScrollBarLayerDepth = -10000.0f;
constexpr int32_t kScrollBarLayerNodeLayer = 100;
// DragTo accepts a move this much short of a full step, so float rounding cannot keep the thumb
// from reaching the next value.
constexpr float kSnapSlack = 0.1f;
// Reference lengths of "%" sizes: the screen height for a vertical bar, its width for a horizontal one.
constexpr float kVerticalReference = 600.0f;
constexpr float kHorizontalReference = 800.0f;
// A background or indicator of this fill type repeats its texture instead of stretching it.
constexpr int32_t kRepeatedFill = 1;

// Toggles the flip instead of setting it, so an image the style already flips comes back upright.
// A null copy is passed on as null.
IntrusivePtr<SceneNode> CopyFlipped(const IntrusivePtr<SceneNode>& node, bool flip)
{
    IntrusivePtr<SceneNode> copy = CopyNodeTree(node);
    if (copy && flip) {
        SpriteGeometry g = copy->GetGeometry();
        g.flipVertical = !g.flipVertical;
        copy->SetGeometry(g);
    }
    return copy;
}

// The handlers capture a raw pointer to the bar and the component may outlive it, so both the user
// object and the handlers have to go before the bar does.
void ForgetOwner(const IntrusivePtr<GUIComponent>& component)
{
    if (!component)
        return;
    component->SetUserObject(nullptr);
    for (int32_t index = 0; index < kEventCount; ++index)
        component->SetHandler(index, nullptr);
}

}

GUIScrollBar::GUIScrollBar(GUIComponent& host, const XMLElement& element)
{
    ReadElement(host, element);
}

GUIScrollBar::GUIScrollBar(GUIComponent& host, const std::string& styleName, bool vertical, float length,
    ChangeCallback onChange)
{
    // Stored before Build, whose warning prints it.
    m_styleName = styleName;
    // The callback is assigned after Build because Build clears it.
    if (Build(host, GUIRepository::Instance()->FindScrollbarStyle(styleName), vertical, length))
        m_onChange = std::move(onChange);
}

GUIScrollBar::~GUIScrollBar()
{
    // ReleaseParts leaves the root alone, so the destructor detaches the root separately.
    ReleaseParts();
    ForgetOwner(GetComponent());
}

void GUIScrollBar::ReadElement(GUIComponent& host, const XMLElement& element)
{
    // The name has to be read before Build, which derives the names of the parts from it.
    name = element.GetAttribute("name");
    m_styleName = element.GetAttribute("style");
    bool vertical = true;
    // Read before "size", because the orientation picks the reference length for a relative size.
    IfAttribute(element, "vertical", [&vertical](const std::string& text) { vertical = ToBool(text); });
    float length = 0;
    IfAttribute(element, "size", [&length, vertical](const std::string& text) {
        length = ParseRelativeValue(text, vertical ? kVerticalReference : kHorizontalReference);
    });
    if (Build(host, GUIRepository::Instance()->FindScrollbarStyle(m_styleName), vertical, length)) {
        Vector3 position;
        for (const XMLElement::Child& child : element.children) {
            if (child.first != "position")
                continue;
            ParsePosition(*child.second, position);
            GetComponent()->SetPositionVec(position);
        }
    }
    // The maximum goes before the value because SetValue clamps to it. With maxvalue 50 and value
    // 20, the reverse order would clamp 20 to the 1 that Build leaves.
    IfAttribute(element, "maxvalue", [this](const std::string& text) { SetMaxValue(StringToInt(text)); });
    IfAttribute(element, "value", [this](const std::string& text) { SetValue(StringToInt(text), false); });
    IfAttribute(element, "pagestep", [this](const std::string& text) { SetPageStep(StringToInt(text)); });
    IfAttribute(element, "arrowstep", [this](const std::string& text) { SetArrowStep(StringToInt(text)); });
    IfAttribute(element, "indicator", [this](const std::string& text) { m_indicatorShown = ToBool(text); });
}

void GUIScrollBar::ReleaseParts()
{
    for (const IntrusivePtr<GUIComponent>& part : { m_captureLayer, m_firstArrow, m_secondArrow, m_thumb })
        ForgetOwner(part);
    if (m_indicator)
        m_indicator->Kill(true);
    m_indicator = nullptr;
    m_captureLayer = nullptr;
    m_firstArrow = nullptr;
    m_secondArrow = nullptr;
    m_thumb = nullptr;
}

bool GUIScrollBar::Build(GUIComponent& host, const IntrusivePtr<GUIScrollbarStyle>& style, bool vertical, float length)
{
    // The state is reset before the style is checked, so a failed Build also leaves no old parts
    // or callback behind. The value is kept, and the Layout of a successful Build clamps it to the
    // new maximum of 1.
    SetOwner(&host);
    m_style = style;
    SetScreen(nullptr);
    m_dragOffset = 0;
    m_onChange = nullptr;
    m_thumbShare = 0;
    m_dragging = false;
    m_arrowStep = 1;
    m_maximum = 1;
    m_pageStep = kDefaultPageStep;
    m_vertical = vertical;
    ReleaseParts();
    m_indicatorShown = true;
    GUIScreen* screen = host.GetScreen();
    if (!style || !screen) {
        LogLine(LogLevelWarning) << "GUIScrollBar: invalid style! " << m_styleName << " ("
                                 << (screen ? screen->GetLayoutPath() : std::string()) << ")";
        return false;
    }
    const IntrusivePtr<SceneNode>& arrow = style->arrow;
    // For example, a style width of 0 with an arrow image 16 wide gives a thickness of 16; without
    // an arrow image it is 0.
    m_thickness = style->arrowWidth > kSizeFromStyle ? style->arrowWidth
        : arrow                                       ? arrow->GetGeometry().displayWidth
                                                      : 0.0f;
    m_arrowLength = style->arrowHeight > kSizeFromStyle ? style->arrowHeight
        : arrow                                         ? arrow->GetGeometry().displayHeight
                                                        : 0.0f;
    IntrusivePtr<GUIComponent> root = MakeRoot(host);
    SetComponent(root);
    if (style->indicator) {
        m_indicator = CopyNodeTree(style->indicator);
        m_indicator->SetLayer(root->GetNode()->GetLayer(), true);
        // As a child of the root's node the indicator shares the quarter turn of a horizontal bar,
        // so its geometry can be written as if vertical.
        root->GetNode()->Attach(m_indicator);
    }
    MakeThumbAndLayer(*root);
    SetScreen(screen);
    m_length = length;
    Layout();
    // Registered last, when the parts and the layout are in place.
    screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    return true;
}

IntrusivePtr<GUIComponent> GUIScrollBar::MakeRoot(GUIComponent& host)
{
    IntrusivePtr<SceneNode> background = CopyNodeTree(m_style->background);
    if (background && !m_vertical)
        background->SetRotation(kScrollBarQuarterTurn, false);
    // Without a background image an empty node still carries the rotation, since the other parts
    // rely on the root for their turn.
    if (!background) {
        background = MakeCounted<SceneNode>();
        background->SetRotation(m_vertical ? 0.0f : kScrollBarQuarterTurn, false);
    }
    IntrusivePtr<GUIComponent> root = GUIComponent::ConstructChild(host, background, kType);
    root->name = name + "_root";
    root->SetPosition(0, 0, 0);
    root->SetUserObject(this);
    root->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
        // This reference keeps the bar alive until the handler returns, even if the change
        // callback drops the last other one. The other handlers do the same.
        IntrusivePtr<GUIScrollBar> self(this);
        OnRootClick(x, y);
    });
    return root;
}

// The direction, -1 or 1, serves three purposes: the sign of the value step, the tag Layout
// multiplies to place the arrow, and the choice of the flipped image.
IntrusivePtr<GUIComponent> GUIScrollBar::MakeArrow(GUIComponent& root, int32_t direction)
{
    bool flip = direction > 0;
    IntrusivePtr<GUIComponent> arrow = GUIComponent::ConstructChild(root, CopyFlipped(m_style->arrow, flip), kType);
    arrow->name = name + (flip ? "_arrow2" : "_arrow1");
    arrow->SetTag(direction);
    arrow->SetUserObject(this);
    GUIComponent::Handler step = [this, direction](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        IntrusivePtr<GUIScrollBar> self(this);
        Step(direction);
    };
    arrow->SetHandler(GUIComponent::kClick, step);
    arrow->SetHandler(GUIComponent::kHoldRepeat, step);
    if (m_style->arrowHighlighted)
        arrow->BindEvent(GUIComponent::kMouseIn, Look(CopyFlipped(m_style->arrowHighlighted, flip)));
    if (m_style->arrow)
        arrow->BindEvent(GUIComponent::kMouseOut, Look(CopyFlipped(m_style->arrow, flip)));
    return arrow;
}

void GUIScrollBar::MakeThumbAndLayer(GUIComponent& root)
{
    m_captureLayer = GUIComponent::ConstructChild(root, nullptr, kType);
    m_captureLayer->name = name + "_layer";
    m_captureLayer->SetPosition(0, 0, kScrollBarLayerDepth);
    m_captureLayer->GetNode()->SetLayer(kScrollBarLayerNodeLayer, true);
    m_captureLayer->SetWidth(kCaptureSize);
    m_captureLayer->SetHeight(kCaptureSize);
    m_captureLayer->SetUserObject(this);
    // Disabled until a drag starts; otherwise this huge layer would take the mouse from whatever
    // lies around the bar.
    m_captureLayer->SetEnabled(false);
    m_captureLayer->SetCursor(0);
    m_captureLayer->SetHandler(GUIComponent::kLeftReleased,
        [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
            IntrusivePtr<GUIScrollBar> self(this);
            OnLayerRelease(x, y);
        });
    m_captureLayer->SetHandler(GUIComponent::kMouseMove,
        [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
            IntrusivePtr<GUIScrollBar> self(this);
            OnLayerMove(x, y);
        });

    m_firstArrow = MakeArrow(root, -1);
    m_secondArrow = MakeArrow(root, 1);

    m_thumb = GUIComponent::ConstructChild(root, nullptr, kType);
    m_thumb->name = name + "_cursor";
    m_thumb->SetPosition(0, 0, kThumbStartDepth);
    m_thumb->SetUserObject(this);
    m_thumb->SetHandler(GUIComponent::kLeftPressed, [this](const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y) {
        IntrusivePtr<GUIScrollBar> self(this);
        OnThumbPress(x, y);
    });
    m_thumb->SetHandler(GUIComponent::kMouseOut, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        IntrusivePtr<GUIScrollBar> self(this);
        OnThumbLeave();
    });
}

void GUIScrollBar::SetLength(float length)
{
    m_length = length;
    Layout();
}

void GUIScrollBar::Layout()
{
    // A length of 200 with arrows of 16 gives a track of 168. A bar shorter than its two arrows
    // gets a track of 0, not a negative one.
    m_trackLength = std::max(m_length - 2 * m_arrowLength, 0.0f);
    IntrusivePtr<GUIComponent> root = GetComponent();
    if (!root || !m_thumb)
        return;
    if (m_style->background) {
        SpriteGeometry g = root->GetNode()->GetGeometry();
        g.displayHeight = m_trackLength + kBackgroundExtra;
        if (m_style->backgroundFillType == kRepeatedFill) {
            // Matching the texture height to the displayed height is what repeats the image, and
            // the anchor must then move to the new middle to keep it centred.
            g.height = g.displayHeight;
            g.anchorY = g.height / 2;
        }
        root->GetNode()->SetGeometry(g);
    }
    SetHitSize(*root, m_thickness - kHitInset, m_trackLength);
    // Measured from the centre: track 168 and arrow 16 give 92, so each arrow covers 84 to 100 and
    // ends flush with a length of 200.
    float arrowPlace = (m_trackLength + m_arrowLength) / 2;
    for (const IntrusivePtr<GUIComponent>& arrow : { m_firstArrow, m_secondArrow }) {
        SetHitSize(*arrow, m_thickness - kHitInset, m_arrowLength);
        arrow->SetPosition(0, static_cast<float>(arrow->GetTag()) * arrowPlace, kPartDepth);
    }
    m_thumbLength = m_thumbShare * m_trackLength;
    m_thumbThickness = m_style->thumb.width;
    BuildThumbImages();
    SetHitSize(*m_thumb, m_thumbThickness - kHitInset, m_thumbLength - kHitInset);
    m_thumb->SetVisible(m_thumbLength <= m_trackLength);
    // Forced, because the value may be unchanged while the track and thumb lengths that decide its
    // place are not.
    SetValue(m_value, true);
}

void GUIScrollBar::BuildThumbImages()
{
    float length = m_thumbLength;
    IntrusivePtr<SceneNode> highlighted = GUIScrollbarStyle::BuildThreeSliceBar(m_style->thumbHighlighted, length);
    IntrusivePtr<SceneNode> normal = GUIScrollbarStyle::BuildThreeSliceBar(m_style->thumb, length);
    // The length is read back after both images are built, so an adjustment made there also
    // reaches the hit size, the visibility test and the free travel.
    m_thumbLength = length;
    if (!normal)
        normal = MakeCounted<SceneNode>();
    // Has to follow the fallback above, so that the highlighted look ends up with a node even when
    // the style has neither image.
    if (!highlighted)
        highlighted = normal;
    m_thumb->BindEvent(GUIComponent::kMouseIn, Look(highlighted));
    m_thumb->BindEvent(GUIComponent::kMouseOut, Look(normal));
    m_thumb->BindEvent(GUIComponent::kCreate, Look(normal));
    // Replayed so that the rebuilt image replaces the one shown so far.
    m_thumb->PlayEvent(EventName(GUIComponent::kCreate));
}

// Hit sizes are given in screen directions, so they are swapped here for a horizontal bar: 12
// across and 168 along become width 168 and height 12. Fractions are cut off.
void GUIScrollBar::SetHitSize(GUIComponent& component, float across, float along) const
{
    auto acrossSize = static_cast<int32_t>(across);
    auto alongSize = static_cast<int32_t>(along);
    component.SetWidth(m_vertical ? acrossSize : alongSize);
    component.SetHeight(m_vertical ? alongSize : acrossSize);
}

void GUIScrollBar::SetThumbShare(float share)
{
    m_thumbShare = std::clamp(share, 0.0f, 1.0f);
    Layout();
}

void GUIScrollBar::SetVisible(bool visible)
{
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        root->SetVisible(visible);
}

void GUIScrollBar::SetValue(int32_t value, bool forced)
{
    // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when
    // its bounds are reversed.
    value = std::clamp(value, 0, std::max(m_maximum, 0));
    if (value == m_value && !forced)
        return;
    m_value = value;
    if (m_thumb)
        PlaceThumb();
}

void GUIScrollBar::SetMaxValue(int32_t maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    // Forced, since the same value sits at a different spot once the range changes.
    SetValue(m_value, true);
}

void GUIScrollBar::SetPageStep(int32_t step)
{
    m_pageStep = step == INT32_MIN ? INT32_MAX : std::abs(step);
}

void GUIScrollBar::SetArrowStep(int32_t step)
{
    // The absolute value of INT32_MIN does not fit in an int32_t, so it becomes INT32_MAX. A
    // negative step would make the two arrows swap directions.
    m_arrowStep = step == INT32_MIN ? INT32_MAX : std::abs(step);
}

void GUIScrollBar::SetEnabled(bool enabled)
{
    m_dragging = enabled;
    if (m_captureLayer)
        m_captureLayer->SetEnabled(enabled);
}

void GUIScrollBar::SetText(const std::string& text)
{
    GUIBaseObject::SetText(text);
    if (IntrusivePtr<GUIComponent> root = GetComponent())
        root->SetHint(text);
}

// The distance the thumb's centre can move: track 168 and thumb 42 leave 126. It is negative when
// the thumb is longer than the track.
float GUIScrollBar::FreeTravel() const
{
    return m_trackLength - m_thumbLength;
}

void GUIScrollBar::PlaceThumb()
{
    float travel = FreeTravel();
    // The track is centred on the root, so value 0 lies half the travel before it. With travel
    // 126, maximum 10 and value 3 the place is -63 + 12.6 * 3 = -25.2. A maximum of 0 leaves the
    // thumb at the start and avoids a division by zero.
    float place = -travel / 2;
    if (m_maximum > 0)
        place += travel / static_cast<float>(m_maximum) * static_cast<float>(m_value);
    m_thumb->SetPosition(0, place, kPartDepth);
    UpdateIndicator();
}

void GUIScrollBar::UpdateIndicator()
{
    if (!m_indicator)
        return;
    // Hiding removes the node for good; showing it again takes a new Build.
    if (!m_indicatorShown) {
        m_indicator->Kill(true);
        m_indicator = nullptr;
        return;
    }
    // Reaches from the start of the track to the thumb's centre: a place of -25.2 on a track of
    // 168 gives 58.8. The zero anchor lets it grow from that start.
    float length = std::max(m_thumb->GetPosition().y + m_trackLength / 2, 0.0f);
    SpriteGeometry g = m_indicator->GetGeometry();
    g.displayHeight = length;
    g.anchorY = 0;
    if (m_style->indicatorFillType == kRepeatedFill)
        g.height = length;
    m_indicator->SetGeometry(g);
    Vector3 position = m_indicator->GetPosition();
    m_indicator->SetPosition(position.x, -m_trackLength / 2, position.z);
}

float GUIScrollBar::AlongAxis(int32_t x, int32_t y) const
{
    return static_cast<float>(m_vertical ? y : x);
}

float GUIScrollBar::AlongAxis(const Vector3& point) const
{
    return m_vertical ? point.y : point.x;
}

bool GUIScrollBar::IsOverThumb(int32_t x, int32_t y) const
{
    return m_thumb && m_thumb->IsVisible() && m_thumb->HitTest(x, y);
}

// Moves the thumb freely with the pointer and changes the value once a neighbouring mark is
// reached. The offset is the distance from the thumb's centre at which it was grabbed.
void GUIScrollBar::DragTo(int32_t x, int32_t y, float offset)
{
    float travel = FreeTravel();
    IntrusivePtr<GUIComponent> root = GetComponent();
    // Without free travel or a range there is nowhere to go; the value stays.
    if (!root || !m_thumb || travel <= 0 || m_maximum <= 0)
        return;
    float place = AlongAxis(x, y) - AlongAxis(root->GetWorldPosition()) - offset;
    place = std::clamp(place, -travel / 2, travel / 2);
    m_thumb->SetPosition(0, place, kPartDepth);
    UpdateIndicator();
    float step = travel / static_cast<float>(m_maximum);
    float mark = static_cast<float>(m_value) * step;
    float reached = place + travel / 2;
    // With travel 126 and maximum 10 a step is 12.6. From value 3, marked at 37.8, reaching 45
    // leaves the value and rests the thumb between marks; reaching 50.4 passes the limit of 12.5,
    // gives value 4 and snaps the thumb to its mark.
    if (std::fabs(reached - mark) <= step - kSnapSlack)
        return;
    auto steps = static_cast<int32_t>(std::lround((reached - mark) / step));
    SetValue(m_value + steps, false);
    Report();
}

void GUIScrollBar::Step(int32_t direction)
{
    SetValue(m_value + direction * m_arrowStep, false);
    // Reports even when the clamp at either end left the value as it was.
    Report();
}

void GUIScrollBar::Report()
{
    if (m_onChange)
        m_onChange(IntrusivePtr<GUIScrollBar>(this));
}

void GUIScrollBar::OnRootClick(int32_t x, int32_t y)
{
    // A click on the thumb belongs to a grab and is ignored here. Elsewhere the zero offset brings
    // the thumb's centre to the pointer, as far as the travel allows.
    if (!IsOverThumb(x, y))
        DragTo(x, y, 0);
}

void GUIScrollBar::OnLayerMove(int32_t x, int32_t y)
{
    if (m_dragging)
        DragTo(x, y, m_dragOffset);
}

void GUIScrollBar::OnLayerRelease(int32_t x, int32_t y)
{
    // OnThumbLeave held the highlight during the drag, so a release away from the thumb has to
    // restore the normal look.
    if (m_dragging && !IsOverThumb(x, y))
        m_thumb->PlayEvent(EventName(GUIComponent::kMouseOut));
    SetEnabled(false);
}

void GUIScrollBar::OnThumbPress(int32_t x, int32_t y)
{
    SetEnabled(true);
    // Grabbing the thumb 5 units past its centre stores 5, which DragTo subtracts again, so the
    // thumb does not jump on the first move.
    m_dragOffset = AlongAxis(x, y) - AlongAxis(m_thumb->GetWorldPosition());
}

void GUIScrollBar::OnThumbLeave()
{
    // The pointer may slip off the thumb during a drag, so the highlight is put back until the
    // button is released.
    if (m_dragging)
        m_thumb->PlayEvent(EventName(GUIComponent::kMouseIn));
}
