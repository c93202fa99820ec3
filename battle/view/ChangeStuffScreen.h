#pragma once

#include "battle/world/GameContainer.h"
#include "gui/Screen.h"

#include <cstdint>

// The battle screen that exchanges items between a unit and a container or another own unit.
class ChangeStuffScreen : public Screen {
public:
    static constexpr int32_t kNoSlot = -1;

    explicit ChangeStuffScreen(bool tutorial = false);

    void ProcessInput() override { }

    // The acting unit's team slot, the other unit's slot (-1 for none) and the container to exchange with.
    void Fill(int32_t actingSlot, int32_t otherSlot, const IntrusivePtr<GameContainer>& container);

    bool IsTutorial() const { return m_tutorial; }
    int32_t GetActingSlot() const { return m_actingSlot; }
    int32_t GetOtherSlot() const { return m_otherSlot; }
    const IntrusivePtr<GameContainer>& GetContainer() const { return m_container; }

private:
    bool m_tutorial { false };
    int32_t m_actingSlot { kNoSlot };
    int32_t m_otherSlot { kNoSlot };
    IntrusivePtr<GameContainer> m_container;
};
