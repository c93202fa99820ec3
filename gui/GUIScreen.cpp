/*
 * Builds a component tree from a layout document and drives it from mouse and keyboard. Load reads
 * the tree and puts its node into the scene graph, Execute starts the screen on its first run and
 * later finishes a close, and ProcessInput does nothing until that first Execute has run. Each
 * input pass samples the devices, lets the tree and then the widgets react, and settles the cursor
 * and hint last. Screens share two things: the serial of the cursor's owner and the list of
 * approve areas, and the destructor clears a screen's part in both.
 */
#include "gui/GUIScreen.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "gui/DamagedDataNotice.h"
#include "gui/GUIEditBox.h"
#include "gui/HintView.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"

#include <algorithm>
#include <limits>

namespace {

// Widens a rectangle on every side so that rounding does not lose a point on its edge: with an
// edge at 10, a point at 10.00005 still counts as inside.
constexpr float kRectSlack = 0.0001f;

// The owner is a plain pointer that is compared and not followed. Its entries have to go before
// the screen does, or a new screen at the same address would inherit them.
struct ApproveArea {
    const GUIScreen* owner;
    Vector2 a;
    Vector2 b;
};

// One list for all screens, created on first use, so it does not depend on the order in which
// static objects are initialised.
std::vector<ApproveArea>& Areas()
{
    static std::vector<ApproveArea> areas;
    return areas;
}

// The screen manager must already have its mouse when a screen is constructed, because the
// constructor uses this reference at once.
GameMouse& Cursor()
{
    return *ScreenManager::Instance()->GetGameMouse();
}

// The modifier is compared as a single key code, not tested as a bit mask.
bool IsCtrl(int32_t modifier)
{
    return modifier == KEY_LCONTROL || modifier == KEY_RCONTROL;
}

bool IsShift(int32_t modifier)
{
    return modifier == KEY_LSHIFT || modifier == KEY_RSHIFT;
}

// Walks the whole subtree, because a component held elsewhere can outlive the screen and would
// keep a pointer to it.
void ForgetScreen(GUIComponent& component)
{
    component.SetScreen(nullptr);
    for (const IntrusivePtr<GUIComponent>& child : component.GetChildren())
        ForgetScreen(*child);
}

// The range includes both ends: 8, 9 and 10 pass, 7 and 11 do not.
bool IsCjkLanguage(int32_t index)
{
    constexpr int32_t kChinese = 8;
    constexpr int32_t kJapanese = 10;
    return index >= kChinese && index <= kJapanese;
}

}

// Sorts the corners on each axis separately, so (10, 0) and (0, 5) cover x from 0 to 10 and y from
// 0 to 5.
bool IsPointInRect(const Vector2& point, const Vector2& a, const Vector2& b)
{
    return point.x >= std::min(a.x, b.x) - kRectSlack && point.x <= std::max(a.x, b.x) + kRectSlack
        && point.y >= std::min(a.y, b.y) - kRectSlack && point.y <= std::max(a.y, b.y) + kRectSlack;
}

namespace ApproveAreas {

void Add(const GUIScreen* owner, const Vector2& a, const Vector2& b)
{
    Areas().push_back(ApproveArea { owner, a, b });
}

void RemoveAll(const GUIScreen* owner)
{
    std::erase_if(Areas(), [owner](const ApproveArea& area) { return area.owner == owner; });
}

// The owner's own areas are skipped, so a dialog still gets the mouse over its own rectangle while
// the other screens are shut out. With no areas at all the answer is true.
bool IsOutside(const GUIScreen* owner, const Vector2& point)
{
    return std::none_of(Areas().begin(), Areas().end(), [owner, &point](const ApproveArea& area) {
        return area.owner != owner && IsPointInRect(point, area.a, area.b);
    });
}

}

GUIScreen::GUIScreen()
    : m_pendingHint(kNoHint)
    , m_root(MakeCounted<GUIComponent>())
{
    // A negative layer means none has been chosen yet; Load replaces it.
    SetLayer(-1);
    m_root->SetScreen(this);
    // Both fields start from the last key the keyboard reports, so the key that opened the screen
    // does not look like a change on the first input pass.
    if (IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard()) {
        m_input.key = keyboard->GetLastKey();
        m_input.prevKey = m_input.key;
    }
    GameMouse& cursor = Cursor();
    cursor.SetExtraHintOffset(Vector3());
    if (!cursor.IsShown())
        cursor.Show(true);
}

