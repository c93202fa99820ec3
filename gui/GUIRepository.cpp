/*
 * Loads the GUI's shared looks from one XML document and answers lookups by name. Load sorts the
 * top-level elements by tag: aliases and the tab, scrollbar and progress bar styles stay in this
 * object, while panels, icon sets and cursors are passed on to their own managers. The typed
 * finders all go through FindStyle, and SpawnNodeAlias builds on FindNodeAlias to give out copies
 * instead of the stored node.
 */
#include "gui/GUIRepository.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "gui/IconManager.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "media/GameMouse.h"

bool GUIRepository::Load(const std::string& path)
{
    // Nothing is cleared until the document has loaded, so a failed load leaves the previous
    // tables in use.
    IntrusivePtr<XMLElement> document = NodeTemplateCache::Instance()->LoadXml(path, true);
    if (!document)
        return false;
    m_filePath = path;
    NodeTemplateCache::Instance()->ClearPanels();
    m_styles.clear();
    m_fontAliases.clear();
    m_nodeAliases.clear();
    for (const XMLElement::Child& child : document->children) {
        const std::string& name = child.first;
        const XMLElement& element = *child.second;
        if (name == "fontalias") {
            // A repeated alias name overwrites the earlier entry, unlike styles, where the first
            // one added is found.
            m_fontAliases[element.GetAttribute("name")] = element.GetAttribute("file");
        } else if (name == "nodealias") {
            m_nodeAliases[element.GetAttribute("name")] =
                NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, std::string());
        } else if (name == "iconset") {
            IconManager::Instance()->LoadIconSet(MakeResourcePath(element.text));
        } else if (name == "panel") {
            NodeTemplateCache::Instance()->AddPanel(MakeCounted<GUIPanel>(element));
        } else if (name == "cursor") {
            auto cursor = MakeCounted<GameMouse::CursorData>(element, [](const XMLElement& description) {
                return NodeTemplateCache::Instance()->CreateFromXml(description, nullptr, "");
            });
            ScreenManager::Instance()->GetGameMouse()->AddCursor(StringToInt(element.GetAttribute("id")), cursor);
        } else if (name == "tabsheets") {
            m_styles.push_back(MakeCounted<GUITabStyle>(element));
        } else if (name == "scrollbar") {
            m_styles.push_back(MakeCounted<GUIScrollbarStyle>(element));
        } else if (name == "progressbar") {
            m_styles.push_back(MakeCounted<GUIProgressbarStyle>(element));
        }
    }
    LogLine(LogLevelInfo) << "* Font aliases loaded: " << m_fontAliases.size();
    LogLine(LogLevelInfo) << "* Node aliases loaded: " << m_nodeAliases.size();
    LogLine(LogLevelInfo) << "* GUI styles loaded: " << m_styles.size();
    LogLine(LogLevelInfo) << "* GUIPanel styles loaded: " << NodeTemplateCache::Instance()->GetPanelCount();
    return true;
}

std::string GUIRepository::GetFontFile(const std::string& alias) const
{
    auto found = m_fontAliases.find(alias);
    return found != m_fontAliases.end() ? found->second : std::string();
}

// Returns the stored node itself, which later spawns are cloned from, so a change made to it shows
// up in them; use SpawnNodeAlias for a node of one's own.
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
    // A copy that has a prototype is returned without a time shift.
    if (!copy || copy->HasPrototype())
        return copy;
    // A start of 0 means the copy's current time, so it cannot be used to ask for time 0 itself.
    if (start == 0)
        start = copy->Now();
    copy->ShiftTime(start, true);
    return copy;
}

// Name and type must both match, so a scrollbar and a tab style may share a name. The search is
// linear in load order and gives null when nothing fits.
IntrusivePtr<GUISomeStyle> GUIRepository::FindStyle(const std::string& name, int32_t type) const
{
    for (const IntrusivePtr<GUISomeStyle>& style : m_styles) {
        if (style->GetType() == type && style->name == name)
            return style;
    }
    return nullptr;
}

IntrusivePtr<GUIScrollbarStyle> GUIRepository::FindScrollbarStyle(const std::string& name) const
{
    return DynamicPtrCast<GUIScrollbarStyle>(FindStyle(name, GUISomeStyle::kScrollbarType));
}

// The type searched for is the one GUIProgressbarStyle::GetType reports, which is what makes the
// downcast fit; the two have to be changed together.
IntrusivePtr<GUIProgressbarStyle> GUIRepository::FindProgressbarStyle(const std::string& name) const
{
    return DynamicPtrCast<GUIProgressbarStyle>(FindStyle(name, GUISomeStyle::kProgressbarType));
}

IntrusivePtr<GUITabStyle> GUIRepository::FindTabStyle(const std::string& name) const
{
    return DynamicPtrCast<GUITabStyle>(FindStyle(name, GUISomeStyle::kTabType));
}
