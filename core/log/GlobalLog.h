#pragma once

#include "core/log/Log.h"
#include "core/object/Singleton.h"

#include <mutex>

// Holds the main log and the program's one global lock.
class GlobalLog {
public:
    GlobalLog();
    virtual ~GlobalLog() = default;

    static GlobalLog* Instance() { return Singleton<GlobalLog>::Instance(); }

    IntrusivePtr<Log> GetLog() const { return m_log; }
    // Later lines go to this log; a line being written stays with the old one. A null log changes nothing.
    void SetLog(const IntrusivePtr<Log>& log);
    std::recursive_mutex& GetLock() { return m_lock; }

private:
    std::recursive_mutex m_lock;
    IntrusivePtr<Log> m_log;
};
