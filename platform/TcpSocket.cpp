/*
 * Wraps IPv4 TCP sockets in functions that signal failure by their result and keep the error code
 * in a thread-local variable. A client resolves a host, creates a socket, makes it non-blocking
 * and connects, either in one waiting call or by starting the connect and polling it repeatedly.
 * After that it polls for readiness and sends or receives. A server listens and then accepts.
 * Addresses are in host byte order for callers and are swapped only around the system calls.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

// Each thread sees only its own code. A success does not clear it, so it has meaning only after a
// failed call.
thread_local int s_lastError { 0 };

// Must run before anything else that may change errno. The false result lets a bool function
// record the error and fail in one statement.
bool Fail()
{
    s_lastError = errno;
    return false;
}

sockaddr_in ToSockaddr(const SocketAddress& address)
{
    sockaddr_in native {};
    native.sin_family = AF_INET;
    native.sin_port = htons(address.port);
    native.sin_addr.s_addr = htonl(address.ip);
    return native;
}

// poll takes an int and reads a negative one as waiting forever, so a deadline already passed must
// become 0, an immediate check.
int ClampTimeout(int64_t timeoutMs)
{
    if (timeoutMs < 0)
        return 0;
    return timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs);
}

}

std::string ToDottedDecimal(uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) + "."
        + std::to_string(ip & 0xFF);
}

int GetLastSocketError()
{
    return s_lastError;
}

bool IsWouldBlockError(int error)
{
    // EINTR counts as well, since an interrupted call can simply be repeated like one that would
    // block.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

std::string DescribeSocketError(int error)
{
    // Resolver codes are negative and errno values positive, so the sign selects the right text
    // source.
    if (error < 0)
        return gai_strerror(error);
    char buffer[256] = {};
    return strerror_r(error, buffer, sizeof buffer);
}

SocketFailure ClassifySocketError(int error)
{
    switch (error) {
    case ECONNRESET:
    case ECONNABORTED:
        return SocketFailure::Reset;
    case EPIPE:
        return SocketFailure::Closed;
    case ETIMEDOUT:
        return SocketFailure::TimedOut;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return SocketFailure::Unreachable;
    default:
        return SocketFailure::Other;
    }
}

int CreateTcpSocket()
{
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts.
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0)
        Fail();
    return socket;
}

bool ResolveHost(const std::string& host, uint16_t port, SocketAddress& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || !found) {
        // EAI_SYSTEM only says that the real cause is in errno, so that value is stored instead.
        s_lastError = status == EAI_SYSTEM ? errno : status;
        return false;
    }
    // The cast holds because the hints restrict the results to AF_INET.
    const auto* native = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.ip = ntohl(native->sin_addr.s_addr);
    address.port = port;
    freeaddrinfo(found);
    return true;
}

bool SetNonBlocking(int socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    // The existing flags are read first because F_SETFL replaces the whole set.
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return Fail();
    return true;
}

bool ConnectSocket(int socket, const SocketAddress& address, int64_t timeoutMs)
{
    ConnectProgress progress = StartConnect(socket, address);
    if (progress == ConnectProgress::Pending)
        progress = PollConnect(socket, timeoutMs);
    // A connect still pending after the wait has left no error code, so one is supplied. The
    // attempt is not cancelled, and the socket remains the caller's to close.
    if (progress == ConnectProgress::Pending)
        s_lastError = ETIMEDOUT;
    return progress == ConnectProgress::Done;
}

ConnectProgress StartConnect(int socket, const SocketAddress& address)
{
    sockaddr_in native = ToSockaddr(address);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
        return ConnectProgress::Done;
    if (errno == EINPROGRESS)
        return ConnectProgress::Pending;
    Fail();
    return ConnectProgress::Failed;
}

ConnectProgress PollConnect(int socket, int64_t timeoutMs)
{
    pollfd entry { socket, POLLOUT, 0 };
    int ready = ::poll(&entry, 1, ClampTimeout(timeoutMs));
    // A signal says nothing about the connection, so the caller is told to poll again.
    if (ready < 0 && errno == EINTR)
        return ConnectProgress::Pending;
    if (ready < 0) {
        Fail();
        return ConnectProgress::Failed;
    }
    if (ready == 0)
        return ConnectProgress::Pending;
    // A socket becomes writable when the connect ends either way, so SO_ERROR must tell success
    // from failure.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) < 0) {
        Fail();
        return ConnectProgress::Failed;
    }
    if (error != 0) {
        s_lastError = error;
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Done;
}

int TimedOutError()
{
    return ETIMEDOUT;
}

bool PollSocket(int socket, bool wantRead, bool wantWrite, int64_t timeoutMs, SocketReadiness& ready)
{
    ready = {};
    pollfd entry { socket, static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0 };
    int count = ::poll(&entry, 1, ClampTimeout(timeoutMs));
    // An interrupted poll counts as a success with nothing ready, as the flags were cleared above.
    if (count < 0)
        return errno == EINTR ? true : Fail();
    // poll reports these conditions without being asked. They mark only the directions the caller
    // wanted, whose next call then meets the error.
    const bool broken = entry.revents & (POLLERR | POLLHUP | POLLNVAL);
    ready.readable = wantRead && ((entry.revents & POLLIN) || broken);
    ready.writable = wantWrite && ((entry.revents & POLLOUT) || broken);
    return true;
}

int64_t ReceiveFromSocket(int socket, void* buffer, int64_t count)
{
    ssize_t got = ::recv(socket, buffer, static_cast<size_t>(count), 0);
    if (got < 0)
        Fail();
    return got;
}

int64_t SendToSocket(int socket, const void* data, int64_t count)
{
    // The system may take fewer bytes than count; the caller must send the rest. With
    // MSG_NOSIGNAL, a closed connection shows up as EPIPE.
    ssize_t sent = ::send(socket, data, static_cast<size_t>(count), MSG_NOSIGNAL);
    if (sent < 0)
        Fail();
    return sent;
}

void ShutdownSocket(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

void CloseSocket(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

void ResetSocket(int socket)
{
    if (socket < 0)
        return;
    // Lingering for zero seconds makes close drop unsent data and send a reset.
    linger immediate { 1, 0 };
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    ::close(socket);
}

int ListenTcp(const SocketAddress& address, int backlog, uint16_t& port)
{
    int listener = CreateTcpSocket();
    if (listener < 0)
        return kInvalidSocket;
    // Lets a restarted server bind a port whose earlier connections are still in TIME_WAIT.
    int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in native = ToSockaddr(address);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&native), sizeof native) < 0 || ::listen(listener, backlog) < 0) {
        // The code is saved before close, which may change errno.
        Fail();
        ::close(listener);
        return kInvalidSocket;
    }
    // With port 0 the system picks the number during bind, so the bound address is read back.
    socklen_t size = sizeof native;
    getsockname(listener, reinterpret_cast<sockaddr*>(&native), &size);
    port = ntohs(native.sin_port);
    return listener;
}

int AcceptConnection(int listener)
{
    // On Linux the accepted socket does not inherit the listener's flags: close-on-exec is
    // requested again, and the socket starts out blocking.
    int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0)
        Fail();
    return socket;
}

// The size is a request: Linux caps it at a system limit and doubles it for its own bookkeeping.
// The same holds for the send buffer.
bool SetReceiveBufferSize(int socket, int32_t bytes)
{
    if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) < 0)
        return Fail();
    return true;
}

bool SetSendBufferSize(int socket, int32_t bytes)
{
    if (setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) < 0)
        return Fail();
    return true;
}

}
