#include "gui/IconManager.h"

#include "core/log/LogLine.h"
#include "gui/NodeTemplateCache.h"
#include "rules/GameRules.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kWidthSeparator = '|';

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}

bool IconManager::LoadIconSet(const std::string& path)
{
    IntrusivePtr<XMLElement> document = NodeTemplateCache::Instance()->LoadXml(path, false);
    if (!document) {
        LogLine(LogLevelError) << "Unable to load icons from file: " << path;
        return false;
    }
    for (const XMLElement::Child& child : document->children) {
        if (child.first != "icon")
            continue;
        auto icon = MakeCounted<Icon>(*child.second, path);
        m_icons[LowerCase(icon->name)] = icon;
    }
    LogLine(LogLevelInfo) << "Loaded icons: " << path << ". Total: " << m_icons.size();
    return true;
}

IntrusivePtr<Icon> IconManager::FindIcon(const std::string& spec) const
{
    auto found = m_icons.find(LowerCase(spec.substr(0, spec.find(kWidthSeparator))));
    return found != m_icons.end() ? found->second : nullptr;
}

IntrusivePtr<SceneNode> IconManager::CreateIconNode(const std::string& spec, uint32_t color, float textHeight,
    int shadowType, uint32_t shadowColor, bool enabled) const
{
    size_t separator = spec.find(kWidthSeparator);
    std::string widthText = separator == std::string::npos ? std::string() : spec.substr(separator + 1);
    IntrusivePtr<Icon> icon = FindIcon(spec);
    if (!icon) {
        LogLine(LogLevelWarning) << "Invalid Icon ID:" << spec;
        return nullptr;
    }
    IntrusivePtr<SceneNode> node = icon->CreateStyledNode(color, textHeight, shadowType, shadowColor, enabled);
    if (!node || widthText.empty())
        return node;
    SpriteGeometry g = node->GetGeometry();
    g.displayWidth = ParseFloat(widthText);
    node->SetGeometry(g);
    return node;
}
