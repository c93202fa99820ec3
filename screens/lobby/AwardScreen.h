#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "rules/AwardKind.h"

#include <array>
#include <cstdint>

// The own player's awards, held ones packed into the first slots in award order, sparkled now and then by stars.
class AwardScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/awardscreen.xml";
    static constexpr const char* kStarPath = "/-object/effect/gui/star.xml";
    static constexpr int64_t kStarPeriodMs = 800;
    // The stars go with the screen's layer and every layer above it up to this one.
    static constexpr int32_t kTopEffectLayer = 90;

    AwardScreen();

    void ProcessInput() override;

    const std::array<IntrusivePtr<GUIComponent>, kAwardKindCount>& GetSlots() const { return m_slots; }

    // The task clock's time of the last star burst of any award screen.
    static inline int64_t LastStarTime { 0 };

private:
    void FillSlots();
    void OnOk();
    void BurstStars(int64_t now);

    std::array<IntrusivePtr<GUIComponent>, kAwardKindCount> m_slots {};
};
