/*
 * Serves prepared answers over loopback from one background thread, which takes connections one
 * after another, reads a request up to its blank line and looks up its path. The socket listens
 * before the thread starts, so Url can be used as soon as the constructor returns. The test and
 * the server's thread share the answers and request lines under m_mutex; a byte in the m_wake pipe
 * ends the loop.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// A send may take just part of the data, hence the loop. With MSG_NOSIGNAL a client that has gone
// gives an error here instead of a SIGPIPE that would end the program.
void SendAll(int connection, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t done = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return;
        sent += static_cast<size_t>(done);
    }
}

}

HttpTestServer::HttpTestServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, which getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start the HTTP test server");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer()
{
    char stop = 0;
    (void)::write(m_wake[1], &stop, 1);
    // After the join no other thread uses m_heldConnections or the descriptors, so they can be
    // closed without the lock.
    m_thread.join();
    for (int connection : m_heldConnections)
        ::close(connection);
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void HttpTestServer::Set(const std::string& path, const Answer& answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = answer;
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> HttpTestServer::RequestLines() const
{
    std::lock_guard lock(m_mutex);
    return m_requestLines;
}

void HttpTestServer::Run()
{
    while (true) {
        pollfd waits[2] = { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(waits, 2, -1) < 0)
            continue;
        if (waits[1].revents)
            return;
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            Handle(connection);
    }
}

void HttpTestServer::Handle(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd wait { connection, POLLIN, 0 };
        // Five seconds without data end the reading; what has arrived by then is still recorded
        // and answered.
        if (::poll(&wait, 1, 5000) <= 0)
            break;
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    std::string line = request.substr(0, request.find("\r\n"));
    // For "GET /a HTTP/1.1" pathStart is 4 and the next space is at 6, which leaves "/a". A query
    // string stays part of the path.
    size_t pathStart = line.find(' ') + 1;
    std::string path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);

    Answer answer = Answer::WithStatus(404, "not found");
    {
        // The answer is copied out under the lock, so that a slow client does not hold up Set or
        // RequestLines.
        std::lock_guard lock(m_mutex);
        m_requestLines.push_back(line);
        auto found = m_answers.find(path);
        if (found != m_answers.end())
            answer = found->second;
    }
    if (answer.silent) {
        // Kept open so that the client goes on waiting instead of seeing a close; the destructor
        // closes it.
        m_heldConnections.push_back(connection);
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) + "\r\n";
    if (!answer.location.empty())
        response += "Location: " + answer.location + "\r\n";
    response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
    SendAll(connection, response);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}
