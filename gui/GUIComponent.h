#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Named.h"
#include "core/util/Vector3.h"
#include "gui/CaptionStyle.h"
#include "gui/EventData.h"
#include "gui/GUIVocabulary.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GUIBaseObject;
class GUIScreen;
class XMLElement;

// The document element of a layout file and its name; null for a missing file or one that is not XML.
IntrusivePtr<XMLElement> ReadLayoutDocument(const std::string& path, std::string& rootName);

// One node of a GUI tree: a scene node that events swap by their recipes, a caption, a hint, child components and
// program handlers by event index.
class GUIComponent : public Object, public Named {
public:
    using Handler = std::function<void(const IntrusivePtr<GUIComponent>&, int32_t x, int32_t y)>;
    using List = std::vector<IntrusivePtr<GUIComponent>>;

    // The mouse point of events that the mouse did not cause.
    static constexpr int32_t kNoPoint = -10000;
    static constexpr int32_t kTypeButton = 1;
    static constexpr int32_t kDefaultCursor = 1;

    enum EEvent : int32_t {
        kClick = 1,
        kRightClick = 2,
        kMouseIn = 3,
        kMouseOut = 4,
        kMouseMove = 5,
        kLeftPressed = 6,
        kLeftReleased = 7,
        kChange = 8,
        kCreate = 9,
        kDestroy = 10,
        kOnEnable = 11,
        kOnDisable = 12,
        kOnShow = 13,
        kOnHide = 14,
        kDoubleClick = 15,
        kWheelForward = 16,
        kWheelBackward = 17,
        kHoldRepeat = 21,
        kDragStart = 22,
    };

    GUIComponent();
    ~GUIComponent() override;
    GUIComponent(const GUIComponent&) = delete;
    GUIComponent& operator=(const GUIComponent&) = delete;

    // A child read from a component file; unattached when the file cannot be read.
    static IntrusivePtr<GUIComponent> ConstructFromFile(GUIComponent& parent, const std::string& path);
    // A child built by program code from a copy of the template (or an empty node).
    static IntrusivePtr<GUIComponent> ConstructChild(GUIComponent& parent, const IntrusivePtr<SceneNode>& node,
        int32_t type);

    // The child elements of a component element; false for an element without any.
    bool ParseSubtags(const XMLElement& element);

    virtual bool HitTest(int32_t x, int32_t y) const;

    void FireEvent(int32_t index, int32_t x, int32_t y);
    bool PlayEvent(const std::string& name);
    void Click(bool left);
    void ApplyEventData(const EventData& recipe);
    bool FindEvent(const std::string& name, IntrusivePtr<EventData>& recipe) const;
    void BindEvent(int32_t index, const IntrusivePtr<EventData>& recipe);
    void BindEvent(const std::string& name, const IntrusivePtr<EventData>& recipe);
    void SetHandler(int32_t index, Handler handler);
    bool HasHandler(int32_t index) const { return index >= 0 && index < kEventCount && m_handlers[index]; }

    void SetCaption(const std::string& text);
    const std::string& GetCaption() const { return m_caption; }
    CaptionStyle& GetCaptionStyle() { return m_captionStyle; }
    void SetCaptionColor(uint32_t color, bool reapply);
    // Upper left, upper right, lower right, lower left; all 0 is no gradient.
    void SetCaptionGradient(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool reapply);
    void SetCaptionShadow(int32_t shadowType, uint32_t shadowColor, bool reapply);
    void SetHint(const std::string& text);
    const std::string& GetHint() const { return m_hint; }
    // A ready-made hint shown in place of the text: beside the mouse, or standing on a point of the screen (its bottom
    // left corner there), as the one hint of the moment all the same.
    void SetHintNode(const IntrusivePtr<SceneNode>& node, const std::optional<Vector3>& place = std::nullopt)
    {
        m_hintNode = node;
        m_hintPlace = place;
    }
    IntrusivePtr<SceneNode> GetHintNode() const { return m_hintNode; }
    const std::optional<Vector3>& GetHintPlace() const { return m_hintPlace; }
    void SetHintExtra(const IntrusivePtr<SceneNode>& node) { m_hintExtra = node; }
    IntrusivePtr<SceneNode> GetHintExtra() const { return m_hintExtra; }
    bool GetForceHint() const { return m_forceHint; }
    // The hint shows even while the component is disabled.
    void SetForceHint(bool force) { m_forceHint = force; }

    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    bool IsOwnVisible() const { return m_visible; }
    bool IsOwnEnabled() const { return m_enabled; }
    bool IsVisible() const;
    bool IsEnabled() const;
    // Shows or hides the node trees of the subtree from the effective visibility.
    void ApplyVisibility(bool visible);

    // The input of the subtree for one frame of its screen.
    void UpdateInput();
    // Every component of the subtree learns whether the point is inside it.
    void UpdateHover(int32_t x, int32_t y);
    void ClearPressState();
    void ClearDragFlags();
    void ResetHotkeyArm();

    bool IsAlive() const;
    bool HasAncestor(const GUIComponent* component) const;
    IntrusivePtr<GUIComponent> FindChild(const std::string& name, bool recursive) const;
    IntrusivePtr<GUIComponent> FindChildAt(int32_t x, int32_t y, bool enabledOnly, bool visibleOnly) const;
    // Every descendant under the point, a component before its children.
    List FindAllAt(int32_t x, int32_t y) const;
    List CollectAt(int32_t x, int32_t y) const { return FindAllAt(x, y); }
    const List& GetChildren() const { return m_children; }
    void RemoveChild(const IntrusivePtr<GUIComponent>& child);
    void FitHitAreaToNode(bool visibleOnly);

