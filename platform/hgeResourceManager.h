#pragma once

#include "platform/HGE.h"

#include <string>
#include <vector>

// The engine's resource manager, used only as a texture cache: one texture per name, loaded on first request.
class hgeResourceManager {
public:
    hgeResourceManager();
    ~hgeResourceManager();

    hgeResourceManager(const hgeResourceManager&) = delete;
    hgeResourceManager& operator=(const hgeResourceManager&) = delete;

    // The texture of that exact name, loaded when it is not held; 0 when it cannot be loaded (nothing is kept then).
    HTEXTURE GetTexture(const std::string& name, int group = 0);
    // Frees the textures of a group, or of every group for 0; their names stay and load again on request.
    void Purge(int group = 0);

private:
    struct TextureResource {
        std::string name;
        int group { 0 };
        HTEXTURE handle { 0 };
    };

    HGE* m_engine { nullptr };
    std::vector<TextureResource> m_textures; // most recently added first
};
