#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct HttpResult {
    bool started { false }; // the client could be set up
    bool opened { false };  // the server answered with a status below 400
    size_t received { 0 };  // bytes of the answer's body in the buffer
};

// One GET of an http or https URL, redirects followed, proxies from the environment.
// Connecting may take timeoutMs, the whole exchange three times that. Reads at most capacity
// bytes of the body into buffer and drops the rest; a null buffer reads nothing.
HttpResult HttpGet(const std::string& url, uint32_t timeoutMs, void* buffer, size_t capacity);

}