    void SetPosition(float x, float y, float z);
    void SetPositionVec(const Vector3& position);
    Vector3 GetPosition() const;
    Vector3 GetWorldPosition() const;

    GUIComponent* GetParent() const { return m_parent; }
    GUIScreen* GetScreen() const { return m_screen; }
    void SetScreen(GUIScreen* screen) { m_screen = screen; }
    IntrusivePtr<SceneNode> GetNode() const { return m_node; }
    IntrusivePtr<SceneNode> GetCaptionNode() const { return m_captionNode; }
    // Moves the component's node under the given node, so that it follows that node on screen.
    void SetParentNode(const IntrusivePtr<SceneNode>& node);
    GUIBaseObject* GetUserObject() const { return m_userObject; }
    void SetUserObject(GUIBaseObject* object) { m_userObject = object; }
    int32_t GetType() const { return m_type; }
    int32_t GetCursor() const { return m_cursor; }
    void SetCursor(int32_t cursor);
    int32_t GetHotkey() const { return m_hotkey; }
    void SetHotkey(int32_t key) { m_hotkey = key; }
    int32_t GetWidth() const { return m_width; }
    void SetWidth(int32_t width) { m_width = width; }
    int32_t GetHeight() const { return m_height; }
    void SetHeight(int32_t height) { m_height = height; }
    void SetCenter(int32_t x, int32_t y);
    // Where the hit area's centre lies from the node.
    int32_t GetCenterX() const { return m_centerX; }
    int32_t GetCenterY() const { return m_centerY; }
    int64_t GetTag() const { return m_tag; }
    void SetTag(int64_t tag) { m_tag = tag; }
    int32_t GetLayer() const { return m_layer; }
    bool IsMouseInside() const { return m_mouseInside; }
    bool IsHovered() const { return m_hovered; }
    bool IsAnimating() const { return m_animating; }
    const std::string& GetLastEvent() const { return m_lastEvent; }
    const std::map<std::string, std::string>& GetParameters() const { return m_parameters; }

    static int32_t GetLiveCount() { return s_liveCount; }

private:
    void Reset();
    void Adopt(GUIComponent& parent);
    void ParseElement(const std::string& tag, const XMLElement& element);
    void ParseCaption(const XMLElement& element);
    void ParseInclude(const XMLElement& element);
    void ParseEvent(const XMLElement& element);
    void AttachChildNodes();
    void AttachOwnNode();
    void DetachOwnNode();
    bool ScreenTakesInput() const;
    void MarkScreenHint();
    void MarkScreenCursor();
    void ApplyLayer();
    void BuildCaptionNode(const std::string& text);
    void BuildCaptionIfAny();
    void ApplyMouseOut();
    void UpdateMouseInside(int32_t x, int32_t y, int64_t now);
    void UpdateHotkey(int32_t x, int32_t y);

    GUIComponent* m_parent { nullptr };
    GUIScreen* m_screen { nullptr };
    std::string m_lastEvent;
    CaptionStyle m_captionStyle;
    bool m_mouseInside { false };
    bool m_autoHitArea { false };
    bool m_pressedInside { false };
    bool m_dragStarted { false };
    int32_t m_pressX { 0 };
    int32_t m_pressY { 0 };
    int64_t m_holdBase { 0 };
    int32_t m_holdInterval { 0 };
    bool m_leftWasDown { false };
    bool m_rightWasDown { false };
    bool m_hovered { false };
    bool m_animating { false };
    IntrusivePtr<SceneNode> m_attachNode;
    GUIBaseObject* m_userObject { nullptr };
    int32_t m_type { kTypeButton };
    int32_t m_cursor { kDefaultCursor };
    int32_t m_hotkey { 0 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    int64_t m_tag { 0 };
    bool m_enabled { true };
    bool m_visible { true };
    std::string m_hint;
    std::optional<Vector3> m_hintPlace;
    IntrusivePtr<SceneNode> m_hintExtra;
    IntrusivePtr<SceneNode> m_hintNode;
    std::string m_caption;
    int32_t m_centerX { 0 };
    int32_t m_centerY { 0 };
    bool m_forceHint { false };
    int32_t m_layer { -1 };
    bool m_hotkeyArmed { false };
    IntrusivePtr<SceneNode> m_node;
    IntrusivePtr<SceneNode> m_captionNode;
    List m_children;
    int32_t m_releaseX { -1 };
    int32_t m_releaseY { -1 };
    int64_t m_releaseTime { 0 };
    std::map<std::string, IntrusivePtr<EventData>> m_events;
    std::map<std::string, std::string> m_parameters;
    std::array<Handler, kEventCount> m_handlers;

    static inline int32_t s_liveCount { 0 };
};

// Shows or hides the component; a missing one is left alone.
inline void SetShown(const IntrusivePtr<GUIComponent>& component, bool shown)
{
    if (component)
        component->SetVisible(shown);
}

// Sets the component's caption; a missing one is left alone.
inline void SetCaptionOf(const IntrusivePtr<GUIComponent>& component, const std::string& caption)
{
    if (component)
        component->SetCaption(caption);
}
