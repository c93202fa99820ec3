/*
 * Loads engine textures by name, remembers the handles and frees them together.
 */
#include "media/TextureCache.h"

TextureCache::TextureCache()
    : m_hge(hgeCreate(HGE_VERSION))
{
}

TextureCache::~TextureCache()
{
    // Freeing goes through the engine interface, so it must come before that is released.
    Purge();
    m_hge->Release();
}

HTEXTURE TextureCache::GetTexture(const std::string& name)
{
    auto found = m_textures.find(name);
    if (found != m_textures.end())
        return found->second;
    HTEXTURE texture = m_hge->Texture_Load(name);
    // Handles of 0 are not stored.
    if (texture)
        m_textures.emplace(name, texture);
    return texture;
}

void TextureCache::Purge()
{
    for (const auto& [name, texture] : m_textures)
        m_hge->Texture_Free(texture);
    m_textures.clear();
}