GUIScreen::~GUIScreen()
{
    // Zero tells the remaining screens that nobody owns the cursor, which lets UpdateCursor in any
    // of them reset it.
    if (s_cursorOwner == GetSerial())
        s_cursorOwner = 0;
    ApproveAreas::RemoveAll(this);
    // The back pointers are cut before the references are dropped, so a component or widget that
    // someone else still holds is left without a screen rather than with a destroyed one.
    ForgetScreen(*m_root);
    for (const IntrusivePtr<GUIBaseObject>& object : m_objects)
        object->SetScreen(nullptr);
    m_root = nullptr;
    m_objects.clear();
}

bool GUIScreen::Load(const std::string& path)
{
    // Stored before reading: after a failed load the path is set while m_loaded is false, and this
    // pair is what makes LetsInputThrough return true.
    m_layoutPath = path;
    m_cjkCaptions = IsCjkLanguage(LanguageResources::Instance()->GetCurrent());
    // Clears the layer of an earlier load, so that the test after reading can tell whether this
    // layout gave one.
    SetLayer(-1);
    std::string rootName;
    IntrusivePtr<XMLElement> document = ReadLayoutDocument(path, rootName);
    if (!document || rootName != "screen") {
        LogLine(LogLevelError) << path << ": root tag <screen> not found";
        ShowDamagedDataNotice(path);
        return false;
    }
    s_cursorOwner = GetSerial();
    Cursor().SetCursor(0);
    m_loaded = ReadScreenElement(*document);
    if (!m_loaded) {
        LogLine(LogLevelWarning) << path << ": incorrect format";
        ShowDamagedDataNotice(path);
        return false;
    }
    // A layout with no layer tag, or with a negative number in it, gets the manager's next layer.
    // This must come before the node takes its layer below.
    if (GetLayer() < 0)
        SetLayer(ScreenManager::Instance()->GetNextLayer());
    // The node enters the scene graph after a successful read; both failure paths return before
    // this point.
    if (IntrusivePtr<SceneNode> node = m_root->GetNode()) {
        node->SetLayer(GetLayer(), true);
        SceneGraph::Instance()->RegisterNode(node, true, true);
    }
    LogLine(LogLevelInfo) << "Loaded: " << path;
    // The layout may already have focused a box while it was read. Otherwise the first editable,
    // focusable one gets the focus, with its text left unselected.
    if (!GetFocusedEditBox())
        FocusNextEditBox(false);
    return true;
}

// The result is that of the first rootcomponent tag, whatever the other tags hold. Without such a
// tag it is false, and further ones are ignored.
bool GUIScreen::ReadScreenElement(const XMLElement& element)
{
    bool loaded = false;
    bool rootRead = false;
    for (const XMLElement::Child& child : element.children) {
        const std::string& tag = child.first;
        if (tag == "name") {
            name = child.second->text;
        } else if (tag == "hitarea") {
            ReadHitArea(*child.second);
        } else if (tag == "layer") {
            // Text that is not a number yields 0, which is not negative, so Load keeps it as a
            // chosen layer.
            SetLayer(static_cast<int32_t>(std::strtol(child.second->text.c_str(), nullptr, 10)));
        } else if (tag == "rootcomponent" && !rootRead) {
            rootRead = true;
            loaded = m_root->ParseSubtags(*child.second);
        }
    }
    return loaded;
}

// Each corner has two accepted spellings. A corner that is missing keeps its default value, and
// the area is added all the same.
void GUIScreen::ReadHitArea(const XMLElement& element)
{
    Vector2 a;
    Vector2 b;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "lefttop" || child.first == "topleft")
            ParsePoint(*child.second, a);
        else if (child.first == "rightbottom" || child.first == "bottomright")
            ParsePoint(*child.second, b);
    }
    AddHitArea(a, b);
}

