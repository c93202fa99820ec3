/*
 * Makes a "data" folder in the working folder out of links into the source tree, whole, by folder
 * or file by file. Errors are gathered in an error code and handed back as text, where an empty
 * string means success.
 */
#include "support/ProjectData.h"

#include "support/SourceTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

std::string LinkProjectData()
{
    std::error_code error;
    // An existing "data" is kept as it is and counts as success.
    if (!std::filesystem::exists("data"))
        std::filesystem::create_directory_symlink(ProjectDataFolder(), "data", error);
    return error ? error.message() : std::string();
}

std::string LinkProjectData(std::initializer_list<const char*> folders)
{
    std::error_code error;
    std::filesystem::create_directories("data", error);
    for (const char* folder : folders) {
        // Stop at the first failure, because a later link that succeeds would clear the error.
        if (error)
            break;
        std::filesystem::create_directory_symlink(std::string(ProjectDataFolder()) + "/" + folder,
            std::string("data/") + folder, error);
    }
    return error ? error.message() : std::string();
}

std::string LinkDamagedProjectData(const std::vector<std::string>& cutFiles)
{
    namespace fs = std::filesystem;
    const fs::path source = ProjectDataFolder();
    std::error_code error;
    fs::create_directories("data", error);
    // The walk reaches a folder before its contents, so the parent of every link has been made by
    // then.
    for (fs::recursive_directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path relative = fs::relative(entry->path(), source, error);
        const fs::path target = fs::path("data") / relative;
        if (entry->is_directory()) {
            // Folders are made for real: in a linked folder, a cut copy would land in the source
            // tree itself.
            fs::create_directories(target, error);
        } else if (std::find(cutFiles.begin(), cutFiles.end(), relative.generic_string()) == cutFiles.end()) {
            fs::create_symlink(entry->path(), target, error);
        } else {
            std::ifstream in(entry->path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            std::string text = content.str();
            // The half is rounded down, so a file of 101 bytes keeps its first 50.
            std::ofstream(target, std::ios::binary) << text.substr(0, text.size() / 2);
        }
    }
    return error ? error.message() : std::string();
}
