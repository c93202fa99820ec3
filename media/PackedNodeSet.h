#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/DynamicTexture.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// Many small sprites cut from one paintable texture, one ready node per index.
class PackedNodeSet : public Object {
public:
    // A larger count in a file is refused: each slot costs memory before any node is read.
    static constexpr int32_t kMaxCount = 1 << 16;

    explicit PackedNodeSet(const std::string& path);

    void Load(const XMLElement& document);
    // A copy of the node at the index; null for an empty slot or an index out of range.
    IntrusivePtr<SceneNode> CreateNode(int32_t index) const;

    const std::string& GetSource() const { return m_source; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    IntrusivePtr<DynamicTexture> GetTexture() const { return m_texture; }
    const std::vector<IntrusivePtr<SceneNode>>& GetNodes() const { return m_nodes; }

private:
    void SetCount(int32_t count);
    void LoadPackedNode(const XMLElement& element);

    std::string m_source;
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    IntrusivePtr<DynamicTexture> m_texture;
    // Two slots may hold the same node.
    std::vector<IntrusivePtr<SceneNode>> m_nodes;
};
