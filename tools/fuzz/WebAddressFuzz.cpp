// Arbitrary bytes as a web address, from a chat link or a server: a host that reads one way holds no separator and
// reads back as itself; the player's link and the server-named page take it without reaching the desktop.
#include "FuzzSupport.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/OpenWebPage.h"
#include "core/util/WebAddress.h"
#include "platform/Shell.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        Application::Instance()->SetStoragePath(FuzzFolder() + "/");
        platform::SetDesktopOpenerOverride([](const std::string&) { return true; });
        Config::Instance()->data->homeLink = "https://tarvex.example/";
        return true;
    }();
    (void)started;
    const std::string address(reinterpret_cast<const char*>(data), size);
    const WebHost read = ReadWebHost(address);
    if (read.plain) {
        if (read.host.find_first_of("@/\\?#%") != std::string::npos)
            std::abort();
        const WebHost again = ReadWebHost("https://" + read.host + "/");
        if (!again.plain || again.host != read.host)
            std::abort();
    }
    OpenWebPage(address);
    OpenSitePage(address);
    AddressForLog(address);
    return 0;
}
