/*
 * Ends the process when a destroyed singleton is asked for, naming its type in the log or, if no
 * log target could take the line, to the debugger.
 */
#include "core/object/Singleton.h"

#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "platform/Debugger.h"

#include <cxxabi.h>
#include <memory>

namespace {

std::string Demangle(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}

void ReportSingletonUsedAfterExit(const std::type_info& type)
{
    std::string text = "Singleton " + Demangle(type) + " used after its destruction at exit.";
    bool logged = false;
    // Logging through a destroyed GlobalLog would lead straight back here, without end.
    if (!Singleton<GlobalLog>::IsDestroyed() && typeid(GlobalLog) != type) {
        LogLine line(LogLevelFatal);
        line << text;
        logged = line.GetLog().GetTargetCount() > 0;
    }
    if (!logged)
        platform::WriteToDebugger("Fatal: " + text + "\n");
    // _Exit runs no exit handlers or static destructors, which may already be under way.
    std::_Exit(kSingletonUsedAfterExitCode);
}
