#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUITabStyle.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class XMLElement;

// One tab of a strip: a caption in a normal and a selected form, a hint, the caller's id and four flags.
class GUITabItem : public Object {
public:
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kSelected = 1;
    // A fixed caption width below this means the caption is measured.
    static constexpr float kMinFixedWidth = 1.0f;

    GUITabItem(const std::string& caption, const std::string& hint, int64_t id, bool removable);
    // From an "item" or "tab" element of a strip.
    explicit GUITabItem(const XMLElement& element);

    // The selected caption follows while it is empty.
    void SetCaption(const std::string& text, int32_t font);
    // Ignored for an empty text; fills an empty normal caption too.
    void SetSelectedCaption(const std::string& text, int32_t font);
    // Caption box sizes of both states: even measured widths, or the fixed widths.
    void MeasureCaptions();
    // Clears the flags and sizes; the item is visible again.
    void Reset();

    std::string hint;
    int64_t id { 0 };
    bool removable { false };
    bool highlighted { false };
    bool rightAligned { false };
    bool visible { true };
    std::array<std::string, 2> captions;
    std::array<int32_t, 2> fonts {};
    std::array<float, 2> fixedWidths {};
    std::array<Vector2, 2> sizes;
    std::array<float, 2> measuredWidths {};
};

// A row of tabs of a fixed length that shows as many tabs as fit and scrolls by whole tabs through two arrows and
// the wheel. Its components are made once and reused by every rebuild; screens react through callbacks by event.
class GUITab : public GUIBaseObject {
public:
    using Callback = void (*)(const IntrusivePtr<GUITab>&, int32_t);

    static constexpr int32_t kType = 9;
    static constexpr int32_t kPoolSize = 30;
    static constexpr int32_t kCallbackCount = 23;
    static constexpr int32_t kCloseCallback = 18;
    static constexpr int32_t kSwitchCallback = 19;
    static constexpr int32_t kHoldCallback = 20;
    // Presses and clicks are ignored this long after a tab was switched by the mouse.
    static constexpr int64_t kSwitchGuardMs = 100;
    // Tags of the arrows and the root.
    static constexpr int32_t kRightArrowTag = -1;
    static constexpr int32_t kLeftArrowTag = -2;
    static constexpr int32_t kRootTag = -10;
    enum EOrientation { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

    // From a "tabsheets" element of a layout, inside the hosting component.
    GUITab(GUIComponent& host, const XMLElement& element);
    GUITab() = default;
    ~GUITab() override;

    // False, with a warning, without a style: nothing is built then.
    bool Build(GUIComponent& host, const IntrusivePtr<GUITabStyle>& style, float width);

    // Before the item at the position; at the end past the last, at the front at 0 or below.
    void InsertItem(const IntrusivePtr<GUITabItem>& item, int32_t position);
    void RemoveItem(int32_t index);
    void Clear();
    // An invalid index selects none.
    bool Select(int32_t index);
    void SetFirstVisible(int32_t index);
    void SetWidth(float width);
    void SetOrientation(int32_t orientation);
    void BeginUpdate() { m_updatesEnabled = false; }
    void EndUpdate();
    void Rebuild();

    int32_t GetType() const override { return kType; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetFirstVisible() const { return m_firstVisible; }
    int32_t GetLastVisible() const { return m_lastVisible; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetUsedWidth() const { return m_usedWidth; }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    int32_t GetCount() const { return GetItemCount(); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
    IntrusivePtr<GUITabItem> GetItem(int32_t index) const;
    int32_t IndexOf(const GUITabItem* item) const;
    IntrusivePtr<GUITabItem> FindItem(int64_t id) const;
    const IntrusivePtr<GUITabStyle>& GetStyle() const { return m_style; }
    void SetHandler(int32_t event, Callback callback);
    // The caption box of a state with the close button's room.
    float CaptionSpace(const GUITabItem& item, int32_t state) const;
    float TabWidth(const GUITabItem& item, int32_t state) const;

    // Callback 8 with the selection (only while updates are enabled), 20 with the selection, 19 with the value.
    void FireChange();
    void FireHold();
    void FireSwitch(int32_t value);

    IntrusivePtr<GUIComponent> GetTabComponent(int32_t slot) const;
    IntrusivePtr<GUIComponent> GetLeftArrow() const { return m_leftArrow; }
    IntrusivePtr<GUIComponent> GetRightArrow() const { return m_rightArrow; }
    IntrusivePtr<GUIComponent> GetLeftArrowHighlight() const { return m_leftArrowHighlight; }
    IntrusivePtr<GUIComponent> GetRightArrowHighlight() const { return m_rightArrowHighlight; }
    IntrusivePtr<SceneNode> GetLineNode() const { return m_lineNode; }

    void OnComponentEvent(int32_t event, GUIComponent& component);

private:
    void ReadElement(GUIComponent& host, const XMLElement& element);
    void Fire(int32_t slot, int32_t value);
    IntrusivePtr<GUIComponent> MakeArrow(GUIComponent& root, bool left);
    void MakeTab(GUIComponent& root, int32_t slot);
    void Route(GUIComponent& component, std::initializer_list<int32_t> events);
    float SumWidths(int32_t from, int32_t selectedState) const;
    bool CanOverflow() const;
    void ScrollBack();
    bool LayOutTab(int32_t slot, int32_t index, bool overflow, float& x);
    // A point of the strip's own frame as it lies on the screen, turned and mirrored with the strip.
    Vector2 TurnedOffset(float x, float y) const;
    IntrusivePtr<SceneNode> CreateTabImage(int32_t state, float captionWidth, bool highlighted) const;
    void UpdateLine(float lineX);
    void UpdateArrows(int32_t stopIndex);

    int32_t m_lastVisible { 0 };
    bool m_autoClose { false };
    bool m_autoSwitch { true };
    bool m_enableScroll { true };
    std::vector<IntrusivePtr<GUITabItem>> m_items;
    IntrusivePtr<GUITabStyle> m_style;
    bool m_updatesEnabled { true };
    float m_width { 0 };
    float m_height { 0 };
    float m_usedWidth { 0 };
    float m_extraLineWidth { 0 };
    int32_t m_firstVisible { 0 };
    int32_t m_selected { -1 };
    std::array<Callback, kCallbackCount> m_callbacks {};
    IntrusivePtr<GUIComponent> m_leftArrow;
    IntrusivePtr<GUIComponent> m_rightArrow;
    IntrusivePtr<GUIComponent> m_leftArrowHighlight;
    IntrusivePtr<GUIComponent> m_rightArrowHighlight;
    float m_edgeWidth { 0 };
    float m_captionOffset { 0 };
    float m_arrowWidth { 0 };
    float m_arrowHeight { 0 };
    int32_t m_orientation { kTop };
    IntrusivePtr<SceneNode> m_lineNode;
    std::vector<IntrusivePtr<GUIComponent>> m_tabs;
    // Positions of the shown tabs, for pushing the right-aligned group to the end.
    std::array<float, kPoolSize> m_tabX {};
};
