#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Action.h"
#include "gui/Screen.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <memory>

// The black fade between two screens: at its switch point it takes the screen it is leaving
// away and runs its action, which pushes the new screen.
class TransitionScreen : public Screen {
public:
    static constexpr int64_t kSwitchPointMs = 500;
    static constexpr int64_t kDurationMs = 1000;
    static constexpr int32_t kFadeLayer = 99;

    explicit TransitionScreen(bool fade);
    ~TransitionScreen() override;

    void SetAction(std::unique_ptr<Action> action) { m_action = std::move(action); }
    void Execute() override;
    void ProcessInput() override { }

    IntrusivePtr<SceneNode> GetFadeNode() const { return m_fadeNode; }
    bool HasSwitched() const { return m_switched; }

private:
    int64_t m_start { 0 };
    IntrusivePtr<SceneNode> m_fadeNode;
    bool m_switched { false };
    std::unique_ptr<Action> m_action;
    IntrusivePtr<Screen> m_leaving;
};
