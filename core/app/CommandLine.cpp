/*
 * Gives the program its arguments and its own folder as the platform layer reports them, asking
 * again on each call and keeping nothing.
 */
#include "core/app/CommandLine.h"

#include "platform/CodePage.h"
#include "platform/Process.h"

#include <vector>

int32_t GetCommandLineArgCount()
{
    return static_cast<int32_t>(platform::GetCommandLineArguments().size());
}

std::string GetCommandLineArg(int32_t index)
{
    std::vector<std::string> arguments = platform::GetCommandLineArguments();
    if (index < 0 || static_cast<size_t>(index) >= arguments.size())
        return "";
    return platform::ConvertUtf8ToCodePage(arguments[static_cast<size_t>(index)]);
}

std::string GetExecutableFolder()
{
    std::string path = platform::GetExecutablePath();
    if (path.empty())
        path = GetCommandLineArg(0);
    size_t separator = path.find_last_of("/\\");
    // "/opt/game/run" gives "/opt/game"; a path without a separator comes back whole.
    if (separator == std::string::npos)
        return path;
    return path.substr(0, separator);
}