// Starts the closing and returns; Execute does the removal and runs the callback later. The flag
// and callback are stored before the event, so handlers of the event already see the screen as
// closing. A second call replaces the callback.
void GUIScreen::Close(ClosedHandler onClosed)
{
    m_closing = true;
    m_onClosed = std::move(onClosed);
    m_root->FireEvent(GUIComponent::kDestroy, GUIComponent::kNoPoint, GUIComponent::kNoPoint);
}

void GUIScreen::Execute()
{
    // Removal may drop the manager's reference to this screen, yet the callback and the last line
    // still use it.
    IntrusivePtr<GUIScreen> self(this);
    Screen::Execute();
    if (!m_loaded)
        return;
    // Done here rather than in Load, so the hint is cleared and the visibility applied when the
    // screen first runs.
    if (!m_started) {
        m_started = true;
        s_cursorOwner = GetSerial();
        HintView::Show(Cursor(), std::string());
        m_root->ApplyVisibility(m_root->IsOwnVisible());
    }
    IntrusivePtr<EventData> destroy;
    // A root without a "destroy" look has nothing to wait for.
    bool closedAtOnce = m_closing && !m_root->FindEvent(EventName(GUIComponent::kDestroy), destroy);
    // Covers a root that has finished on its own as well as a requested close. The flag is set
    // before the callback, so removal and callback happen once even if Execute is entered again.
    if ((!m_root->IsAlive() || closedAtOnce) && !m_closedCalled) {
        m_closedCalled = true;
        ScreenManager::Instance()->Remove(self);
        if (m_onClosed)
            m_onClosed(*this);
    }
    m_lastRun = CoreNow();
}

// Drops drags and an armed hotkey left from before the screen was covered, so they do not carry on
// when it is on top again.
void GUIScreen::OnBecameTop()
{
    m_root->ClearDragFlags();
    m_root->ResetHotkeyArm();
}

// Suspension comes first, then popups: while one exists, the topmost popup alone takes input, and
// even a kInputAlways screen gets none. Without a popup, the top screen and the kInputAlways
// screens take it.
bool GUIScreen::TakesInputThisFrame() const
{
    if (m_inputSuspended)
        return false;
    ScreenManager* screens = ScreenManager::Instance();
    if (IntrusivePtr<Screen> popup = screens->FindTopmostByMode(kInputPopup))
        return popup == this;
    return screens->IsTopForInput(this) || GetInputMode() == kInputAlways;
}

void GUIScreen::ReadDevices()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    m_input.key = keyboard ? keyboard->GetLastKey() : 0;
    m_input.modifier = keyboard ? keyboard->GetModifierKey() : 0;
    // Without a mouse the wheel and buttons keep their last values, whereas a missing keyboard
    // resets key and modifier to 0.
    if (!mouse)
        return;
    m_input.wheel = mouse->GetWheel();
    m_input.leftDown = mouse->IsLeftDown();
    m_input.rightDown = mouse->IsRightDown();
}

// With D, Ctrl and both mouse buttons held, the pair (debugInfo, ShowTaskStatistics) steps from
// off/off to on/off, then on/on, then back to off/off.
void GUIScreen::HandleDebugKeys()
{
    if (m_input.key != KEY_D || !IsCtrl(m_input.modifier) || !m_input.leftDown || !m_input.rightDown)
        return;
    ConfigData& settings = *Config::Instance()->data;
    if (!settings.debugInfo) {
        settings.debugInfo = true;
    } else if (!ShowTaskStatistics) {
        ShowTaskStatistics = true;
    } else {
        settings.debugInfo = false;
        ShowTaskStatistics = false;
    }
}

void GUIScreen::HandleEditBoxKeys()
{
    if (m_input.key == KEY_TAB && !IsCtrl(m_input.modifier) && !IsShift(m_input.modifier))
        FocusNextEditBox(true);
    // With boxes present but none focused, typed characters are drained, so they do not turn up
    // later in the box that gains the focus. A screen without boxes leaves the characters alone.
    if (!GetFirstEditBox() || GetFocusedEditBox())
        return;
    if (IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard()) {
        while (keyboard->GetChar() != 0) { }
    }
}

