#pragma once

#include "core/task/Task.h"
#include "platform/InstanceLock.h"

#include <memory>

// Held by the loader while it runs: the program does not start beside it.
inline constexpr const char* kLauncherBlockName = "LauncherQuorrel";
// Held by the running program from start-up to exit.
inline constexpr const char* kInstanceBlockName = "TarvexCore";

// Answers a later start's request to come forward by raising the window. Shares the lock, so that
// it stays valid for as long as the task lives in the task manager.
class ComeForwardTask : public Task {
public:
    ComeForwardTask(std::shared_ptr<platform::InstanceLock> lock, void* window);
    void Execute() override;

private:
    std::shared_ptr<platform::InstanceLock> m_lock;
    void* m_window { nullptr };
};
