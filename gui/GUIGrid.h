#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGridItem.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIVocabulary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class XMLElement;

// Items in a fixed set of cells: a matrix of equal cells, or one column of rows as tall as their items, scrolled
// by pixels. Each visible cell gets a fresh copy of its item's node at every rebuild (an item that makes its node
// holds it only while shown); a selector quad marks the selected item, and a vertical scroll bar shows while the
// content is taller than the grid.
class GUIGrid : public GUIBaseObject {
public:
    using Handler = std::function<void(const IntrusivePtr<GUIGrid>&, int32_t index)>;

    static constexpr int32_t kType = 4;
    static constexpr int32_t kMatrix = 0;
    static constexpr int32_t kList = 1;
    static constexpr float kDefaultScrollBarOffset = 2.0f;

    // Read when a grid is constructed; code may change them before it makes grids.
    static inline uint32_t DefaultBackgroundColor = 0x55004488;
    static inline uint32_t DefaultCellColor1 = 0x22000000;
    static inline uint32_t DefaultCellColor2 = 0x44000000;
    static inline uint32_t DefaultSelectorColor = 0x44FFFF00;
    // The rows of a list grid are at least this tall.
    static inline float DefaultRowHeight = 16.0f;

    GUIGrid(GUIComponent& parent, int32_t columns, int32_t rows, float cellWidth, float cellHeight);
    GUIGrid(GUIComponent& parent, float width, float height);
    // From a "grid" element of a layout.
    GUIGrid(GUIComponent& parent, const XMLElement& element);
    ~GUIGrid() override;

    int32_t GetType() const override { return kType; }
    void Detach() override;

    // Inserts at the end, then scrolls so that the last cell count of items fill the cells.
    void AddItem(const IntrusivePtr<GUIGridItem>& item);
    void InsertItem(int32_t index, const IntrusivePtr<GUIGridItem>& item);
    void RemoveItem(int32_t index);
    void Clear();
    IntrusivePtr<GUIGridItem> GetItem(int32_t index) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
    int32_t GetCellCount() const { return m_columns * m_rows; }

    // An invalid index means none; an inactive item is not selected.
    void Select(int32_t index);
    int32_t GetSelected() const { return m_selected; }
    // Stored as given; the next rebuild clamps it.
    void SetScrollPos(int32_t pixels);
    int32_t GetScrollPos() const { return m_scrollPos; }
    // Scrolls to the row after the items before the index.
    void ScrollTo(int32_t index);
    int32_t GetFirstVisibleItem() const { return m_firstVisible; }
    // Height of the rows of the items from ... to, the range clamped to -1 ... count - 1.
    float ContentHeight(int32_t from, int32_t to) const;
    // The item in the first visible cell for a scroll position, and how far that row is scrolled.
    std::pair<int32_t, float> FirstVisibleItem(int32_t scrollPos) const;

    void BeginUpdate() { m_updatesEnabled = false; }
    void EndUpdate();
    void Rebuild();
    void UpdateScrollBar();
    void EnableScrollBar(bool enable);
    bool HasScrollBar() const { return m_scrollBar != nullptr; }

    void SetRootEnabled(bool enabled);
    bool IsComponentEnabled() const { return m_root && m_root->IsOwnEnabled(); }
    void SetSelectable(bool selectable) { m_selectable = selectable; }
    bool IsSelectable() const { return m_selectable; }
    // A tint of 0 gives the selected item a shadow instead.
    void SetSelectorColor(uint32_t color, uint32_t tint);
    void SetCellColors(uint32_t color1, uint32_t color2);
    // The cursors of the cells of active and of inactive items; 0 is the default cursor.
    void SetCellCursors(int32_t active, int32_t inactive);
    void SetBackgroundColor(uint32_t color);
    void SetSelectedExtraHeight(float extra) { m_selectedExtraHeight = extra; }
    void SetHandler(int32_t index, Handler handler);
    void FireChange();
    void FireSwitch(int32_t index);

    int32_t GetLayoutType() const { return m_type; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    IntrusivePtr<GUIComponent> GetRoot() const { return m_root; }
    IntrusivePtr<GUIComponent> GetClipRoot() const { return m_clipRoot; }
    IntrusivePtr<GUIComponent> GetLineRoot() const { return m_lineRoot; }
    IntrusivePtr<GUIComponent> GetSelector() const { return m_selector; }
    const GUIComponent::List& GetCells() const { return m_cells; }
    const GUIComponent::List& GetExtraComponents() const { return m_extraComponents; }
    IntrusivePtr<GUIScrollBar> GetScrollBar() const { return m_scrollBar; }

private:
    void ReadElement(GUIComponent& parent, const XMLElement& element);
    void SettleMatrixCells(bool fixedCell);
    void Build(GUIComponent& parent);
    void BuildCells();
    void ForgetComponents();
    float RowHeight(int32_t index) const;
    void ClampScrollPos();
    // Hides the selector and parks the extra components out of sight.
    void HideAll();
    // Fills the cell and places the selector on it when it shows the selected item.
    void FillCell(GUIComponent& cell, int32_t index, float cellHeight, bool enabled);
    void PlaceSelector(const GUIComponent& cell, const GUIGridItem& item, float cellHeight, float shift);
    void OnCellEvent(int32_t event, const GUIComponent& component);
    void OnScrollBarChanged();

    int32_t m_type { kMatrix };
    int32_t m_columns { 1 };
    int32_t m_rows { 1 };
    float m_cellWidth { 0 };
    float m_cellHeight { 0 };
    float m_width { 0 };
    float m_height { 0 };
    float m_selectedExtraHeight { 0 };
    float m_scrollBarOffset { kDefaultScrollBarOffset };
    uint32_t m_backgroundColor { DefaultBackgroundColor };
    uint32_t m_cellColor1 { DefaultCellColor1 };
    uint32_t m_cellColor2 { DefaultCellColor2 };
    uint32_t m_selectorColor { DefaultSelectorColor };
    uint32_t m_selectionTint { 0 };
    bool m_selectable { false };
    bool m_updatesEnabled { true };
    int32_t m_scrollPos { 0 };
    int32_t m_firstVisible { 0 };
    int32_t m_selected { -1 };
    std::vector<IntrusivePtr<GUIGridItem>> m_items;
    // The items shown at the last rebuild that make their nodes.
    std::vector<IntrusivePtr<GUIGridItem>> m_shownItems;
    GUIComponent::List m_cells;
    GUIComponent::List m_extraComponents;
    IntrusivePtr<GUIComponent> m_root;
    IntrusivePtr<GUIComponent> m_clipRoot;
    IntrusivePtr<GUIComponent> m_lineRoot;
    IntrusivePtr<GUIComponent> m_selector;
    IntrusivePtr<GUIScrollBar> m_scrollBar;
    std::array<Handler, kEventCount> m_handlers;
    int32_t m_activeCursor { 1 };
    int32_t m_inactiveCursor { 0 };
    float m_lastThumbShare { 0 };
};
