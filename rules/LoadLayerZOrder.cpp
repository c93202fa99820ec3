/*
 * Reads layer drawing orders from an XML resource into a table that is searched by frame.
 * LoadLayerZOrder takes the root element from ReadOrderElement, turns its frame entries into items
 * through ReadFrameOrder, and then sorts the whole table, old entries included. A lookup can then
 * stop at the first item whose index is not above the wanted frame.
 */
#include "rules/LoadLayerZOrder.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"

#include <algorithm>

namespace {

IntrusivePtr<XMLElement> ReadOrderElement(const std::string& path)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    if (!stream)
        return nullptr;
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty() || root->children.front().first != "multilayerorder")
        return nullptr;
    return root->children.front().second;
}

IntrusivePtr<LayerOrderListItem> ReadFrameOrder(const XMLElement& element)
{
    int32_t frameIndex = -1;
    std::vector<int32_t> layers;
    for (const auto& [name, child] : element.children) {
        if (name == "frameindex")
            frameIndex = StringToInt(child->text);
        else if (name == "nextlayerindex")
            layers.push_back(StringToInt(child->text));
    }
    // The start value -1 marks a missing index, so an entry without one, or with a negative one,
    // is dropped.
    if (frameIndex < 0)
        return nullptr;
    return MakeCounted<LayerOrderListItem>(frameIndex, std::move(layers));
}

}

void LoadLayerZOrder(const std::string& path, LayerOrderTable& table)
{
    IntrusivePtr<XMLElement> order = ReadOrderElement(path);
    if (!order) {
        LogLine(LogLevelWarning) << "Invalid LayerZOrder file: " << path;
        return;
    }
    for (const auto& [name, child] : order->children) {
        if (name != "frameorder")
            continue;
        if (IntrusivePtr<LayerOrderListItem> item = ReadFrameOrder(*child))
            table.push_back(item);
    }
    // Stability matters for equal indices: a search from the front meets the one added first.
    std::ranges::stable_sort(table, [](const IntrusivePtr<LayerOrderListItem>& a,
                                        const IntrusivePtr<LayerOrderListItem>& b) {
        return a->frameIndex > b->frameIndex;
    });
}