// The boxes keep the order in which they were added to the screen, and that order is also the Tab
// order.
std::vector<IntrusivePtr<GUIEditBox>> GUIScreen::GetEditBoxes() const
{
    std::vector<IntrusivePtr<GUIEditBox>> boxes;
    for (const IntrusivePtr<GUIBaseObject>& object : m_objects) {
        // The cast is unchecked at run time and rests on kType being reported by edit boxes alone.
        if (object->GetType() == GUIEditBox::kType)
            boxes.emplace_back(static_cast<GUIEditBox*>(object.Get()));
    }
    return boxes;
}

IntrusivePtr<GUIEditBox> GUIScreen::GetFirstEditBox() const
{
    std::vector<IntrusivePtr<GUIEditBox>> boxes = GetEditBoxes();
    return boxes.empty() ? nullptr : boxes.front();
}

IntrusivePtr<GUIEditBox> GUIScreen::GetFocusedEditBox() const
{
    for (const IntrusivePtr<GUIEditBox>& box : GetEditBoxes()) {
        if (box->HasFocus())
            return box;
    }
    return nullptr;
}

// Every box is first disabled, the chosen one included, and then told whether it has the focus. A
// chosen box that is not focusable leaves the screen with no focused box, just as null does.
void GUIScreen::SetFocusedEditBox(GUIEditBox* chosen)
{
    if (!IsAlive())
        return;
    for (const IntrusivePtr<GUIEditBox>& box : GetEditBoxes()) {
        box->SetEnabled(false);
        box->SetFocused(box == chosen && box->IsFocusable());
    }
}

void GUIScreen::FocusNextEditBox(bool selectAll)
{
    if (!IsAlive())
        return;
    std::vector<IntrusivePtr<GUIEditBox>> boxes = GetEditBoxes();
    auto focused = std::find_if(boxes.begin(), boxes.end(),
        [](const IntrusivePtr<GUIEditBox>& box) { return box->HasFocus(); });
    // Puts the boxes in the order they are to be tried. With A, B, C, D and the focus on B, the
    // rotation gives C, D, A, B, and dropping the last leaves C, D, A. If none of them qualifies,
    // B keeps the focus.
    if (focused != boxes.end())
        std::rotate(boxes.begin(), focused + 1, boxes.end());
    if (focused != boxes.end())
        boxes.pop_back();
    for (const IntrusivePtr<GUIEditBox>& box : boxes) {
        if (box->GetMode() != GUIEditBox::kModeEditable || !box->IsFocusable())
            continue;
        SetFocusedEditBox(box.Get());
        if (selectAll)
            box->SelectAll();
        return;
    }
}

void GUIScreen::ProcessInput()
{
    // A handler run from here may close the screen and release its last outside reference.
    IntrusivePtr<GUIScreen> self(this);
    int64_t now = CoreNow();
    // The time comparison limits the work to one pass per clock value, however often this is
    // called.
    if (!m_started || !m_root->IsAlive() || !Application::Instance()->IsActive() || now == m_lastInput)
        return;
    m_lastInput = now;
    m_takesInput = TakesInputThisFrame();
    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    // Moves the origin from the window's corner to its centre: at a width of 1024, a mouse x of
    // 100 becomes -412. Without a mouse the last position stays.
    int32_t x = mouse ? mouse->GetX() - static_cast<int32_t>(ScreenWidth) / 2 : m_input.x;
    int32_t y = mouse ? mouse->GetY() - static_cast<int32_t>(ScreenHeight) / 2 : m_input.y;
    Vector2 point(static_cast<float>(x), static_cast<float>(y));
    // The pass stops before any device is read, so m_input stays as it was. The dirty flags make
    // the cursor and hint be worked out again once the mouse is back.
    if (!ApproveAreas::IsOutside(this, point) || !IsInHitArea(point)) {
        m_cursorDirty = true;
        m_hintDirty = true;
        return;
    }
    // A suspended screen still updates its tree and widgets, but with the device state it had
    // before the suspension.
    if (!m_inputSuspended) {
        m_input.x = x;
        m_input.y = y;
        ReadDevices();
    }
    HandleEditBoxKeys();
    HandleDebugKeys();
    m_root->UpdateHover(m_input.x, m_input.y);
    m_root->UpdateInput();
    // Iterates over a copy, since an update may add or remove widgets; the copied references also
    // keep each widget alive until its turn is over.
    for (const IntrusivePtr<GUIBaseObject>& object : std::vector<IntrusivePtr<GUIBaseObject>>(m_objects))
        object->Update();
    m_input.prevX = m_input.x;
    m_input.prevY = m_input.y;
    if (m_takesInput) {
        UpdateCursor();
        UpdateHint();
    }
    // The previous values are stored after the tree and widgets have run, as those compare them
    // with the current ones.
    m_input.prevKey = m_input.key;
    m_input.prevModifier = m_input.modifier;
    // Runs on the pass where the left button goes up, after the tree has handled the release, and
    // needs prevLeft before it is overwritten below.
    if (!m_input.leftDown && m_input.prevLeft)
        m_root->ClearPressState();
    m_input.prevLeft = m_input.leftDown;
    m_input.prevRight = m_input.rightDown;
}

