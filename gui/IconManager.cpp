/*
 * Keeps icons from any number of icon-set files in one map and creates styled nodes from a spec,
 * which is an icon name optionally followed by a separator and a width. Lookup ignores case
 * because names are lowered both when stored and when searched.
 */
#include "gui/IconManager.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextMarkup.h"

#include <cmath>

namespace {

constexpr char kWidthSeparator = '|';
constexpr float kMaxDisplayWidth = 4096.0f;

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
        // An icon whose name differs at most in case from a stored one replaces it, so the set
        // loaded last wins.
        m_icons[ToLower(icon->name)] = icon;
    }
    LogLine(LogLevelInfo) << "Loaded icons: " << path << ". Total: " << m_icons.size();
    return true;
}

IntrusivePtr<Icon> IconManager::FindIcon(const std::string& spec) const
{
    // Without a separator find returns npos and substr keeps the whole spec; "Coin|32" is looked
    // up as "coin".
    auto found = m_icons.find(ToLower(spec.substr(0, spec.find(kWidthSeparator))));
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
    float width = ParseFloat(widthText);
    // Another player's text can ask for any width: only a plain number of screen size is taken.
    if (!std::isfinite(width) || std::fabs(width) > kMaxDisplayWidth)
        return node;
    SpriteGeometry g = node->GetGeometry();
    // Only the width is replaced, so "coin|32" at text height 16 gives 32 by 16 for an icon that
    // scales with the text.
    g.displayWidth = width;
    node->SetGeometry(g);
    return node;
}
