#pragma once

#include "core/task/Task.h"
#include "platform/InstanceLock.h"

// Held by the loader while it runs: the program does not start beside it.
inline constexpr const char* kLauncherBlockName = "LauncherQuorrel";
// Held by the running program from start-up to exit.
inline constexpr const char* kInstanceBlockName = "TarvexCore";

// Answers a later start's request to come forward by raising the window.
class ComeForwardTask : public Task {
public:
    ComeForwardTask(platform::InstanceLock& lock, void* window);
    void Execute() override;

private:
    platform::InstanceLock& m_lock;
    void* m_window { nullptr };
};
