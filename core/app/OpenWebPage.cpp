/*
 * Checks an address before handing it to the desktop to open. OpenSitePage first compares the
 * address's host with that of the configured home link and then goes through OpenWebPage, so the
 * length and byte checks hold for both ways in.
 */
#include "core/app/OpenWebPage.h"

#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/WebAddress.h"
#include "platform/Shell.h"

#include <algorithm>

namespace {

constexpr size_t kMaxAddressLength = 2048;

bool IsRefusedByte(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // refused as lying below the space.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F || c == '"' || c == '\'';
}

bool IsWebPage(const std::string& address)
{
    return address.size() <= kMaxAddressLength && std::none_of(address.begin(), address.end(), IsRefusedByte)
        && ReadWebHost(address).plain;
}

// What a log line shows of an address: the scheme and the host, never the path or the query.
std::string SchemeAndHost(const std::string& address)
{
    const size_t scheme = address.find("://");
    // The search for the end starts 3 characters on, past "://", whose own slashes are not the end
    // of the host.
    if (scheme != std::string::npos)
        return AddressForLog(address.substr(0, address.find_first_of(kWebAuthorityEnd, scheme + 3)));
    const size_t colon = address.find(':');
    // Without "://" only the part up to the colon is shown: "mailto:someone" gives "mailto:", and
    // a text without a colon gives nothing.
    return colon == std::string::npos ? std::string() : AddressForLog(address.substr(0, colon + 1));
}

}

bool OpenSitePage(const std::string& address)
{
    const WebHost page = ReadWebHost(address);
    const WebHost site = ReadWebHost(Config::Instance()->data->homeLink);
    // The home link must itself read as a plain host; until it does, every address is refused
    // here.
    if (!page.plain || !site.plain || page.host != site.host) {
        const char* reason = page.plain ? "not the web site's host" : "not a web address whose host reads one way";
        LogLine(LogLevelWarning) << "Refusing to open a page on \"" << OutsideText(page.host)
                                 << "\" that the server sent: " << reason;
        return false;
    }
    return OpenWebPage(address);
}

bool OpenWebPage(const std::string& address)
{
    if (!IsWebPage(address)) {
        LogLine(LogLevelWarning) << "Refusing to open \"" << SchemeAndHost(address)
                                 << "\": not an http or https address whose host reads one way";
        return false;
    }
    if (!platform::OpenWithDesktop(address)) {
        LogLine(LogLevelError) << "Cannot start xdg-open for \"" << SchemeAndHost(address) << "\"";
        return false;
    }
    return true;
}
