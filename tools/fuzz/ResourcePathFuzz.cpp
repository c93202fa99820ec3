// Resource paths as data files and peers name them.
#include "core/app/ResourcePath.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path(reinterpret_cast<const char*>(data), size);
    std::string made = MakeResourcePath(path);
    MakeResourcePath(made);
    IsUnderNativeFolder(path);
    return 0;
}
