// Packed sprite sets and the nodes made from them.
#include "FuzzSupport.h"

#include "media/PackedNodeSet.h"

namespace {

constexpr int32_t kNodesTried = 4;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("packed.xml", data, size);
    // The path is the same for every input, so the document is refreshed before the set is built
    // from it.
    if (!RefreshCachedDocument(path))
        return 0;
    auto set = MakeCounted<PackedNodeSet>(path);
    // Indexes 0 to 3 are tried whatever the set holds.
    for (int32_t i = 0; i < kNodesTried; ++i)
        set->CreateNode(i);
    return 0;
}
