#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "gui/GUIProgressbarStyle.h"
#include "gui/GUIScrollbarStyle.h"
#include "gui/GUISomeStyle.h"
#include "gui/GUITabStyle.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the GUI repository file defines for the whole user interface: font aliases and node aliases;
// the icon sets it names go to the icon manager.
class GUIRepository {
public:
    static constexpr const char* kFileName = "data/-gui/_repository.xml";

    static GUIRepository* Instance() { return Singleton<GUIRepository>::Instance(); }

    // Always reads the file afresh; a file that cannot be read leaves everything as it was.
    bool Load(const std::string& path);
    // Empty when no such alias exists.
    std::string GetFontFile(const std::string& alias) const;
    // The alias's own node, for the template cache to copy; null when no such alias exists.
    IntrusivePtr<SceneNode> FindNodeAlias(const std::string& name) const;
    // A copy of the alias's node with its times shifted to the start (0: now); null when no such alias exists.
    IntrusivePtr<SceneNode> SpawnNodeAlias(const std::string& name, int64_t start) const;

    // The first style of the type with exactly that name; null when none.
    IntrusivePtr<GUISomeStyle> FindStyle(const std::string& name, int32_t type) const;
    IntrusivePtr<GUIScrollbarStyle> FindScrollbarStyle(const std::string& name) const;
    IntrusivePtr<GUIProgressbarStyle> FindProgressbarStyle(const std::string& name) const;
    IntrusivePtr<GUITabStyle> FindTabStyle(const std::string& name) const;

    const std::string& GetFilePath() const { return m_filePath; }
    size_t GetFontAliasCount() const { return m_fontAliases.size(); }
    size_t GetNodeAliasCount() const { return m_nodeAliases.size(); }
    size_t GetStyleCount() const { return m_styles.size(); }

private:
    std::string m_filePath;
    std::vector<IntrusivePtr<GUISomeStyle>> m_styles;
    std::map<std::string, std::string> m_fontAliases;
    std::map<std::string, IntrusivePtr<SceneNode>> m_nodeAliases;
};
