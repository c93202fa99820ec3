#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Named.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// The look of one kind of widget, read from the GUI repository file and never changed afterwards.
class GUISomeStyle : public Object, public Named {
public:
    // The codes the widgets report as their type.
    static constexpr int32_t kScrollbarType = 6;
    static constexpr int32_t kProgressbarType = 7;
    static constexpr int32_t kTabType = 9;

    // Horizontal: caps on the left and right, a centre to fill between them.
    struct Strip {
        IntrusivePtr<SceneNode> left;
        IntrusivePtr<SceneNode> right;
        IntrusivePtr<SceneNode> center;
        int32_t fillType { 0 };

        // A missing cap mirrors the other one; a missing centre is the pixel column right of the left cap.
        void Read(const XMLElement& element);
    };

    // Vertical: the moving part of a scroll bar.
    struct Thumb {
        IntrusivePtr<SceneNode> top;
        IntrusivePtr<SceneNode> bottom;
        IntrusivePtr<SceneNode> center;
        int32_t fillType { 0 };
        float width { 0 };
        float height { 0 };

        // The top cap hangs above the origin, the bottom cap below it; a missing one mirrors the other.
        void Read(const XMLElement& element);
    };

    ~GUISomeStyle() override = default;

    virtual int32_t GetType() const = 0;

protected:
    // Every node of a style is built from the element's own children.
    static IntrusivePtr<SceneNode> BuildNode(const XMLElement& element);
    static IntrusivePtr<SceneNode> CopyNode(const SceneNode& node);
    // An attribute's number when it is given; the fallback otherwise.
    static int32_t ReadIntAttribute(const XMLElement& element, const std::string& name, int32_t fallback);
    static float ReadFloatAttribute(const XMLElement& element, const std::string& name);
};
