#include "core/app/ResourcePath.h"

#include <vector>

namespace {

std::vector<std::string>& NativeFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

// Lower case of the program's code page (Windows-1251): ASCII and Cyrillic.
char ToLowerCodePage(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<char>(byte + 32);
    if (byte >= 0xC0 && byte <= 0xDF)
        return static_cast<char>(byte + 32);
    if (byte == 0xA8)
        return static_cast<char>(0xB8);
    return c;
}

}

void RegisterNativeFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return;
    std::string normalised = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& known : NativeFolders()) {
        if (known == normalised)
            return;
    }
    NativeFolders().push_back(normalised);
}

bool IsUnderNativeFolder(const std::string& path)
{
    for (const std::string& folder : NativeFolders()) {
        if (path.compare(0, folder.size(), folder) == 0)
            return true;
    }
    return false;
}

std::string MakeResourcePath(const std::string& path)
{
    if (path.empty() || IsUnderNativeFolder(path))
        return path;
    std::string result;
    result.reserve(path.size() + 4);
    for (char c : path)
        result += ToLowerCodePage(c);
    if (result[0] == '/' || result[0] == '\\')
        result.insert(0, "data");
    for (char& c : result) {
        if (c == '/')
            c = '\\';
    }
    return result;
}
