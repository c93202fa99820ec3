#pragma once

#include <string>
#include <sys/types.h>

// Whether a program of that name is on the PATH (Xvfb, or a tool that reads the server).
bool IsOnPath(const std::string& program);

// A throwaway X server (Xvfb) without a window manager, on a display number of its own choosing, so that tests
// running at once never meet; stopped at the end.
class XvfbServer {
public:
    XvfbServer(int width, int height);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N" once the server takes connections; empty when it did not start.
    const std::string& Display() const { return m_display; }
    // Ends the server under its clients.
    void Stop();

private:
    pid_t m_process { -1 };
    std::string m_display;
};
