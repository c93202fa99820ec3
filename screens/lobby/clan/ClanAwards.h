#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScrollBar.h"
#include "gui/Icon.h"
#include "lobby/ClanMedalList.h"

#include <cstdint>
#include <string>
#include <vector>

// Award rows are at most this wide, in the clan window and on the arrangement board alike.
inline constexpr float kAwardRowWidth = 640.0f;
// Rows at most this much taller than their frame still fit without a scroll bar.
inline constexpr float kAwardScrollSlack = 5.0f;

// The medals in display order: the smaller order first, equal orders the greater id first.
std::vector<IntrusivePtr<ClanMedal>> SortAwardsForDisplay(const ClanMedalList& list);

// The icon an award's markup names; null when the icon sets lack it.
IntrusivePtr<Icon> FindAwardIcon(const std::string& markup);

// The component that shows one award in a row: tagged with the medal id, the icon as its caption, the medal's hint.
IntrusivePtr<GUIComponent> MakeAwardComponent(
    GUIComponent& root, const ClanMedal& medal, const std::string& markup, int32_t index, const Vector2& size);

// Lays award components out in rows centred on x = 0, one under the other from y = 0: a display order more than one
// past the previous one, or a row that would grow past the width, starts a new row.
class AwardRows {
public:
    void Add(const IntrusivePtr<GUIComponent>& component, int32_t order, const Vector2& size);
    // An award that takes no place but still counts for the row breaks.
    void PassOver(int32_t order) { m_previousOrder = order; }
    // Centres the open row.
    void Finish() { CloseRow(); }

private:
    void CloseRow();

    std::vector<IntrusivePtr<GUIComponent>> m_row;
    float m_rowWidth { 0 };
    float m_rowHeight { 0 };
    float m_y { 0 };
    int32_t m_previousOrder { 0 };
};

// A whole number of pixels for a scroll bar, which clamps it to its range; far-off content stays a number.
int32_t ToScrollBarValue(float value);

// Keeps scrolled content of the given bounds inside a frame of the given height centred on its parent's origin:
// content taller than the frame leaves no gap at either end, shorter content does not leave the frame. Returns the
// gap above the content before the move.
float ClampIntoFrame(Vector3& position, const Vector2& contentMin, const Vector2& contentMax, float frameHeight);

// Laid-out content under a root in a frame of the given height: its bounds relative to the root.
struct ScrolledContent {
    Vector2 min;
    Vector2 max;
    float height { 0 };
};

// Measures the content and places its root: content taller than the frame (past the slack) shows the bar, ranged
// over the overflow and at 0, and starts at the frame's top; shorter content is centred and hides the bar. True
// with the bar.
bool SettleScrolledContent(GUIComponent& root, GUIScrollBar* bar, float frameHeight, float depth, ScrolledContent& content);
