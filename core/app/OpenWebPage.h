#pragma once

#include <string>

// Opens an "http://" or "https://" address whose host reads one way (ReadWebHost) in the browser; false, with a log
// line, for anything else (a local file or folder, another scheme, an option, a control byte, a space or a quote, an
// over-long address, a host a browser and other readers take differently).
// For addresses that come from outside the program; ShellOpen also opens local folders.
bool OpenWebPage(const std::string& address);

// Opens an address that a server sent, only when its host reads one way and is the web site's host (the configured
// home link's), and OpenWebPage takes it; any other is refused with a warning that names the host as a browser reads
// it, never the user part, the path or the query.
bool OpenSitePage(const std::string& address);
