#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kInvalidSocket = -1;

// An IPv4 address and port, both in host byte order.
struct SocketAddress {
    uint32_t ip { 0 };
    uint16_t port { 0 };
};

inline constexpr uint32_t kLoopbackAddress = 0x7F000001;

std::string ToDottedDecimal(uint32_t ip);

// Every failing call below leaves its code here (an errno value, or a negative resolver code),
// as the program's one thread reads it right after the call.
int GetLastSocketError();
bool IsWouldBlockError(int error);
// The system's words for such a code.
std::string DescribeSocketError(int error);

// What a failed call's code says of the connection.
enum class SocketFailure {
    Reset,
    // The peer had closed: writing found the connection gone.
    Closed,
    // The system gave up waiting for the peer.
    TimedOut,
    Unreachable,
    Other,
};

SocketFailure ClassifySocketError(int error);

int CreateTcpSocket();
// The first IPv4 address of the name.
bool ResolveHost(const std::string& host, uint16_t port, SocketAddress& address);
bool SetNonBlocking(int socket);
// Waits at most timeoutMs for the peer's answer; the socket must be non-blocking.
bool ConnectSocket(int socket, const SocketAddress& address, int64_t timeoutMs);

enum class ConnectProgress {
    Pending,
    Done,
    Failed,
};

// Begins connecting a non-blocking socket; Pending while the peer has not answered yet.
ConnectProgress StartConnect(int socket, const SocketAddress& address);
// Waits at most timeoutMs for a connect in progress to end.
ConnectProgress PollConnect(int socket, int64_t timeoutMs);
// The code a connect that never got an answer ends with.
int TimedOutError();

struct SocketReadiness {
    bool readable { false };
    bool writable { false };
};

// Readable also covers a closed or failed connection, so that the next read reports it.
// False on failure; a time-out is a success with nothing ready.
bool PollSocket(int socket, bool wantRead, bool wantWrite, int64_t timeoutMs, SocketReadiness& ready);

// Bytes read, 0 when the peer has closed, -1 on failure (would-block included).
int64_t ReceiveFromSocket(int socket, void* buffer, int64_t count);
// Bytes taken, -1 on failure (would-block included). Never raises SIGPIPE.
int64_t SendToSocket(int socket, const void* data, int64_t count);

void ShutdownSocket(int socket);
void CloseSocket(int socket);
// Closes with a reset instead of an orderly close, as a peer that drops its connection does.
void ResetSocket(int socket);

// For a loopback server: listens on the address (port 0 picks a free one) and reports the port.
int ListenTcp(const SocketAddress& address, int backlog, uint16_t& port);
int AcceptConnection(int listener);
bool SetReceiveBufferSize(int socket, int32_t bytes);
bool SetSendBufferSize(int socket, int32_t bytes);

}
