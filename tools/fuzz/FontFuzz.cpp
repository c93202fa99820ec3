// Font files and the text laid out with them.
#include "FuzzSupport.h"

#include "media/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("font.xml", data, size);
    if (!RefreshCachedDocument(path))
        return 0;
    MakeCounted<Font>(path);
    return 0;
}
