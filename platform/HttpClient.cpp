/*
 * Fetches one URL with libcurl and copies the start of the body into the caller's buffer. HttpGet
 * sets the library up once per process, makes a new handle for each call and blocks until the
 * transfer ends. WriteBody takes the chunks as they arrive and counts them in a Sink on HttpGet's
 * stack. Success is judged by the HTTP status, not by what the transfer call returns.
 */
#include "platform/HttpClient.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace platform {

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kFirstErrorStatus = 400;

struct Sink {
    char* buffer { nullptr };
    size_t capacity { 0 };
    size_t received { 0 };
};

// Returning less than given ends the transfer: the buffer is full, or no body is wanted.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    size_t bytes = size * count;
    // With a capacity of 10 and 8 bytes received, a chunk of 5 gives a take of 2; returning 2
    // makes libcurl stop.
    size_t take = std::min(bytes, sink.capacity - sink.received);
    if (take > 0) {
        std::memcpy(sink.buffer + sink.received, data, take);
        sink.received += take;
    }
    return take == bytes && sink.received < sink.capacity ? bytes : take;
}

bool InitialiseOnce()
{
    // Runs once even when threads arrive together; a failure is remembered and not tried again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

}

HttpResult HttpGet(const std::string& url, uint32_t timeoutMs, void* buffer, size_t capacity)
{
    HttpResult result;
    if (!InitialiseOnce())
        return result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return result;
    result.started = true;

    // A null buffer gets capacity 0, so the first chunk of a body ends the transfer.
    Sink sink { static_cast<char*>(buffer), buffer ? capacity : 0, 0 };
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs) * 3);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_perform(handle);

    // A transfer cut short on purpose, or one that broke off mid-body, still answered.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    result.opened = status > 0 && status < kFirstErrorStatus;
    // The body of an error answer may lie in the buffer, but it is reported as 0 bytes.
    result.received = result.opened ? sink.received : 0;
    return result;
}

}
