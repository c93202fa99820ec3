/*
 * Reads the decorative ground of a map from XML and builds it as one picture tree for the canvas.
 * Generate sizes the canvas before asking it for cell positions, attaches the decorations to the
 * picture and then sets the canvas up again with the result.
 */
#include "model/world/LevelBackground.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/MapCanvas.h"

IntrusivePtr<LevelBackground> LevelBackground::Parse(const XMLElement& element)
{
    auto background = MakeCounted<LevelBackground>();
    for (const auto& [name, child] : element.children) {
        if (name == "ground") {
            background->groundNode = child->text;
            continue;
        }
        if (name != "groundelement")
            continue;
        // An element that names a node but no maxcount is kept with a count of 0 and scatters
        // nothing.
        GroundElement entry;
        for (const auto& [field, value] : child->children) {
            if (field == "node")
                entry.node = value->text;
            else if (field == "maxcount")
                entry.maxcount = StringToInt(value->text);
        }
        if (entry.node.empty())
            LogLine(LogLevelWarning) << "Empty ground element found";
        else
            background->elements.push_back(entry);
    }
    return background;
}

void LevelBackground::Generate(Random& random, const Matrix<int32_t>& ground) const
{
    if (groundNode.empty()) {
        LogLine(LogLevelError) << "Level background node is not specified";
        return;
    }
    int16_t width = static_cast<int16_t>(ground.GetWidth());
    int16_t height = static_cast<int16_t>(ground.GetHeight());
    MapCanvas* canvas = MapCanvas::Get();
    if (canvas)
        canvas->Setup(width, height, nullptr);
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    // Without a canvas the draws still run, so that the map comes out the same.
    IntrusivePtr<SceneNode> picture = canvas ? templates->Spawn(groundNode, 0) : nullptr;
    float depth = kFirstDepth;
    // A map without cells has nowhere to scatter; its settings are refused at load.
    bool scatter = width > 0 && height > 0;
    for (const GroundElement& element : elements) {
        for (int32_t k = 0; scatter && k < element.maxcount; ++k) {
            // Row before column: swapping the two draws would change the layout for the same
            // random state. Both are made before any check that can skip the decoration, so each
            // instance uses exactly two draws.
            int32_t y = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(height));
            int32_t x = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(width));
            if (!picture)
                continue;
            IntrusivePtr<SceneNode> decoration = templates->Spawn(element.node, 0);
            if (!decoration)
                continue;
            Vector3 point = canvas->CellToScreen(CellPoint(x, y), false);
            decoration->SetPosition(point.x, point.y, depth);
            picture->Attach(decoration);
        }
        // The depth moves once per element, not per instance: decorations of the first element lie
        // at -1.0, those of the second at about -1.01. An element whose count is 0 still takes its
        // step.
        depth = static_cast<float>(depth - kDepthStep);
    }
    if (canvas)
        canvas->Setup(width, height, picture);
}
