/*
 * Starts the program named by the loader setting and logs the result after the prefix; an empty
 * setting logs an error without the prefix instead.
 */
#include "core/app/LoaderStart.h"

#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "platform/ProgramStart.h"

int StartConfiguredLoader(const std::string& prefix)
{
    const std::string loader = Config::Instance()->data->loaderPath;
    if (loader.empty()) {
        LogLine(LogLevelError) << "No loader is configured: the <loader> setting of " << kConfigFileName << " is empty";
        return 0;
    }
    int result = platform::StartProgram(loader);
    LogLine(LogLevelInfo) << prefix << result;
    return result;
}
