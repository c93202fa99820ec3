#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIPanel.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Builds scene-node trees from node files once per path and hands out copies; keeps the settings of the line
// builders. Resources and shared XML documents come from XmlDocumentCache.
class NodeTemplateCache {
public:
    // Node descriptions nested deeper, within a file or through the files it includes, are refused.
    static constexpr int32_t kMaxNodeDepth = 100;

    static NodeTemplateCache* Instance() { return Singleton<NodeTemplateCache>::Instance(); }

    // The whole resource, positioned at its start; null when it cannot be read.
    IntrusivePtr<MemoryFile> LoadDataFile(const std::string& path);
    // The same without a log line.
    IntrusivePtr<MemoryFile> ReadResource(const std::string& path);
    // The document element, parsed once per lower-cased path unless reload is set.
    IntrusivePtr<XMLElement> LoadXml(const std::string& path, bool reload);
    // Onto the given node, or a new one.
    IntrusivePtr<SceneNode> LoadFromFile(const std::string& path, const IntrusivePtr<SceneNode>& node);
    IntrusivePtr<SceneNode> GetTemplate(const std::string& path);
    IntrusivePtr<SceneNode> CreateNode(const std::string& path);
    // Times of the copy count from the start (0: now); a spawner's count from each of its spawns instead.
    IntrusivePtr<SceneNode> Spawn(const std::string& path, int64_t start);
    // The node described, or the one that replaced it.
    IntrusivePtr<SceneNode> CreateFromXml(
        const XMLElement& element, IntrusivePtr<SceneNode> node, const std::string& path);

    IntrusivePtr<SceneNode> CreateLine(const Vector3& from, const Vector3& to, uint32_t color);
    IntrusivePtr<SceneNode> CreatePolyline(const std::vector<Vector2>& points, uint32_t color, bool closed);
    IntrusivePtr<SceneNode> CreateClosedPolyline(const std::vector<Vector3>& points, uint32_t color);
    IntrusivePtr<SceneNode> CreateRectangleOutline(const Vector2& a, const Vector2& b, uint32_t color);
    IntrusivePtr<SceneNode> CreateRectangleOutline(const Vector3& a, const Vector3& b, uint32_t color);

    // The panel styles of the GUI repository file, in file order.
    void AddPanel(const IntrusivePtr<GUIPanel>& panel) { m_panels.push_back(panel); }
    void ClearPanels() { m_panels.clear(); }
    size_t GetPanelCount() const { return m_panels.size(); }
    // The first style of that name; null for an empty name.
    IntrusivePtr<GUIPanel> FindPanel(const std::string& name) const;
    // Null when the style is not found.
    IntrusivePtr<SceneNode> CreatePanelFromXml(const XMLElement& element);
    // Attaches a frame around the element's rectangle to the node.
    void CreateFrameFromXml(const XMLElement& element, SceneNode& node);

    float GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(float width) { m_lineWidth = width; }
    bool GetPolylineJoints() const { return m_polylineJoints; }
    void SetPolylineJoints(bool joints) { m_polylineJoints = joints; }
    bool GetKeepTemplates() const { return m_keepTemplates; }
    void SetKeepTemplates(bool keep) { m_keepTemplates = keep; }
    size_t GetTemplateCount() const { return m_templates.size(); }

private:
    // What a description element built, and whether it set the quad or the texture.
    struct BuildState {
        IntrusivePtr<SceneNode> node;
        bool geometryGiven { false };
        bool textureGiven { false };
        const XMLElement* dimension { nullptr };
    };

    // A node alias by name, a copy of a template by path, or a description built on its own.
    IntrusivePtr<SceneNode> MakeNode(const XMLElement& element, const std::string& path);
    IntrusivePtr<SceneNode> FindNodeAlias(const std::string& name);
    void ApplyElement(BuildState& state, const std::string& name, const XMLElement& element, const std::string& path);
    void ApplyNoise(SceneNode& node, const XMLElement& element);
    void ApplyTrail(SceneNode& node, const XMLElement& element, const std::string& path);
    void FinishNode(BuildState& state);
    void ApplyDimension(SceneNode& node, const XMLElement& element);

    bool m_keepTemplates { true };
    float m_lineWidth { 1.0f };
    bool m_polylineJoints { true };
    std::map<std::string, IntrusivePtr<SceneNode>> m_templates;
    std::vector<IntrusivePtr<GUIPanel>> m_panels;
    // Node files being read, innermost last: a file met again includes itself.
    std::vector<std::string> m_loading;
    int32_t m_depth { 0 };
};
