#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/DynamicTexture.h"
#include "platform/HGE.h"

#include <cstdint>
#include <string>

// How a node names its texture: a texture file (owned by the texture cache) or a dynamic texture.
class TextureData : public Entity {
public:
    enum EKind {
        kFile = 0,
        kDynamic = 1,
    };

    explicit TextureData(const std::string& path);
    explicit TextureData(IntrusivePtr<DynamicTexture> texture);

    bool operator==(const TextureData& other) const;
    bool IsEmpty() const;
    std::string GetName() const;
    // 0 when the file cannot be loaded or there is no dynamic texture.
    HTEXTURE GetHandle() const;

    int32_t GetKind() const { return m_kind; }
    IntrusivePtr<DynamicTexture> GetDynamicTexture() const { return m_dynamicTexture; }

private:
    int32_t m_kind { kFile };
    std::string m_path;
    IntrusivePtr<DynamicTexture> m_dynamicTexture;
};
