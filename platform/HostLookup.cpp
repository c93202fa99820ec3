/*
 * Resolves a host name on a detached thread while its owner polls for the answer. A dotted IPv4
 * address is done at once, without a thread. Otherwise the thread fills a mutex-guarded block, and
 * Poll copies the outcome out once.
 */
#include "platform/HostLookup.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

struct HostLookup::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    bool done { false };
    bool resolved { false };
    int error { 0 };
    SocketAddress address;
};

HostLookup::HostLookup(const std::string& host, uint16_t port)
    : m_shared(std::make_shared<Shared>())
{
    in_addr numeric {};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        m_address = { ntohl(numeric.s_addr), port };
        m_state = State::Done;
        return;
    }
    // The thread keeps its own reference to the block and copies of the arguments, so the object
    // may be destroyed before the lookup ends.
    std::thread([shared = m_shared, host, port] {
        SocketAddress address;
        bool resolved = ResolveHost(host, port, address);
        int error = GetLastSocketError();
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->resolved = resolved;
        shared->error = error;
        shared->address = address;
        shared->answered.notify_all();
    }).detach();
}

HostLookup::~HostLookup() = default;

HostLookup::State HostLookup::Poll(int64_t timeoutMs)
{
    if (m_state != State::Pending)
        return m_state;
    std::unique_lock lock(m_shared->mutex);
    // A timeout of 0 or less only checks; the predicate guards against spurious wakeups.
    m_shared->answered.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs), [this] { return m_shared->done; });
    if (!m_shared->done)
        return m_state;
    m_address = m_shared->address;
    m_error = m_shared->error;
    m_state = m_shared->resolved ? State::Done : State::Failed;
    return m_state;
}

}
