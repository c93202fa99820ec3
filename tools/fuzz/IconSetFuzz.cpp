// Icon sets and the icons looked up in them.
#include "FuzzSupport.h"

#include "gui/IconManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("icons.xml", data, size);
    if (!RefreshCachedDocument(path))
        return 0;
    IconManager icons;
    icons.LoadIconSet(path);
    icons.FindIcon("a");
    icons.FindIcon("a|16");
    return 0;
}
