#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <map>
#include <string>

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

    const std::string& GetFilePath() const { return m_filePath; }
    size_t GetFontAliasCount() const { return m_fontAliases.size(); }
    size_t GetNodeAliasCount() const { return m_nodeAliases.size(); }

private:
    std::string m_filePath;
    std::map<std::string, std::string> m_fontAliases;
    std::map<std::string, IntrusivePtr<SceneNode>> m_nodeAliases;
};
