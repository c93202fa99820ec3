#pragma once

#include <cstdint>
#include <string>

// Fetches a small file over HTTP. True when the URL could be opened; on entry *size is the buffer's
// size, on return the bytes read (an answer longer than the buffer is cut). With no buffer or no size
// the URL is only opened.
bool DownloadUrl(const std::string& url, uint32_t timeoutMs, void* buffer, uint32_t* size);
