/*
 * Hides from a node whether its texture comes from a file or was drawn at run time. The kind is
 * fixed on construction and decides which of the two members each method reads.
 */
#include "media/TextureData.h"

#include "core/app/ResourcePath.h"
#include "media/SceneGraph.h"

TextureData::TextureData(const std::string& path)
    : m_kind(kFile)
    , m_path(path)
{
}

TextureData::TextureData(IntrusivePtr<DynamicTexture> texture)
    : m_kind(kDynamic)
    , m_dynamicTexture(std::move(texture))
{
}

bool TextureData::operator==(const TextureData& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case kFile:
        // Paths are compared as written, without loading either file.
        return m_path == other.m_path;
    case kDynamic:
        return m_dynamicTexture == other.m_dynamicTexture;
    default:
        return false;
    }
}

bool TextureData::IsEmpty() const
{
    switch (m_kind) {
    case kFile:
        return m_path.empty();
    case kDynamic:
        return !m_dynamicTexture;
    default:
        return true;
    }
}

std::string TextureData::GetName() const
{
    return m_kind == kFile ? m_path : std::string();
}

HTEXTURE TextureData::GetHandle() const
{
    switch (m_kind) {
    case kFile:
        if (m_path.empty())
            return 0;
        // The handle is not kept here: each call asks the cache, so after a purge the next call
        // loads the file again.
        return SceneGraph::Instance()->GetTextureCache()->GetTexture(MakeResourcePath(m_path));
    case kDynamic:
        return m_dynamicTexture ? m_dynamicTexture->GetHandle() : 0;
    default:
        return 0;
    }
}
