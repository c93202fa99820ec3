/*
 * Turns an XML description into a table of scene nodes that share one texture, then hands out
 * copies of them by index. The constructor fetches the document and passes it to Load, which walks
 * the children once in file order. That order matters: the texture and the count must come before
 * the packed nodes that rely on them, and a node that another one reuses must come before it.
 * CreateNode copies from the table, so a caller gets a node object of its own.
 */
#include "media/PackedNodeSet.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "media/XmlDocumentCache.h"

#include <algorithm>

namespace {

struct PackedNodeEntry {
    int32_t index { -1 };
    int32_t identityIndex { -1 };
    bool flip { false };
    float width { 0 };
    float height { 0 };
    float textureX { 0 };
    float textureY { 0 };
    float anchorX { 0 };
    float anchorY { 0 };
};

// Unknown children are skipped, a repeated child overwrites the earlier value, and an absent one
// keeps its default, so a missing index stays -1 and LoadPackedNode drops the entry.
PackedNodeEntry ReadEntry(const XMLElement& element)
{
    PackedNodeEntry entry;
    for (const XMLElement::Child& child : element.children) {
        const std::string& name = child.first;
        const std::string& text = child.second->text;
        if (name == "index")
            entry.index = StringToInt(text);
        else if (name == "identityindex")
            entry.identityIndex = StringToInt(text);
        else if (name == "fliphorizontal")
            entry.flip = StringToInt(text) != 0;
        else if (name == "width")
            entry.width = SpriteGeometry::BoundedExtent(ParseFloat(text));
        else if (name == "height")
            entry.height = SpriteGeometry::BoundedExtent(ParseFloat(text));
        else if (name == "textureoffsetx")
            entry.textureX = SpriteGeometry::BoundedExtent(ParseFloat(text));
        else if (name == "textureoffsety")
            entry.textureY = SpriteGeometry::BoundedExtent(ParseFloat(text));
        else if (name == "anchorx")
            entry.anchorX = SpriteGeometry::BoundedExtent(ParseFloat(text));
        else if (name == "anchory")
            entry.anchorY = SpriteGeometry::BoundedExtent(ParseFloat(text));
    }
    return entry;
}

}

PackedNodeSet::PackedNodeSet(const std::string& path)
    : m_source(path)
{
    // A document that does not load leaves the table empty, and CreateNode then returns null for
    // each index.
    if (IntrusivePtr<XMLElement> document = XmlDocumentCache::Instance()->LoadXml(path, false))
        Load(*document);
}

void PackedNodeSet::Load(const XMLElement& document)
{
    m_texture = nullptr;
    for (const XMLElement::Child& child : document.children) {
        const std::string& name = child.first;
        const XMLElement& element = *child.second;
        if (name == "texture")
            m_texture = MakeCounted<DynamicTexture>(element.text);
        else if (name == "width")
            m_width = StringToInt(element.text);
        else if (name == "height")
            m_height = StringToInt(element.text);
        else if (name == "count")
            SetCount(StringToInt(element.text));
        else if (name == "packednode")
            LoadPackedNode(element);
    }
}

void PackedNodeSet::SetCount(int32_t count)
{
    if (count < 0 || count > kMaxCount) {
        LogLine(LogLevelWarning) << "PackedNodeSet \"" << m_source << "\": node count " << count << " refused (at most "
                                 << kMaxCount << ")";
        // A refused count empties the table, so the packed nodes after it find no slot and are
        // dropped.
        m_nodes.clear();
        return;
    }
    m_nodes.resize(static_cast<size_t>(count));
}

void PackedNodeSet::LoadPackedNode(const XMLElement& element)
{
    PackedNodeEntry entry = ReadEntry(element);
    if (entry.index < 0 || static_cast<size_t>(entry.index) >= m_nodes.size())
        return;
    IntrusivePtr<SceneNode>& slot = m_nodes[static_cast<size_t>(entry.index)];
    // Only an earlier index counts as an identity: with index 5 and identity 3 the slot reuses
    // node 3, while identity 5 or 7 falls through and a node is built from the entry's own sizes.
    if (entry.identityIndex >= 0 && entry.identityIndex < entry.index) {
        const IntrusivePtr<SceneNode>& identity = m_nodes[static_cast<size_t>(entry.identityIndex)];
        if (!identity)
            return;
        if (!entry.flip) {
            slot = identity;
            return;
        }
        // The flip needs a scale of its own, so the node is copied first; scaling the shared one
        // would mirror the earlier slot too.
        auto mirrored = MakeCounted<SceneNode>(*identity);
        mirrored->SetScale(-1, 1);
        slot = mirrored;
        return;
    }
    if (entry.width == 0 || entry.height == 0 || !m_texture)
        return;
    auto node = MakeCounted<SceneNode>();
    node->SetDynamicTexture(m_texture);
    SpriteGeometry g;
    g.Init(entry.width, entry.height, -1, -1);
    g.textureX = entry.textureX;
    g.textureY = entry.textureY;
    g.anchorX = entry.anchorX;
    g.anchorY = entry.anchorY;
    node->SetGeometry(g);
    if (entry.flip)
        node->SetScale(-1, 1);
    slot = node;
}

IntrusivePtr<SceneNode> PackedNodeSet::CreateNode(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) {
        LogLine(LogLevelWarning) << "PackedNodeSet \"" << m_source << "\": invalid node index: " << index;
        return nullptr;
    }
    const IntrusivePtr<SceneNode>& node = m_nodes[static_cast<size_t>(index)];
    return node ? MakeCounted<SceneNode>(*node) : nullptr;
}
