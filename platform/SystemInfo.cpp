/*
 * Describes the machine from Linux system calls, /proc/cpuinfo and environment variables. Each
 * query reads its source anew and falls back to a fixed value, such as an empty string or zeros,
 * when the source fails. The errno helpers stand apart: the code must be fetched right after the
 * failing call, since later library calls may overwrite it.
 */
#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

// For "cpu MHz : 2400.000" this gives "2400.000"; a line without a colon, or with only blanks
// after it, gives an empty string.
std::string CpuInfoValue(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return "";
    size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
}

}

std::string GetOsDescription()
{
    utsname name {};
    if (uname(&name) != 0)
        return "Unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

std::string GetComputerName()
{
    // The last byte is withheld from gethostname, so that a truncated name still ends in a zero.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return "";
    return host;
}

std::string GetSystemLanguageName()
{
    // These follow the POSIX order of precedence for the message language; a variable set to
    // nothing counts as unset.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return std::string(value).substr(0, 255);
    }
    return "C";
}

std::string GetProcessorDescription()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string vendor, model, mhz, line;
    while (std::getline(cpuinfo, line)) {
        // A blank line ends the first processor's block, so the others are not read.
        if (line.empty())
            break;
        if (line.rfind("vendor_id", 0) == 0)
            vendor = CpuInfoValue(line);
        else if (line.rfind("model name", 0) == 0)
            model = CpuInfoValue(line);
        else if (line.rfind("cpu MHz", 0) == 0)
            mhz = CpuInfoValue(line);
    }
    // strtol stops at the decimal point, so "2399.998" gives 2399.
    long megahertz = mhz.empty() ? 0 : std::strtol(mhz.c_str(), nullptr, 10);
    return vendor + ", " + model + ", ~" + std::to_string(megahertz) + " Mhz";
}

MemoryStatus GetMemoryStatus()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return {};
    // sysinfo counts in units of mem_unit bytes, so each figure is multiplied to get bytes.
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return { info.totalram * unit, info.freeram * unit, (info.totalram + info.totalswap) * unit, (info.freeram + info.freeswap) * unit };
}

std::string DescribeSystemError(int code)
{
    char buffer[256] = {};
    // This relies on the GNU strerror_r, which returns the text and may leave the buffer unused.
    return strerror_r(code, buffer, sizeof buffer);
}

int GetLastSystemError()
{
    return errno;
}

}
