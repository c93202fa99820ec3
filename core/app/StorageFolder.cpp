/*
 * Finds where the program can save by trying a real write in the user's data folder, then in the
 * resource data folder. GetSpecialFolder creates and registers the first candidate before
 * IsFolderWritable tests it, so the test file's path is already a native one.
 */
#include "core/app/StorageFolder.h"

#include "core/app/ResourcePath.h"
#include "core/object/SystemTraits.h"
#include "core/util/file/File.h"
#include "platform/FileOperations.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kWriteTestFile = "writetest.dat";
constexpr int32_t kWriteTestSize = 5;

// Creates every level of a folder path that begins with "/" and ends with "/".
void CreateFolderLevels(const std::string& folder)
{
    // The search starts past the root "/": "/home/a/" creates "/home", then "/home/a", parents
    // first. Text after the last "/" would create nothing.
    for (size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        platform::CreateFolder(folder.substr(0, end));
}

}

std::string ChooseStorageFolder(const std::string& subfolder)
{
    SystemTraits::Instance();
    for (const std::string& candidate : { GetSpecialFolder(subfolder), std::string(kDataFolder) }) {
        if (IsFolderWritable(candidate))
            return candidate;
    }
    platform::ShowMessageBox("Storage path error", "Unable to find a writable folder to save data.", platform::MessageBoxIcon::None);
    return "";
}

std::string GetSpecialFolder(const std::string& subfolder)
{
    std::string folder = platform::GetUserDataFolder();
    if (folder.empty())
        return "";
    folder += '/';
    for (char c : subfolder)
        folder += c == '\\' ? '/' : c;
    if (folder.back() != '/')
        folder += '/';
    CreateFolderLevels(folder);
    RegisterNativeFolder(folder);
    return folder;
}

bool IsFolderWritable(const std::string& folder)
{
    File file;
    if (!file.Open(folder + kWriteTestFile, File::kModeCreate))
        return false;
    const char bytes[kWriteTestSize] = { 't', 'e', 's', 't', '\n' };
    int32_t written = file.Write(bytes, kWriteTestSize);
    file.Close();
    platform::RemoveFile(file.GetFileName());
    // A short write, as on a full disk, also rules the folder out; a failed removal does not.
    return written == kWriteTestSize;
}
