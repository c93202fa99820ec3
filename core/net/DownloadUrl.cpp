/*
 * Passes one HTTP GET to the platform client and turns its result into a bool and a byte count; a
 * request that never started leaves *size untouched, an unopened URL sets it to 0.
 */
#include "core/net/DownloadUrl.h"

#include "core/log/LogLine.h"
#include "core/util/WebAddress.h"
#include "platform/HttpClient.h"

bool DownloadUrl(const std::string& url, uint32_t timeoutMs, void* buffer, uint32_t* size)
{
    bool reading = buffer && size;
    platform::HttpResult result = platform::HttpGet(url, timeoutMs, reading ? buffer : nullptr, reading ? *size : 0);
    if (!result.started)
        return false;
    if (!result.opened) {
        LogLine(LogLevelError) << "Cannot access URL: " << AddressForLog(url);
        if (reading)
            *size = 0;
        return false;
    }
    if (reading)
        *size = static_cast<uint32_t>(result.received);
    return true;
}