// The smallest world z wins. The comparison is strict, so on a tie the earlier component in the
// order of FindAllAt stays: of 5, 2 and 2 it is the first 2.
IntrusivePtr<GUIComponent> GUIScreen::LowestUnderMouse(
    const std::function<bool(const GUIComponent&)>& candidate) const
{
    IntrusivePtr<GUIComponent> winner;
    float lowest = std::numeric_limits<float>::max();
    for (const IntrusivePtr<GUIComponent>& component : m_root->FindAllAt(m_input.x, m_input.y)) {
        if (!candidate(*component))
            continue;
        float z = component->GetWorldPosition().z;
        if (z < lowest) {
            lowest = z;
            winner = component;
        }
    }
    return winner;
}

void GUIScreen::UpdateCursor()
{
    // A request beats the component under the mouse and is used up here. The dirty flag is left as
    // it is for the next pass, and 0 is a valid request.
    if (m_forcedCursor >= 0) {
        ApplyCursor(m_forcedCursor);
        m_forcedCursor = -1;
        return;
    }
    if (!m_cursorDirty)
        return;
    m_cursorDirty = false;
    IntrusivePtr<GUIComponent> winner = LowestUnderMouse([](const GUIComponent& component) {
        return component.GetCursor() != 0 && component.IsVisible() && component.IsEnabled();
    });
    // With nothing suitable under the mouse, the default cursor is set if this screen or nobody
    // owns the cursor, so one set by another screen survives.
    if (winner)
        ApplyCursor(winner->GetCursor());
    else if (s_cursorOwner == GetSerial() || s_cursorOwner == 0)
        ApplyCursor(0);
}

// A requested text goes first, then a requested node, and then the component under the mouse if
// the hint is dirty. Either request ends the pass and leaves the dirty flag for the next one.
void GUIScreen::UpdateHint()
{
    GameMouse& cursor = Cursor();
    if (m_pendingHint != kNoHint) {
        HintView::Show(cursor, m_pendingHint, m_pendingHintExtra);
        m_pendingHint = kNoHint;
        return;
    }
    if (m_pendingHintNode) {
        cursor.SetHint(m_pendingHintNode);
        m_pendingHintNode = nullptr;
        return;
    }
    if (!m_hintDirty)
        return;
    m_hintDirty = false;
    // A disabled component still qualifies if it forces its hint, unlike in the cursor search.
    IntrusivePtr<GUIComponent> winner = LowestUnderMouse([](const GUIComponent& component) {
        return (!component.GetHint().empty() || component.GetHintNode()) && component.IsVisible()
            && (component.IsEnabled() || component.GetForceHint());
    });
    if (!winner)
        HintView::Show(cursor, std::string());
    else if (winner->GetHintNode())
        cursor.SetHint(winner->GetHintNode(), winner->GetHintPlace());
    else
        HintView::Show(cursor, winner->GetHint(), winner->GetHintExtra());
}

IntrusivePtr<GUIComponent> GUIScreen::GetComponent(const std::string& componentName) const
{
    IntrusivePtr<GUIComponent> found = m_root ? m_root->FindChild(componentName, true) : nullptr;
    if (!found)
        LogLine(LogLevelWarning) << m_layoutPath << ": component not found: " << componentName;
    return found;
}

