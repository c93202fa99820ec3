#pragma once

#include "platform/TcpSocket.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Resolves a host name to its first IPv4 address without holding the caller: a dotted address is
// taken at once, a name is looked up on a worker thread. The thread may outlive the lookup.
class HostLookup {
public:
    enum class State {
        Pending,
        Done,
        Failed,
    };

    HostLookup(const std::string& host, uint16_t port);
    ~HostLookup();

    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Waits at most timeoutMs for the answer.
    State Poll(int64_t timeoutMs);
    const SocketAddress& GetAddress() const { return m_address; }
    // The resolver's code (an errno value, or a negative resolver code) when it failed.
    int GetError() const { return m_error; }

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    SocketAddress m_address;
    State m_state { State::Pending };
    int m_error { 0 };
};

}
