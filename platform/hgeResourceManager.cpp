/*
 * Caches textures by exact name on an engine reference held from construction to destruction.
 * Purge clears handles but keeps the records, so a later GetTexture reloads into the same record,
 * which retains its first group whatever group is passed then.
 */
#include "platform/hgeResourceManager.h"

hgeResourceManager::hgeResourceManager()
    : m_engine(hgeCreate(HGE_VERSION))
{
}

hgeResourceManager::~hgeResourceManager()
{
    // The textures must be freed before the engine reference is released.
    Purge(0);
    m_engine->Release();
}

HTEXTURE hgeResourceManager::GetTexture(const std::string& name, int group)
{
    for (TextureResource& resource : m_textures) {
        if (resource.name != name)
            continue;
        if (!resource.handle)
            resource.handle = m_engine->Texture_Load(name, 0);
        return resource.handle;
    }
    HTEXTURE handle = m_engine->Texture_Load(name, 0);
    if (!handle)
        return 0;
    m_textures.insert(m_textures.begin(), TextureResource { name, group, handle });
    return handle;
}

void hgeResourceManager::Purge(int group)
{
    for (TextureResource& resource : m_textures) {
        if (group != 0 && resource.group != group)
            continue;
        if (resource.handle)
            m_engine->Texture_Free(resource.handle);
        resource.handle = 0;
    }
}
