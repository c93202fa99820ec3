/*
 * Gives fuzz targets a private temporary folder, a headless engine and helpers that turn input
 * bytes into files, streams or text parts. The folder is made on the first call that needs it,
 * becomes the working folder and is removed at exit. Engine start and file writing both go through
 * it, so callers need not create it first.
 */
#include "FuzzSupport.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ResourcePath.h"
#include "gui/NodeTemplateCache.h"
#include "media/SceneGraph.h"
#include "support/SourceTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

void RemoveFuzzFolder()
{
    // The process leaves the folder before deleting it, and errors are dropped because nothing can
    // act on them during exit.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(FuzzFolder(), ignored);
}

std::string MakeFuzzFolder()
{
    std::random_device random;
    // Two random numbers make it unlikely that fuzz processes running side by side share a folder.
    std::filesystem::path path
        = std::filesystem::temp_directory_path() / ("tarvex-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    return path.string();
}

}

const std::string& FuzzFolder()
{
    // Kept to the very end: the exit list removes the folder after the singletons have saved into it.
    static const std::string* folder = [] {
        // Never freed, so the name is still valid when the exit handler asks for it.
        auto* made = new std::string(MakeFuzzFolder());
        RegisterNativeFolder(*made);
        // Exit handlers run in reverse order of registration, so those registered after this one
        // finish before the folder goes.
        std::atexit(&RemoveFuzzFolder);
        return made;
    }();
    return *folder;
}

std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::filesystem::path path = std::filesystem::path(FuzzFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

std::string WriteFuzzFile(const std::string& name, const std::string& content)
{
    return WriteFuzzFile(name, reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

void LinkProjectData()
{
    std::error_code ignored;
    std::filesystem::path link = std::filesystem::path(FuzzFolder()) / "data";
    // The working folder is the fuzz folder, so relative paths under data reach the project's
    // files through this link.
    if (!std::filesystem::exists(link))
        std::filesystem::create_directory_symlink(std::string(ProjectSourceFolder()) + "/data", link, ignored);
}

SceneGraph* StartHeadlessEngine()
{
    static SceneGraph* graph = [] {
        // The drivers are chosen before the scene graph is created below, so that no real display
        // or sound device is needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        Application::Instance()->SetStoragePath(FuzzFolder() + "/");
        ConfigData& settings = *Config::Instance()->data;
        settings.fullScreen = false;
        settings.windowWidth = 800;
        settings.windowHeight = 600;
        SceneGraph* made = SceneGraph::Instance();
        // The sanitizers report crashes, not the player's crash dialog.
        Application::Instance()->SetCrashReportMode(-1);
        return made;
    }();
    return graph;
}

bool RefreshCachedDocument(const std::string& path)
{
    return NodeTemplateCache::Instance()->LoadXml(path, true) != nullptr;
}

IntrusivePtr<MemoryFile> FuzzStream(const uint8_t* data, size_t size)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

std::string NextPart(const std::string& input, size_t& position, char separator)
{
    // Without a further separator, find returns npos and the minimum turns it into the end of the
    // input. For "a;b" split at ';', the calls give "a" with position 2, then "b" with position 3,
    // then empty parts with the position unchanged.
    const size_t end = std::min(input.find(separator, position), input.size());
    std::string part = input.substr(position, end - position);
    position = end < input.size() ? end + 1 : end;
    return part;
}
