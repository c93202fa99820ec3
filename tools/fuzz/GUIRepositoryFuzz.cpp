// The GUI repository file: styles, font aliases and node aliases.
#include "FuzzSupport.h"

#include "gui/GUIRepository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("repository.xml", data, size);
    GUIRepository::Instance()->Load(path);
    return 0;
}
