/*
 * Creates a uniquely named folder, reads and writes files below it as raw bytes, and deletes the
 * tree on destruction.
 */
#include "support/TempFolder.h"

#include "core/app/ResourcePath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
    RegisterNativeFolder(m_path);
}

TempFolder::~TempFolder()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::ReadFile(const std::string& name) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void TempFolder::WriteFile(const std::string& name, const std::string& content) const
{
    std::filesystem::path path = *this / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}
