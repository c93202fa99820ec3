#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScrollbarStyle.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <functional>
#include <string>

class XMLElement;

// A bar with an arrow at each end, a track and a draggable thumb, holding a value from 0 to a maximum. It is built
// vertically; a horizontal bar is the same tree turned by a quarter turn. The player's changes are reported through
// one callback; a host that drives the bar itself sets length, steps, maximum, thumb share and value.
class GUIScrollBar : public GUIBaseObject {
public:
    using ChangeCallback = std::function<void(const IntrusivePtr<GUIScrollBar>&)>;

    static constexpr int32_t kType = 6;
    static constexpr int32_t kDefaultPageStep = 6;
    // The extent of the capture layer that holds the mouse during a drag.
    static constexpr int32_t kCaptureSize = 10000;

    // From a "scrollbar" element of a layout, inside the hosting component.
    GUIScrollBar(GUIComponent& host, const XMLElement& element);
    // By code; the callback is kept only when the style was found.
    GUIScrollBar(GUIComponent& host, const std::string& styleName, bool vertical, float length,
        ChangeCallback onChange);
    ~GUIScrollBar() override;

    // False, with a warning, without a style: nothing is built then, while the setters still keep their numbers.
    bool Build(GUIComponent& host, const IntrusivePtr<GUIScrollbarStyle>& style, bool vertical, float length);

    void SetLength(float length);
    // Track, arrows, thumb and sizes from the length and the thumb share, then the value placed again.
    void Layout();
    // Clamped to 0 ... 1.
    void SetThumbShare(float share);
    void SetVisible(bool visible);
    // Clamped to 0 ... maximum; the same value again only when forced. The callback is not called.
    void SetValue(int32_t value, bool forced = false);
    int32_t GetValue() const { return m_value; }
    void SetMaxValue(int32_t maximum);
    int32_t GetMaxValue() const { return m_maximum; }
    // Both keep the absolute value.
    void SetPageStep(int32_t step);
    void SetArrowStep(int32_t step);
    int32_t GetPageStep() const { return m_pageStep; }
    int32_t GetArrowStep() const { return m_arrowStep; }
    float GetLength() const { return m_length; }
    float GetThickness() const { return m_thickness; }
    void SetChangeCallback(ChangeCallback onChange) { m_onChange = std::move(onChange); }

    // The drag state: enabling captures the mouse until the left button is released.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_dragging; }
    void SetText(const std::string& text) override;
    int32_t GetType() const override { return kType; }

    bool IsVertical() const { return m_vertical; }
    float GetThumbShare() const { return m_thumbShare; }
    float GetTrackLength() const { return m_trackLength; }
    float GetThumbLength() const { return m_thumbLength; }
    float GetArrowLength() const { return m_arrowLength; }
    IntrusivePtr<GUIScrollbarStyle> GetStyle() const { return m_style; }
    IntrusivePtr<GUIComponent> GetFirstArrow() const { return m_firstArrow; }
    IntrusivePtr<GUIComponent> GetSecondArrow() const { return m_secondArrow; }
    IntrusivePtr<GUIComponent> GetThumb() const { return m_thumb; }
    IntrusivePtr<GUIComponent> GetCaptureLayer() const { return m_captureLayer; }
    IntrusivePtr<SceneNode> GetIndicator() const { return m_indicator; }

private:
    void ReadElement(GUIComponent& host, const XMLElement& element);
    void ReleaseParts();
    IntrusivePtr<GUIComponent> MakeRoot(GUIComponent& host);
    IntrusivePtr<GUIComponent> MakeArrow(GUIComponent& root, int32_t direction);
    void MakeThumbAndLayer(GUIComponent& root);
    void BuildThumbImages();
    // Across and along the bar's axis, turned for a horizontal bar.
    void SetHitSize(GUIComponent& component, float across, float along) const;
    float FreeTravel() const;
    void PlaceThumb();
    void UpdateIndicator();
    float AlongAxis(int32_t x, int32_t y) const;
    float AlongAxis(const Vector3& point) const;
    bool IsOverThumb(int32_t x, int32_t y) const;
    void DragTo(int32_t x, int32_t y, float offset);
    void Step(int32_t direction);
    void Report();

    void OnRootClick(int32_t x, int32_t y);
    void OnLayerMove(int32_t x, int32_t y);
    void OnLayerRelease(int32_t x, int32_t y);
    void OnThumbPress(int32_t x, int32_t y);
    void OnThumbLeave();

    std::string m_styleName;
    ChangeCallback m_onChange;
    int32_t m_pageStep { kDefaultPageStep };
    int32_t m_arrowStep { 1 };
    IntrusivePtr<GUIScrollbarStyle> m_style;
    IntrusivePtr<GUIComponent> m_firstArrow;
    IntrusivePtr<GUIComponent> m_secondArrow;
    IntrusivePtr<GUIComponent> m_thumb;
    IntrusivePtr<GUIComponent> m_captureLayer;
    IntrusivePtr<SceneNode> m_indicator;
    bool m_indicatorShown { true };
    bool m_vertical { true };
    int32_t m_maximum { 1 };
    int32_t m_value { 0 };
    float m_thumbShare { 0 };
    float m_thickness { 0 };
    float m_arrowLength { 0 };
    float m_thumbThickness { 0 };
    float m_thumbLength { 0 };
    float m_length { 0 };
    float m_trackLength { 0 };
    float m_dragOffset { 0 };
    bool m_dragging { false };
};
