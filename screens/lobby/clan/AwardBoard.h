#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScrollBar.h"
#include "model/lobby/ClanMedalList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Laid-out content under a root in a frame of the given height: its bounds relative to the root.
struct ScrolledContent {
    Vector2 min;
    Vector2 max;
    float height { 0 };
};

// One award on a board, laid out without being drawn.
struct AwardPlace {
    IntrusivePtr<ClanMedal> medal;
    // The centre of its icon under the board's root.
    Vector2 position;
    // Its icon's display size.
    Vector2 size;

    // Where its component stands under the root.
    Vector3 GetPosition() const;
    // Its component's hit box, a little smaller than the icon.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
};

// A clan's shown awards in rows under a root component, centred on x = 0, scrolled by the wheel and a bar inside a
// frame centred on the root's parent: a display order more than one past the previous one, or a row that would grow
// past the row width, starts a new row. Every award has its place; only the rows in the frame have components (the
// icon as the caption, tagged with the medal id, the medal's hint), made as the rows scroll in and let go as they
// leave.
class AwardBoard {
public:
    struct Frame {
        float height { 0 };
        // The root's depth.
        float depth { 0 };
        float wheelStep { 0 };
        bool largeIcons { false };
    };
    // What a screen adds to each component made, such as its handlers.
    using Decorate = std::function<void(const IntrusivePtr<GUIComponent>&)>;

    // The bar may be null.
    void Bind(const IntrusivePtr<GUIComponent>& root, const IntrusivePtr<GUIScrollBar>& bar, const Frame& frame,
        Decorate decorate = nullptr);

    // Lays out the sorted medals of order 0 and up that have an icon, the root losing its other children; the medal
    // passed over takes no place, but its order still counts for the row breaks. Content taller than the frame (past
    // the slack) shows the bar, ranged over the overflow and at 0, and starts at the frame's top; shorter content is
    // centred and hides the bar. True with the bar.
    bool LayOut(const std::vector<IntrusivePtr<ClanMedal>>& sorted, const ClanMedal* passedOver = nullptr);

    // The wheel's notches move the rows, kept inside the frame; nothing while the bar is hidden.
    void Wheel(int32_t notches);
    // The rows follow the bar; nothing while it is hidden.
    void FollowBar();
    // Keeps the rows inside the frame, the bar following when asked; nothing while the bar is hidden.
    void Clamp(bool moveBar);

    const std::vector<AwardPlace>& GetPlaces() const { return m_places; }
    // The place of the medal; null when the board does not show it.
    const AwardPlace* FindPlace(uint32_t medalId) const;
    // The components of the awards in view, in display order.
    const std::vector<IntrusivePtr<GUIComponent>>& GetComponents() const { return m_components; }
    // The places of the awards in view, one for each component.
    std::span<const AwardPlace> GetShownPlaces() const
    {
        return std::span<const AwardPlace>(m_places).subspan(m_madeBegin, m_components.size());
    }
    IntrusivePtr<GUIComponent> GetRoot() const { return m_root; }

private:
    // A row of places and the span it takes, with what its icons draw.
    struct Row {
        size_t first { 0 };
        size_t end { 0 };
        float top { 0 };
        float bottom { 0 };
    };

    // The places and rows, and the bounds of what the icons draw at their places; false when they draw nothing.
    bool PlaceInRows(
        const std::vector<IntrusivePtr<ClanMedal>>& sorted, const ClanMedal* passedOver, ScrolledContent& drawn);
    void PlaceContent();
    // Components for the rows in the frame (all of them while the content fits), none for the others.
    void ShowRowsInView();
    void KeepComponents(size_t begin, size_t end);
    IntrusivePtr<GUIComponent> MakeComponent(size_t index) const;

    IntrusivePtr<GUIComponent> m_root;
    IntrusivePtr<GUIScrollBar> m_bar;
    Frame m_frame;
    Decorate m_decorate;
    std::vector<AwardPlace> m_places;
    std::vector<Row> m_rows;
    ScrolledContent m_content;
    bool m_scrolling { false };
    // The components of the places from m_madeBegin on.
    std::vector<IntrusivePtr<GUIComponent>> m_components;
    size_t m_madeBegin { 0 };
};
