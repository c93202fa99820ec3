#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/GUIComponent.h"

#include <cstdint>
#include <functional>

// The experience bar that a screen builds into one of its components: the fill inside the current level, both
// levels with their thresholds, a caret carrying the experience and a title.
class ExpirienceGauge : public Object {
public:
    static constexpr const char* kBarPath = "/-object/status/expbar.xml";
    static constexpr const char* kIndicatorPath = "/-object/status/expbar-indicator.xml";
    static constexpr const char* kCaretPath = "/-object/status/expbar-caret.xml";
    // From this level on only the maximum-level title shows.
    static constexpr int16_t kMaxLevel = 50;
    static constexpr uint32_t kMaxLevelColor = 0xFFFFFF22;
    static constexpr const char* kCounterSound = "/sound/counter.ogg";
    // A value change within this time of the last check plays no effect.
    static constexpr int64_t kEffectWindowMs = 150;

    // Plays the fly-up effect on a caption node; installed by the program.
    static inline std::function<void(const IntrusivePtr<SceneNode>& node)> onFlyUpRequested;

    explicit ExpirienceGauge(const IntrusivePtr<GUIComponent>& parent);

    // Ignored for a negative experience or the experience already shown.
    void SetValues(int64_t experience, int64_t levelStart, int64_t nextLevel, int16_t level);
    void SetPosition(const Vector3& position);
    void SetVisible(bool visible);

    // A value change plays the fly-up effect and the counter sound; owners may clear it.
    bool playEffects { true };

    int16_t GetLevel() const { return m_level; }
    int64_t GetExperience() const { return m_experience; }
    int64_t GetNextLevel() const { return m_nextLevel; }
    // The share of the level reached, 0 to 1.
    float GetFill() const { return m_fill; }
    float GetWidth() const { return m_width; }
    IntrusivePtr<GUIComponent> GetRoot() const { return m_root; }
    IntrusivePtr<GUIComponent> GetIndicator() const { return m_indicator; }
    IntrusivePtr<GUIComponent> GetTitle() const { return m_title; }
    IntrusivePtr<GUIComponent> GetLevelLabel() const { return m_levelLabel; }
    IntrusivePtr<GUIComponent> GetNextLabel() const { return m_nextLabel; }
    IntrusivePtr<GUIComponent> GetCaret() const { return m_caret; }

private:
    IntrusivePtr<GUIComponent> MakeLabel(const Vector3& position, int32_t font);
    void Redraw();
    void PlayEffects();

    IntrusivePtr<GUIComponent> m_root;
    int64_t m_experience { -1 };
    int16_t m_level { 1 };
    int64_t m_levelStart { 0 };
    int64_t m_nextLevel { 1000 };
    float m_width { 0 };
    float m_fill { 0 };
    IntrusivePtr<GUIComponent> m_bar;
    IntrusivePtr<GUIComponent> m_indicator;
    IntrusivePtr<GUIComponent> m_title;
    IntrusivePtr<GUIComponent> m_levelLabel;
    IntrusivePtr<GUIComponent> m_nextLabel;
    IntrusivePtr<GUIComponent> m_caret;
    // Task-clock time of the last check outside the effect window.
    int64_t m_lastEffect { 0 };
};