bool GUIScreen::SetHandler(const std::string& componentName, int32_t eventIndex, GUIComponent::Handler handler)
{
    IntrusivePtr<GUIComponent> found = m_root ? m_root->FindChild(componentName, true) : nullptr;
    if (!found) {
        LogLine(LogLevelWarning) << m_layoutPath << ": cannot set handler to component <" << componentName << ">";
        return false;
    }
    found->SetHandler(eventIndex, std::move(handler));
    return true;
}

// A layout without a "messagetext" component is accepted silently. The caption is set last, after
// the font and shadow it goes with.
void GUIScreen::SetMessageText(const std::string& text, int32_t font, int32_t shadowType)
{
    IntrusivePtr<GUIComponent> message = m_root->FindChild("messagetext", true);
    if (!message)
        return;
    message->GetCaptionStyle().font = font;
    message->SetCaptionShadow(shadowType, 0xFF000000, false);
    message->SetCaption(text);
}

void GUIScreen::RemoveObject(const GUIBaseObject* object)
{
    std::erase_if(m_objects, [object](const IntrusivePtr<GUIBaseObject>& entry) { return entry == object; });
}

// The widgets are gathered first, so Detach is free to change m_objects without disturbing the
// loop.
void GUIScreen::DetachObjectsOf(const GUIComponent* owner)
{
    std::vector<IntrusivePtr<GUIBaseObject>> owned;
    for (const IntrusivePtr<GUIBaseObject>& object : m_objects) {
        if (object->GetOwner() == owner)
            owned.push_back(object);
    }
    for (const IntrusivePtr<GUIBaseObject>& object : owned)
        object->Detach();
}

// Among equal names the widget added first wins. With a null component any widget matches;
// otherwise a widget without an owner is passed over.
IntrusivePtr<GUIBaseObject> GUIScreen::FindObject(const std::string& objectName, const GUIComponent* under) const
{
    for (const IntrusivePtr<GUIBaseObject>& object : m_objects) {
        if (object->name != objectName)
            continue;
        const GUIComponent* owner = object->GetOwner();
        if (!under || (owner && (owner == under || owner->HasAncestor(under))))
            return object;
    }
    LogLine(LogLevelWarning) << "GUIBaseObject not found: " << objectName;
    return nullptr;
}

bool GUIScreen::HasEnabledObject() const
{
    return std::any_of(m_objects.begin(), m_objects.end(),
        [](const IntrusivePtr<GUIBaseObject>& object) { return object->IsEnabled(); });
}

// A screen that declares no hit areas accepts the mouse everywhere.
bool GUIScreen::IsInHitArea(const Vector2& point) const
{
    if (m_hitAreas.empty())
        return true;
    return std::any_of(m_hitAreas.begin(), m_hitAreas.end(),
        [&point](const Rect& area) { return IsPointInRect(point, area.a, area.b); });
}

// The coordinates are cut towards zero before the search, so 10.9 is looked up as 10 and -0.5 as
// 0.
bool GUIScreen::IsOverComponent(const Vector2& point) const
{
    if (!m_root)
        return false;
    GUIComponent::List found
        = m_root->CollectAt(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    return std::any_of(found.begin(), found.end(),
        [](const IntrusivePtr<GUIComponent>& component) { return component->IsVisible(); });
}

bool GUIScreen::IsTop() const
{
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    return top && top->GetSerial() == GetSerial();
}

// Ownership passes to this screen whatever SetCursor returns.
bool GUIScreen::ApplyCursor(int32_t id)
{
    s_cursorOwner = GetSerial();
    return Cursor().SetCursor(id);
}

// Text and node requests replace each other, so the later call wins before the next input pass.
void GUIScreen::SetHintText(const std::string& text, int32_t value, const IntrusivePtr<SceneNode>& extra)
{
    m_pendingHint = text;
    m_pendingHintExtra = extra;
    m_pendingHintNode = nullptr;
    m_hintValue = value;
}

// A null node cancels whatever request was waiting, while the hint value stays unchanged.
void GUIScreen::SetHintNode(const IntrusivePtr<SceneNode>& node)
{
    m_pendingHint = kNoHint;
    m_pendingHintNode = node;
}
