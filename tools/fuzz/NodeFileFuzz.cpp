// Node files: the tree built from the file, then one update of it.
#include "FuzzSupport.h"

#include "gui/NodeTemplateCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("node.xml", data, size);
    if (IntrusivePtr<SceneNode> node = NodeTemplateCache::Instance()->LoadFromFile(path, nullptr))
        node->Update();
    return 0;
}
