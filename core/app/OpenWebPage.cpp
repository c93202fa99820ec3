#include "core/app/OpenWebPage.h"

#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "core/util/TextCase.h"
#include "core/util/WebAddress.h"
#include "platform/Shell.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr size_t kMaxAddressLength = 2048;
constexpr std::array<std::string_view, 2> kSchemes = { "http://", "https://" };
constexpr const char* kAuthorityEnd = "/?#";

// The length of the scheme with its "://"; 0 when it is neither of the web's.
size_t WebSchemeLength(const std::string& address)
{
    for (std::string_view scheme : kSchemes) {
        if (ToLower(address.substr(0, scheme.size())) == scheme)
            return scheme.size();
    }
    return 0;
}

bool IsRefusedByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F || c == '"' || c == '\'';
}

// A host name between the user part and the port.
bool HasHost(const std::string& address, size_t authorityStart)
{
    const size_t authorityEnd = std::min(address.find_first_of(kAuthorityEnd, authorityStart), address.size());
    std::string_view authority(address.data() + authorityStart, authorityEnd - authorityStart);
    const size_t user = authority.rfind('@');
    if (user != std::string_view::npos)
        authority.remove_prefix(user + 1);
    return !authority.empty() && authority.front() != ':';
}

bool IsWebPage(const std::string& address)
{
    if (address.size() > kMaxAddressLength || std::any_of(address.begin(), address.end(), IsRefusedByte))
        return false;
    const size_t scheme = WebSchemeLength(address);
    return scheme != 0 && HasHost(address, scheme);
}

// What a log line shows of an address: the scheme and the host, never the path or the query.
std::string SchemeAndHost(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme != std::string::npos)
        return AddressForLog(address.substr(0, address.find_first_of(kAuthorityEnd, scheme + 3)));
    const size_t colon = address.find(':');
    return colon == std::string::npos ? std::string() : AddressForLog(address.substr(0, colon + 1));
}

// The host of an address with a scheme, lower-cased, without the user part and the port; empty when it has none.
std::string HostOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return "";
    const size_t start = scheme + 3;
    const size_t end = std::min(address.find_first_of(kAuthorityEnd, start), address.size());
    std::string authority = address.substr(start, end - start);
    const size_t user = authority.rfind('@');
    if (user != std::string::npos)
        authority.erase(0, user + 1);
    // A port follows the last colon, unless that colon lies inside a bracketed address.
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
        authority.erase(colon);
    return ToLower(authority);
}

}

bool OpenSitePage(const std::string& address)
{
    const std::string host = HostOf(address);
    const std::string siteHost = HostOf(Config::Instance()->data->homeLink);
    if (host.empty() || siteHost.empty() || host != siteHost) {
        LogLine(LogLevelWarning) << "Refusing to open a page on \"" << AddressForLog(host)
                                 << "\" that the server sent: not the web site's host";
        return false;
    }
    return OpenWebPage(address);
}

bool OpenWebPage(const std::string& address)
{
    if (!IsWebPage(address)) {
        LogLine(LogLevelWarning) << "Refusing to open \"" << SchemeAndHost(address)
                                 << "\": not an http or https address with a host";
        return false;
    }
    if (!platform::OpenWithDesktop(address)) {
        LogLine(LogLevelError) << "Cannot start xdg-open for \"" << SchemeAndHost(address) << "\"";
        return false;
    }
    return true;
}
