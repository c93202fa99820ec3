#pragma once

#include "platform/HGE.h"

#include <string>
#include <unordered_map>

// One engine texture per resource path, loaded on first request and kept until purged.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Names compare byte for byte. A file that cannot be loaded gives 0 and is tried again next time.
    HTEXTURE GetTexture(const std::string& name);
    // Frees every texture.
    void Purge();
    size_t GetCount() const { return m_textures.size(); }

private:
    HGE* m_hge { nullptr };
    std::unordered_map<std::string, HTEXTURE> m_textures;
};
