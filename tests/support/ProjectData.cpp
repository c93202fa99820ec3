#include "support/ProjectData.h"

#include "support/SourceTree.h"

#include <filesystem>
#include <system_error>

std::string LinkProjectData()
{
    std::error_code error;
    if (!std::filesystem::exists("data"))
        std::filesystem::create_directory_symlink(ProjectDataFolder(), "data", error);
    return error ? error.message() : std::string();
}

std::string LinkProjectData(std::initializer_list<const char*> folders)
{
    std::error_code error;
    std::filesystem::create_directories("data", error);
    for (const char* folder : folders) {
        if (error)
            break;
        std::filesystem::create_directory_symlink(std::string(ProjectDataFolder()) + "/" + folder,
            std::string("data/") + folder, error);
    }
    return error ? error.message() : std::string();
}
