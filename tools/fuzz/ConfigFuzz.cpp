// The configuration file in the storage folder.
#include "FuzzSupport.h"

#include "core/app/Application.h"
#include "core/app/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer sets the storage folder once per process, before the first load;
    // every input then overwrites the same file.
    static bool ready = [] {
        Application::Instance()->SetStoragePath(FuzzFolder() + "/");
        return true;
    }();
    (void)ready;
    WriteFuzzFile(kConfigFileName, data, size);
    Config::Instance()->Load();
    return 0;
}
