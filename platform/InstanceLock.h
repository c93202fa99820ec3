#pragma once

#include <string>

namespace platform {

// A named lock shared between processes of one user: a file locked with flock in $XDG_RUNTIME_DIR
// (else /tmp/tarvex-$UID). The holder may listen on a Unix-domain socket beside the lock, through
// which a later process asks it to come forward.
class InstanceLock {
public:
    enum class State {
        Acquired,
        HeldElsewhere,
        Failed, // the lock file could not be made; the caller carries on without it
    };

    InstanceLock() = default;
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The folder of the locks and sockets, made for the user only; empty when it cannot be made.
    static std::string RuntimeFolder();
    // True while another open lock of that name is held; the test itself keeps nothing.
    static bool IsHeld(const std::string& name);
    // Connects to the holder's socket and asks it to come forward. False when nobody listens.
    static bool AskHolderToComeForward(const std::string& name);

    State Acquire(const std::string& name);
    // Only for the holder.
    bool Listen();
    // True once for every request that arrived since the last call.
    bool TakeComeForwardRequest();
    void Release();

private:
    std::string m_socketPath;
    int m_lock { -1 };
    int m_listener { -1 };
};

// Restores a minimised window and raises it above the others (the engine's window handle).
void BringWindowForward(void* window);

}
