#pragma once

#include "battle/view/CellEffectManager.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/task/Timer.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "media/SceneNode.h"
#include "model/world/MapCanvas.h"

#include <cstdint>
#include <functional>
#include <string>

// The one view of the battle map: the root under which every battle visual hangs, the isometric projection of
// cells, smooth scrolling, the black bands around the map, the tutorial's cell hint, the highlight rectangle and
// the stacks of floating cell labels.
class MapView : public MapCanvas {
public:
    static constexpr int32_t kDefaultSize = 50;
    static constexpr float kCellHalfWidth = 30.0f;
    static constexpr float kCellHalfHeight = 15.0f;
    static constexpr float kPlacedDepth = -20.0f;
    static constexpr const char* kHighlightNode = "/-object/status/highlight_area.xml";
    static constexpr float kHighlightDepth = -2.1f;
    static constexpr int32_t kBackgroundLayer = 0;
    static constexpr int32_t kBandLayer = 2;
    static constexpr int32_t kOverlayLayer = 3;
    static constexpr int32_t kLabelLayer = 6;
    static constexpr uint32_t kBandColor = 0xFF000000;
    static constexpr float kHintRise = 55.0f;
    static constexpr float kHintDepth = -20.0f;
    static constexpr float kLabelDepth = -100.0f;
    static constexpr int64_t kLabelLifetime = 1500;
    // Smooth scrolling: no move this close to the target; the speed is the distance, clamped, per fifth of a second.
    static constexpr float kScrollDeadZone = 3.0f;
    static constexpr float kScrollMinDistance = 4.0f;
    static constexpr float kScrollMaxDistance = 600.0f;
    static constexpr float kScrollSpeedFactor = 5.0f;

    // Makes the tutorial's callout around a hint text; without it the hint shows no callout.
    std::function<IntrusivePtr<SceneNode>(const std::string& text)> onHintCalloutRequested;

    MapView();
    ~MapView() override = default;

    static MapView* Instance() { return Singleton<MapView>::Instance(); }

    bool IsInside(const CellPoint& cell) const;
    Vector2 GetScrollPosition() const;
    void SetScrollPosition(const Vector2& position);
    Vector3 CellToScreen(const CellPoint& cell, bool addScroll) const override;
    CellPoint ScreenToCell(const Vector2& point, bool subtractScroll) const;
    // The scroll position itself read as a map point, in fractional cells: the map's centre cell less it is the
    // cell at the screen centre.
    Vector2 GetScrollPositionInCells() const;
    bool IsCellOnScreen(const CellPoint& cell) const;
    void PlaceNode(const CellPoint& cell, const IntrusivePtr<SceneNode>& node, int32_t spawnDelay,
        int32_t layer) override;
    // False, and nothing changes, for a point whose cell lies off the map.
    bool ScrollTo(const Vector2& point, bool smooth);
    // Scrolls and drops a finished label stack; the first call after creation, SetTimer or Clear only notes the time.
    void Update();
    // Moves the view towards the scroll target; false when it is already there.
    bool ScrollStep(int64_t elapsedMs);
    void SetTimer(const IntrusivePtr<Timer>& timer);

    void Setup(int32_t width, int32_t height, const IntrusivePtr<SceneNode>& background) override;
    // Empties the view at a battle's end: the root goes with every visual under it and a new one takes its place.
    void Clear();

    // A negative x or an empty text only removes the hint.
    void ShowCellHint(const CellPoint& cell, const std::string& text);
    void ShowCellHighlight(const CellPoint& from, const CellPoint& to) override;
    void AnimateRisingLabel(const IntrusivePtr<SceneNode>& label, int32_t delay, const CellPoint& cell);
    void AnimateFadingLabel(const IntrusivePtr<SceneNode>& label, int32_t delay, const CellPoint& cell);

    const IntrusivePtr<SceneNode>& GetRoot() const override { return m_root; }
    const IntrusivePtr<SceneNode>& GetBackground() const override { return m_background; }
    const IntrusivePtr<SceneNode>& GetOverlay() const { return m_overlay; }
    const IntrusivePtr<SceneNode>& GetHighlight() const { return m_highlight; }
    const IntrusivePtr<SceneNode>& GetHint() const { return m_hint; }
    const CellPoint& GetHintCell() const { return m_hintCell; }
    const Vector2& GetScrollTarget() const { return m_scrollTarget; }
    const IntrusivePtr<Timer>& GetTimer() const { return m_timer; }
    const IntrusivePtr<CellEffectManager>& GetEffects() const { return m_effects; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

private:
    void RemoveNode(IntrusivePtr<SceneNode>& node);
    // False at a zero scale.
    bool ToFractionalCell(const Vector2& point, Vector2& cell) const;
    // Runs the label on the game timer for the delay and its lifetime, centred and on the labels' layer.
    int64_t PrepareLabel(const IntrusivePtr<SceneNode>& label, int32_t delay);

    int16_t m_width { kDefaultSize };
    int16_t m_height { kDefaultSize };
    CellPoint m_hintCell { -1, -1 };
    IntrusivePtr<SceneNode> m_root;
    IntrusivePtr<SceneNode> m_overlay;
    IntrusivePtr<SceneNode> m_background;
    IntrusivePtr<SceneNode> m_highlight;
    IntrusivePtr<SceneNode> m_hint;
    Vector2 m_scrollTarget;
    int64_t m_lastUpdate { 0 };
    IntrusivePtr<Timer> m_timer;
    IntrusivePtr<CellEffectManager> m_effects;
};
