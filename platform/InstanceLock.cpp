/*
 * Lets one process hold a named lock and lets later ones ask it to show itself. Acquire keeps an
 * open file locked with flock, and the lock lasts as long as that descriptor. The holder then
 * calls Listen and polls TakeComeForwardRequest, while another process that finds the lock taken
 * connects through AskHolderToComeForward. Both sides derive the same paths from RuntimeFolder and
 * the name, so they must see the same environment.
 */
#include "platform/InstanceLock.h"

#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

std::string LockPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".lock";
}

std::string SocketPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".sock";
}

int OpenLockFile(const std::string& name)
{
    std::string folder = InstanceLock::RuntimeFolder();
    if (folder.empty())
        return -1;
    // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
    // held after Release.
    return open(LockPath(folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that memset has put there; a shortened
    // path would name another socket.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

}

InstanceLock::~InstanceLock()
{
    Release();
}

std::string InstanceLock::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is passed over: it would mean a different folder in each working directory.
    if (runtime && runtime[0] == '/')
        return runtime;
    std::string folder = "/tmp/tarvex-" + std::to_string(getuid());
    // An existing folder is no error yet; the checks below decide whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    // Another user may have made the folder first: use it only when it is ours and closed to others.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. The mask
    // 077 covers group and others: mode 0750 leaves 050 and is refused too.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()
        || (info.st_mode & 077) != 0)
        return "";
    return folder;
}

bool InstanceLock::IsHeld(const std::string& name)
{
    int file = OpenLockFile(name);
    if (file < 0)
        return false;
    // When the lock is free this takes it for a moment, and close gives it back. A lock held by
    // this same process through another descriptor also counts as held.
    bool held = flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(file);
    return held;
}

bool InstanceLock::AskHolderToComeForward(const std::string& name)
{
    std::string folder = RuntimeFolder();
    sockaddr_un address {};
    if (folder.empty() || !MakeAddress(SocketPath(folder, name), address))
        return false;
    int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // The byte has no meaning of its own, since the holder counts connections and never reads.
    // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
    bool sent = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && send(socket, "1", 1, MSG_NOSIGNAL) == 1;
    close(socket);
    return sent;
}

InstanceLock::State InstanceLock::Acquire(const std::string& name)
{
    // An earlier lock is given up first, even if the new one can't be had.
    Release();
    int file = OpenLockFile(name);
    if (file < 0)
        return State::Failed;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it.
        bool held = errno == EWOULDBLOCK;
        close(file);
        return held ? State::HeldElsewhere : State::Failed;
    }
    m_lock = file;
    m_socketPath = SocketPath(RuntimeFolder(), name);
    return State::Acquired;
}

bool InstanceLock::Listen()
{
    sockaddr_un address {};
    // Only the lock's holder gets past here, which is what makes removing the socket file below
    // permissible.
    if (m_lock < 0 || m_listener >= 0 || !MakeAddress(m_socketPath, address))
        return false;
    // Non-blocking, so that TakeComeForwardRequest returns at once when nobody is waiting.
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    // A socket file left by a holder that died is stale: the lock says nobody else listens.
    unlink(m_socketPath.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0) {
        close(listener);
        return false;
    }
    m_listener = listener;
    return true;
}

bool InstanceLock::TakeComeForwardRequest()
{
    if (m_listener < 0)
        return false;
    bool requested = false;
    // Empties the whole queue: three waiting connections give a single true.
    while (true) {
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            break;
        requested = true;
        close(connection);
    }
    return requested;
}

void InstanceLock::Release()
{
    // The socket file goes while the lock is still held. In the opposite order a new holder could
    // already have bound its own socket there, and this would delete it.
    if (m_listener >= 0) {
        close(m_listener);
        m_listener = -1;
        unlink(m_socketPath.c_str());
    }
    if (m_lock >= 0) {
        // Closing the descriptor releases the lock. The file stays, so that later processes lock
        // the same one.
        close(m_lock);
        m_lock = -1;
    }
    m_socketPath.clear();
}

// The handle must be an SDL_Window; null is ignored.
void BringWindowForward(void* window)
{
    if (!window)
        return;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    SDL_RestoreWindow(sdlWindow);
    SDL_RaiseWindow(sdlWindow);
}

}
