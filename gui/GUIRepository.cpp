#include "gui/GUIRepository.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "gui/IconManager.h"
#include "gui/NodeTemplateCache.h"

bool GUIRepository::Load(const std::string& path)
{
    IntrusivePtr<XMLElement> document = NodeTemplateCache::Instance()->LoadXml(path, true);
    if (!document)
        return false;
    m_filePath = path;
    m_fontAliases.clear();
    m_nodeAliases.clear();
    for (const XMLElement::Child& child : document->children) {
        const std::string& name = child.first;
        const XMLElement& element = *child.second;
        if (name == "fontalias") {
            m_fontAliases[element.GetAttribute("name")] = element.GetAttribute("file");
        } else if (name == "nodealias") {
            m_nodeAliases[element.GetAttribute("name")] =
                NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, std::string());
        } else if (name == "iconset") {
            IconManager::Instance()->LoadIconSet(MakeResourcePath(element.text));
        }
    }
    LogLine(LogLevelInfo) << "* Font aliases loaded: " << m_fontAliases.size();
    LogLine(LogLevelInfo) << "* Node aliases loaded: " << m_nodeAliases.size();
    return true;
}

std::string GUIRepository::GetFontFile(const std::string& alias) const
{
    auto found = m_fontAliases.find(alias);
    return found != m_fontAliases.end() ? found->second : std::string();
}

IntrusivePtr<SceneNode> GUIRepository::FindNodeAlias(const std::string& name) const
{
    auto found = m_nodeAliases.find(name);
    return found != m_nodeAliases.end() ? found->second : nullptr;
}

IntrusivePtr<SceneNode> GUIRepository::SpawnNodeAlias(const std::string& name, int64_t start) const
{
    IntrusivePtr<SceneNode> alias = FindNodeAlias(name);
    if (!alias)
        return nullptr;
    auto copy = DynamicPtrCast<SceneNode>(alias->CloneTree(true));
    if (!copy || copy->HasPrototype())
        return copy;
    if (start == 0)
        start = copy->Now();
    copy->ShiftTime(start, true);
    return copy;
}
