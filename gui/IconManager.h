#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "gui/Icon.h"

#include <cstdint>
#include <map>
#include <string>

// Every icon by its lower-cased name, from the icon-set files; a later icon of a name replaces the earlier one.
class IconManager {
public:
    static IconManager* Instance() { return Singleton<IconManager>::Instance(); }

    virtual ~IconManager() = default;

    bool LoadIconSet(const std::string& path);
    // The icon named before the first "|" of the specification.
    IntrusivePtr<Icon> FindIcon(const std::string& spec) const;
    // The specification's text after the first "|", when there is any, is the display width.
    IntrusivePtr<SceneNode> CreateIconNode(const std::string& spec, uint32_t color, float textHeight, int shadowType,
        uint32_t shadowColor, bool enabled) const;

    size_t GetIconCount() const { return m_icons.size(); }

private:
    std::map<std::string, IntrusivePtr<Icon>> m_icons;
};
