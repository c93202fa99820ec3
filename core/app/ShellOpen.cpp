/*
 * Hands a target to the desktop only after one of two checks: a web address goes through
 * unchanged, an existing folder as its absolute path. A target that passes neither ends as an
 * empty text, which ShellOpen logs as a refusal.
 */
#include "core/app/ShellOpen.h"

#include "core/log/LogLine.h"
#include "core/util/WebAddress.h"
#include "platform/FileOperations.h"
#include "platform/Folders.h"
#include "platform/Shell.h"

#include <algorithm>

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Only the text's letters A to Z are lowered ('H', 72, becomes 'h', 104), so the prefix must
    // be given in lower case.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) { return p == (t >= 'A' && t <= 'Z' ? t + 32 : t); });
}

bool IsWebAddress(const std::string& target)
{
    if (!StartsWithNoCase(target, "http://") && !StartsWithNoCase(target, "https://"))
        return false;
    // Where char is signed, the cast keeps UTF-8 bytes from 0x80 up from being negative and so
    // counting as control characters.
    return std::none_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The opener sees an absolute path, never a name that could pass for an option.
std::string LocalFolder(const std::string& target)
{
    if (target.empty() || platform::GetPathType(target) != platform::PathType::Folder)
        return "";
    return platform::GetAbsolutePath(target);
}

}

void ShellOpen(const std::string& target)
{
    std::string opened = IsWebAddress(target) ? target : LocalFolder(target);
    if (opened.empty()) {
        LogLine(LogLevelWarning) << "Refusing to open \"" << AddressForLog(target)
                                 << "\": not a web address or a folder";
        return;
    }
    if (!platform::OpenWithDesktop(opened))
        LogLine(LogLevelError) << "Cannot start xdg-open for \"" << AddressForLog(opened) << "\"";
}
