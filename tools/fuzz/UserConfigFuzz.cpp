/*
 * Stores the input as a file under the storage path, loads it as a UserConfig, then sends the text
 * from Format through the same file into a second UserConfig. Input that Load refuses ends the run
 * before anything is formatted.
 */
#include "DispatchFuzzSupport.h"

#include "client/config/UserConfig.h"
#include "core/util/file/File.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kUserConfigFileName = "Fuzz.cfg";

void WriteConfigFile(const void* data, size_t size)
{
    File file;
    if (!file.Open(Application::Instance()->GetStoragePath() + kUserConfigFileName, File::kModeCreate))
        return;
    file.Write(data, static_cast<int32_t>(size));
    file.Close();
}

}

// The bytes as a user configuration file; what loads is written out and loaded again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    WriteConfigFile(data, size);
    UserConfig config;
    if (!config.Load(kUserConfigFileName))
        return 0;
    const std::string text = config.Format();
    // Reuses the same file name, so the second Load meets the formatted text instead of the raw
    // input.
    WriteConfigFile(text.data(), text.size());
    UserConfig again;
    again.Load(kUserConfigFileName);
    again.Format();
    return 0;
}
