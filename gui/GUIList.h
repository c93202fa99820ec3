/*
 * Keeps the text of a list apart from the components that draw it, and holds the view as a few
 * numbers. The pixel scroll position is the leading value in both scroll modes; the first visible
 * line is worked out from it, and the selection is an index into all the lines. Between
 * BeginUpdate and EndUpdate, changes to the lines, the scroll position and the selection are only
 * stored, and the rebuild in EndUpdate applies them together.
 */
#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScrollBar.h"
#include "gui/SigSlot.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

class XMLElement;

// A clipped window onto a list of marked-up text lines, scrolled by pixels or whole lines through its own scroll
// bar and the wheel. Only the lines that fit plus one have components; scrolling re-captions them.
class GUIList : public GUIBaseObject, public sigslot::has_slots {
public:
    static constexpr int32_t kType = 5;
    // Sizes below this fall back to the default.
    static constexpr float kMinSize = 10.0f;
    // Also the size when the layout gives none.
    static constexpr float kDefaultSize = 100.0f;
    // Decides where a line is anchored: at minus half the width for left, plus half the width for
    // right, and 0 otherwise.
    enum EAlign { kCentre = 0, kLeft = 1, kRight = 2 };

    // From a "list" element of a layout, inside the hosting component.
    GUIList(GUIComponent& host, const XMLElement& element);
    // Makes a list without a component; Rebuild returns at once until Build has made one.
    GUIList() = default;
    ~GUIList() override;

    // A line height below 1 is measured from the font.
    bool Build(GUIComponent& host, float width, float height, float lineHeight, int32_t font, int32_t align);

    // Replaces all line components, so pointers taken from GetLineComponents before the call no
    // longer belong to the list.
    void Resize(float width, float height);
    void Rebuild();
    void UpdateScrollBar();
    void InsertLine(int32_t index, const std::string& text);
    // Keeps the end in view when the view showed it.
    void AddLine(const std::string& text);
    void SetLine(int32_t index, const std::string& text);
    void Clear();
    // Stored as given; the next rebuild clamps it to the content.
    void SetScrollPos(int32_t pixels);
    void ScrollToLine(int32_t line);
    void ScrollToEnd();
    void SetScrollByLine(bool byLine);
    void SetSelectable(bool selectable);
    void EnableScrollBar(bool on);
    void SetBackgroundColour(uint32_t colour);
    void SetSelectorColour(uint32_t colour);
    // A flag, not a count: one EndUpdate ends any number of these calls.
    void BeginUpdate() { m_updatesEnabled = false; }
    void EndUpdate();
    // An invalid index selects none.
    void Select(int32_t index);
    void SetCursorIndex(int32_t index) { Select(index); }
    void OnLinksChanged(long);

    int32_t GetType() const override { return kType; }
    void Detach() override;
    int32_t GetCount() const { return static_cast<int32_t>(m_lines.size()); }
    int32_t GetItemCount() const { return GetCount(); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetCount(); }
    // Returns a copy, empty for an index out of range.
    std::string GetLine(int32_t index) const;
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetScrollPos() const { return m_scrollPos; }
    int32_t GetSelected() const { return m_selected; }
    bool IsSelectable() const { return m_selectable; }
    bool HasScrollBar() const { return m_scrollBar != nullptr; }
    bool IsScrollByLine() const { return m_scrollByLine; }
    uint32_t GetBackgroundColour() const { return m_backgroundColour; }
    uint32_t GetSelectorColour() const { return m_selectorColour; }
    float GetLineHeight() const { return m_lineHeight; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetContentHeight() const { return static_cast<float>(m_lines.size()) * m_lineHeight; }
    int32_t GetPageLineCount() const;
    IntrusivePtr<GUIScrollBar> GetScrollBar() const { return m_scrollBar; }
    IntrusivePtr<GUIComponent> GetLineRoot() const { return m_lineRoot; }
    IntrusivePtr<GUIComponent> GetSelector() const { return m_selector; }
    const std::vector<IntrusivePtr<GUIComponent>>& GetLineComponents() const { return m_lineComponents; }

    void OnComponentEvent(int32_t event, GUIComponent& component);

private:
    void ReadElement(GUIComponent& host, const XMLElement& element);
    IntrusivePtr<SceneNode> Rectangle(float width, float height, uint32_t color) const;
    void SetRectangle(SceneNode& node, float width, float height) const;
    void Route(GUIComponent& component, std::initializer_list<int32_t> events);
    void FitRootHitSize();
    // A bar counts even while it is hidden because all the content fits.
    bool TakesMouse() const { return m_selectable || m_scrollBar; }
    void OnScrollBarChange();

    float m_width { kDefaultSize };
    float m_height { kDefaultSize };
    bool m_scrollByLine { false };
    int32_t m_shadowType { CaptionStyle::kNoShadow };
    uint32_t m_shadowColour { 0 };
    int32_t m_align { kCentre };
    uint32_t m_backgroundColour { 0 };
    uint32_t m_selectorColour { 0 };
    bool m_updatesEnabled { true };
    int32_t m_font { 0 };
    IntrusivePtr<GUIComponent> m_clipRoot;
    IntrusivePtr<GUIComponent> m_lineRoot;
    IntrusivePtr<GUIComponent> m_selector;
    IntrusivePtr<GUIScrollBar> m_scrollBar;
    // Written by Rebuild from the scroll position, so setting it alone does not scroll.
    int32_t m_firstLine { 0 };
    int32_t m_scrollPos { 0 };
    // -1 when nothing is selected. It is a row number and is not tied to the text, so an insertion
    // above leaves it unchanged.
    int32_t m_selected { -1 };
    bool m_selectable { false };
    std::vector<std::string> m_lines;
    float m_lineHeight { 0 };
    // The share last given to the bar; a change of 0.01 or less is not passed on.
    float m_lastThumbShare { 0 };
    // Ordered from the top of the view; the place of a component here equals its tag.
    std::vector<IntrusivePtr<GUIComponent>> m_lineComponents;
};
