/*
 * Keeps one item per resource path and, inside it, one packed set per colour balance, building
 * both on first request. A lookup runs from path to item to balance. GetItem stores the balance-0
 * set as it creates an item, and GetSet builds the sets of other balances from that one's source.
 */
#include "gui/PackedNodeRepository.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "gui/NodeTemplateCache.h"

IntrusivePtr<PackedNodeSet> PackedNodeRepository::Item::GetSet(uint32_t balance)
{
    auto found = m_sets.find(balance);
    if (found != m_sets.end())
        return found->second;
    auto source = m_sets.find(0);
    if (source == m_sets.end() || !source->second) {
        LogLine(LogLevelError) << "PackedNodeRepository: not found source with default color balance";
        return nullptr;
    }
    auto set = MakeCounted<PackedNodeSet>(source->second->GetSource());
    // A set without a texture has nothing to tint.
    if (IntrusivePtr<DynamicTexture> texture = set->GetTexture())
        texture->OrColor(balance);
    m_sets[balance] = set;
    return set;
}

IntrusivePtr<PackedNodeRepository::Item> PackedNodeRepository::GetItem(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // The map is keyed by the resolved path, while the log line below shows the path as the caller
    // gave it.
    std::string key = MakeResourcePath(path);
    auto found = m_items.find(key);
    if (found != m_items.end())
        return found->second;
    // Loading the document first shows that the source can be read. A failed path is not stored,
    // so the next request tries it again.
    if (!NodeTemplateCache::Instance()->LoadXml(key, false)) {
        LogLine(LogLevelError) << "Failed to load packed node from " << path;
        return nullptr;
    }
    auto item = MakeCounted<Item>();
    item->m_sets[0] = MakeCounted<PackedNodeSet>(key);
    m_items[key] = item;
    return item;
}

IntrusivePtr<PackedNodeSet> PackedNodeRepository::GetSet(const std::string& path, uint32_t balance)
{
    IntrusivePtr<Item> item = GetItem(path);
    return item ? item->GetSet(balance) : nullptr;
}
