#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScrollBar.h"

#include <cstdint>

class XMLElement;

// A clipped window onto the components that code places under its content root, scrolled by the wheel, by a
// vertical and a horizontal scroll bar and by dragging an empty spot; content smaller than the window sits at
// the chosen edge or in the middle.
class GUIScrollArea : public GUIBaseObject {
public:
    static constexpr int32_t kType = 8;
    static constexpr uint32_t kDefaultBackgroundColor = 0x55004488;
    static constexpr int32_t kDefaultWheelStep = 10;
    static constexpr float kDefaultScrollBarOffset = 2.0f;
    static constexpr int32_t kDragCursor = 2;
    static constexpr int32_t kNoAlignment = -1;

    // From a "scrollarea" element of a layout; its "component" children become the content.
    GUIScrollArea(GUIComponent& host, const XMLElement& element);
    ~GUIScrollArea() override;

    void Build(GUIComponent& host);
    void SetSize(int32_t width, int32_t height);
    void Refresh();
    // Clamped to the content; the matching bar follows.
    void SetScrollX(int32_t x);
    void SetScrollY(int32_t y);
    int32_t GetScrollX() const { return m_scrollX; }
    int32_t GetScrollY() const { return m_scrollY; }
    void UpdateScrollBars();
    void EnableHScrollBar(bool on);
    void EnableVScrollBar(bool on);
    // Hiding ends a drag.
    void SetVisible(bool visible);
    void SetRootEnabled(bool enabled);
    void ClearContent();
    // Measures what lies under the content root; a changed extent refreshes the area.
    void UpdateContentSize();

    // The drag state: enabling captures the mouse until the left button is released.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_dragging; }
    int32_t GetType() const override { return kType; }
    void Detach() override;
    // Once a frame: content placed or moved since is measured.
    void Update() override { UpdateContentSize(); }

    void SetDragToScroll(bool drag) { m_dragToScroll = drag; }
    bool IsDragToScroll() const { return m_dragToScroll; }
    int32_t GetContentWidth() const { return m_contentWidth; }
    int32_t GetContentHeight() const { return m_contentHeight; }
    int32_t GetViewWidth() const { return m_viewWidth; }
    int32_t GetViewHeight() const { return m_viewHeight; }
    IntrusivePtr<GUIComponent> GetRoot() const { return GetComponent(); }
    IntrusivePtr<GUIComponent> GetClipRoot() const { return m_clipRoot; }
    IntrusivePtr<GUIComponent> GetContentRoot() const { return m_contentRoot; }
    IntrusivePtr<GUIComponent> GetCaptureLayer() const { return m_layer; }
    IntrusivePtr<GUIScrollBar> GetVScrollBar() const { return m_vScrollBar; }
    IntrusivePtr<GUIScrollBar> GetHScrollBar() const { return m_hScrollBar; }

private:
    void ReadElement(GUIComponent& host, const XMLElement& element);
    IntrusivePtr<GUIScrollBar> MakeScrollBar(bool vertical);
    void UpdateScrollBar(GUIScrollBar& bar, bool wanted, int32_t content, int32_t view, float& lastShare);
    void ForgetComponents();
    void RemoveContent(const IntrusivePtr<GUIComponent>& child);
    void OnRootEvent(int32_t event, int32_t x, int32_t y);
    void OnLayerMove(int32_t x, int32_t y);

    IntrusivePtr<GUIScrollBar> m_vScrollBar;
    IntrusivePtr<GUIScrollBar> m_hScrollBar;
    IntrusivePtr<GUIComponent> m_clipRoot;
    IntrusivePtr<GUIComponent> m_contentRoot;
    IntrusivePtr<GUIComponent> m_layer;
    int32_t m_dragAnchorX { 0 };
    int32_t m_dragAnchorY { 0 };
    int32_t m_horizontalAlign { kNoAlignment };
    int32_t m_verticalAlign { kNoAlignment };
    bool m_dragToScroll { true };
    bool m_dragging { false };
    bool m_hScrollBarWanted { true };
    bool m_vScrollBarWanted { true };
    float m_lastVThumbShare { 0 };
    float m_lastHThumbShare { 0 };
    uint32_t m_backgroundColor { kDefaultBackgroundColor };
    float m_hScrollBarOffset { kDefaultScrollBarOffset };
    float m_vScrollBarOffset { kDefaultScrollBarOffset };
    int32_t m_scrollX { 0 };
    int32_t m_scrollY { 0 };
    int32_t m_viewWidth { 0 };
    int32_t m_viewHeight { 0 };
    int32_t m_contentWidth { 0 };
    int32_t m_contentHeight { 0 };
    int32_t m_originX { 0 };
    int32_t m_originY { 0 };
    int32_t m_contentOffsetX { 0 };
    int32_t m_contentOffsetY { 0 };
    int32_t m_wheelStep { kDefaultWheelStep };
};
