/*
 * Brings paths into one spelling and refuses those whose ".." parts climb too far. A path in a
 * registered folder keeps its case and slashes; any other is put in lower case with backslashes.
 * The registered folders form one shared list, so a folder must be registered before its paths are
 * resolved. An empty result means a refused or an empty path.
 */
#include "core/app/ResourcePath.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/TextCase.h"

#include <vector>

namespace {

std::vector<std::string>& NativeFolders()
{
    // Built on the first call, so a registration made while other static objects are being
    // constructed finds the list ready.
    static std::vector<std::string> folders;
    return folders;
}

// True when ".." components climb above where the path starts: above the data folder for a path in it.
bool LeavesItsFolder(const std::string& path)
{
    int depth = 0;
    int floor = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        std::string_view part(path.data() + start, end - start);
        // In "data\..\x" the floor is 1 and ".." brings the depth from 1 to 0, so the path is
        // refused; "a\..\b" only returns to 0 and passes.
        if (start == 0 && part == "data")
            floor = 1;
        if (part == "..") {
            if (--depth < floor)
                return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

// The length of the registered folder the path lies in; 0 when it lies in none.
size_t NativeFolderLength(const std::string& path)
{
    // The first match in order of registration counts, even when a later folder is nested in it.
    for (const std::string& folder : NativeFolders()) {
        if (path.compare(0, folder.size(), folder) == 0)
            return folder.size();
    }
    return 0;
}

}

void RegisterNativeFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return;
    // The final slash keeps "/opt/game" from matching "/opt/game2/x" and makes both spellings of a
    // folder compare equal.
    std::string normalised = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& known : NativeFolders()) {
        if (known == normalised)
            return;
    }
    NativeFolders().push_back(normalised);
}

bool IsUnderNativeFolder(const std::string& path)
{
    return NativeFolderLength(path) > 0;
}

std::string MakeResourcePath(const std::string& path)
{
    if (path.empty())
        return path;
    if (size_t folder = NativeFolderLength(path)) {
        // Only the part after the folder is measured, so ".." may not climb above the registered
        // folder itself.
        if (!LeavesItsFolder(path.substr(folder)))
            return path;
        LogLine(LogLevelWarning) << "Resource path refused: it leaves its folder: " << OutsideText(path);
        return "";
    }
    std::string result;
    result.reserve(path.size() + 4);
    for (char c : path)
        result += ToLowerCodePage(c);
    // "/Textures/A.png" becomes "data\textures\a.png". The lowering above must come first, because
    // LeavesItsFolder knows the folder only as "data".
    if (result[0] == '/' || result[0] == '\\')
        result.insert(0, "data");
    for (char& c : result) {
        if (c == '/')
            c = '\\';
    }
    if (LeavesItsFolder(result)) {
        LogLine(LogLevelWarning) << "Resource path refused: it leaves the data folder: " << OutsideText(path);
        return "";
    }
    return result;
}
