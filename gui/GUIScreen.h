#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/Screen.h"
#include "gui/SigSlot.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A screen whose components come from a layout file; each frame it turns the mouse and the keyboard into
// component events, and it closes by the "destroy" looks of its tree.
class GUIEditBox;

class GUIScreen : public Screen, public sigslot::has_slots {
public:
    using ClosedHandler = std::function<void(GUIScreen&)>;

    // The state of the devices in this frame, in GUI coordinates (origin at the screen centre).
    struct FrameInput {
        int32_t x { -1000 };
        int32_t y { -1000 };
        int32_t key { 0 };
        int32_t modifier { 0 };
        bool leftDown { false };
        bool rightDown { false };
        int32_t wheel { 0 };
        int32_t prevX { -10000 };
        int32_t prevY { -10000 };
        int32_t prevKey { 0 };
        int32_t prevModifier { 0 };
        bool prevLeft { false };
        bool prevRight { false };
    };

    struct Rect {
        Vector2 a;
        Vector2 b;
    };

    GUIScreen();
    ~GUIScreen() override;

    bool Load(const std::string& path);
    void Execute() override;
    bool IsGUIScreen() const override { return true; }
    // A screen whose layout could not be read shows nothing and leaves the input to the screens under it.
    bool LetsInputThrough() const override { return !m_loaded && !m_layoutPath.empty(); }
    void ProcessInput() override;
    void OnBecameTop() override;
    void Close(ClosedHandler onClosed);
    // With no on-closed callback.
    void Close() override { Close(nullptr); }

    IntrusivePtr<GUIComponent> GetRootComponent() const { return m_root; }
    IntrusivePtr<GUIComponent> GetComponent(const std::string& name) const;
    bool SetHandler(const std::string& name, int32_t eventIndex, GUIComponent::Handler handler);
    void SetMessageText(const std::string& text, int32_t font, int32_t shadowType);

    void AddObject(const IntrusivePtr<GUIBaseObject>& object) { m_objects.push_back(object); }
    void RemoveObject(const GUIBaseObject* object);
    // Detaches every widget declared in the component.
    void DetachObjectsOf(const GUIComponent* owner);
    IntrusivePtr<GUIBaseObject> FindObject(const std::string& name, const GUIComponent* under) const;
    // Only a widget of the asked type.
    template<class T>
    IntrusivePtr<T> GetObject(const std::string& name, const GUIComponent* under = nullptr) const
    {
        return IntrusivePtr<T>(dynamic_cast<T*>(FindObject(name, under).Get()));
    }
    const std::vector<IntrusivePtr<GUIBaseObject>>& GetObjects() const { return m_objects; }
    bool HasEnabledObject() const;

    // The keyboard focus among the screen's edit boxes: at most one has it.
    IntrusivePtr<GUIEditBox> GetFirstEditBox() const;
    IntrusivePtr<GUIEditBox> GetFocusedEditBox() const;
    // Null takes the focus from every box.
    void SetFocusedEditBox(GUIEditBox* box);
    // The next editable box after the focused one takes the focus, with all its text selected when asked.
    void FocusNextEditBox(bool selectAll);

    void AddHitArea(const Vector2& a, const Vector2& b) { m_hitAreas.push_back(Rect { a, b }); }
    bool IsInHitArea(const Vector2& point) const;
    bool IsOverComponent(const Vector2& point) const;
    bool IsTop() const;

    // One-shot requests taken by the next input frame.
    void SetCursor(int32_t id) { m_forcedCursor = id; }
    // The cursor asked for the next input frame; -1 for none.
    int32_t GetRequestedCursor() const { return m_forcedCursor; }
    bool ApplyCursor(int32_t id);
    void SetHintText(const std::string& text, int32_t value = 0, const IntrusivePtr<SceneNode>& extra = nullptr);
    void SetHintNode(const IntrusivePtr<SceneNode>& node);
    int32_t GetHintValue() const { return m_hintValue; }
    // The hint value every new screen starts with and passes with its hint texts.
    static inline int32_t DefaultHintValue { 0 };
    // The hint text or node asked for the next input frame.
    const std::string& GetPendingHintText() const { return m_pendingHint; }
    const IntrusivePtr<SceneNode>& GetPendingHintNode() const { return m_pendingHintNode; }

    void MarkCursorDirty() { m_cursorDirty = true; }
    void MarkHintDirty() { m_hintDirty = true; }
    bool IsCursorDirty() const { return m_cursorDirty; }
    bool TakesInput() const { return m_takesInput; }
    void SetInputSuspended(bool suspended) { m_inputSuspended = suspended; }
    bool IsInputSuspended() const { return m_inputSuspended; }
    const FrameInput& GetInput() const { return m_input; }
    const std::string& GetLayoutPath() const { return m_layoutPath; }
    bool HasCjkCaptions() const { return m_cjkCaptions; }
    bool IsLoaded() const { return m_loaded; }
    // Asked to close, its closing looks still running.
    bool IsClosing() const { return m_closing; }

    // The screen whose serial last set the game cursor; 0 for none.
    static int32_t GetCursorOwner() { return s_cursorOwner; }

private:
    bool ReadScreenElement(const XMLElement& element);
    void ReadHitArea(const XMLElement& element);
    void ReadDevices();
    bool TakesInputThisFrame() const;
    void HandleDebugKeys();
    void HandleEditBoxKeys();
    std::vector<IntrusivePtr<GUIEditBox>> GetEditBoxes() const;
    void UpdateCursor();
    void UpdateHint();
    IntrusivePtr<GUIComponent> LowestUnderMouse(const std::function<bool(const GUIComponent&)>& candidate) const;

    bool m_cjkCaptions { false };
    FrameInput m_input;
    std::vector<Rect> m_hitAreas;
    std::vector<IntrusivePtr<GUIBaseObject>> m_objects;
    bool m_loaded { false };
    std::string m_layoutPath;
    bool m_started { false };
    bool m_inputSuspended { false };
    bool m_takesInput { false };
    int32_t m_forcedCursor { -1 };
    std::string m_pendingHint;
    IntrusivePtr<SceneNode> m_pendingHintNode;
    IntrusivePtr<SceneNode> m_pendingHintExtra;
    int32_t m_hintValue { DefaultHintValue };
    int64_t m_lastRun { 0 };
    bool m_cursorDirty { true };
    bool m_hintDirty { true };
    IntrusivePtr<GUIComponent> m_root;
    ClosedHandler m_onClosed;
    bool m_closing { false };
    bool m_closedCalled { false };
    int64_t m_lastInput { 0 };

    static inline int32_t s_cursorOwner { 0 };
};

// Rectangles of approve dialogs that other screens must not take clicks from.
namespace ApproveAreas {
void Add(const GUIScreen* owner, const Vector2& a, const Vector2& b);
void RemoveAll(const GUIScreen* owner);
// False when the point lies in an area of another screen.
bool IsOutside(const GUIScreen* owner, const Vector2& point);
}

// The point lies in the rectangle of the two corners, given in any order.
bool IsPointInRect(const Vector2& point, const Vector2& a, const Vector2& b);
