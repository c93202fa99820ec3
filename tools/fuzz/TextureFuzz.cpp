// Images from the data folder loaded as textures.
#include "FuzzSupport.h"

#include "media/SceneGraph.h"
#include "platform/HGE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HGE* hge = StartHeadlessEngine()->GetEngine();
    std::string path = WriteFuzzFile("texture.png", data, size);
    if (HTEXTURE texture = hge->Texture_Load(path, 0))
        hge->Texture_Free(texture);
    return 0;
}
