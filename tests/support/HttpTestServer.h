#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on 127.0.0.1 for tests: answers GET requests from a table of paths,
// in its own thread, until it is destroyed. Unknown paths get 404.
class HttpTestServer {
public:
    struct Answer {
        int status { 200 };
        std::string body;
        std::string location; // for redirects
        bool silent { false }; // read the request, then never answer

        static Answer Ok(const std::string& body) { return WithStatus(200, body); }
        static Answer WithStatus(int status, const std::string& body)
        {
            Answer answer;
            answer.status = status;
            answer.body = body;
            return answer;
        }
        static Answer Redirect(const std::string& location)
        {
            Answer answer = WithStatus(302, "");
            answer.location = location;
            return answer;
        }
        static Answer Silent()
        {
            Answer answer;
            answer.silent = true;
            return answer;
        }
    };

    HttpTestServer();
    ~HttpTestServer();

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void Set(const std::string& path, const Answer& answer);
    std::string Url(const std::string& path) const;
    uint16_t Port() const { return m_port; }
    std::vector<std::string> RequestLines() const;

private:
    void Run();
    void Handle(int connection);

    int m_listener { -1 };
    int m_wake[2] { -1, -1 };
    uint16_t m_port { 0 };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_requestLines;
    std::vector<int> m_heldConnections;
};
