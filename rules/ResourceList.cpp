/*
 * Appends the text of each "file" element under the document's first top element to the caller's
 * list, in file order.
 */
#include "rules/ResourceList.h"

#include "core/log/LogLine.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"

void LoadResourceList(const std::string& path, std::vector<std::string>& list)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(path);
    // Both failures return before the list is touched, so its earlier entries stay as they were.
    if (!stream) {
        LogLine(LogLevelWarning) << "MapSetting prototype not found: " << path;
        return;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty()) {
        LogLine(LogLevelError) << "Unable to load resource list from file: " << path;
        return;
    }
    // The name of the top element is not checked.
    for (const auto& [childName, child] : root->children.front().second->children) {
        if (childName == "file")
            list.push_back(child->text);
    }
}
