/*
 * Reads the parts of a scene node from XML: points, colours, key frames, geometry, animation and
 * prototypes. ParsePosition builds on ParsePoint, and both feed ParseKeyframe and ParseMesh, which
 * sends attributes and children alike through ApplyGeometryAttribute. Parsers that fill a
 * reference start from what the caller put there, so those values serve as defaults for missing
 * children. Order matters in two places: a key frame's time comes before its channels, and a size
 * before what is derived from it.
 */
#include "media/NodeXml.h"

#include "core/util/NumberParsing.h"
#include "media/SceneGraph.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kHalf = 0.5f;
constexpr const char* kProportional = "proportional";

// In the order they are applied, so that a proportional bound knows the width and height.
constexpr const char* kGeometryAttributes[] = { "width", "height", "boundwidth", "boundheight", "colorappliestochild",
    "textureoffsetx", "textureoffsety", "anchorx", "anchory", "ignore_scale_x", "ignore_scale_y", "fliphorizontal",
    "flipvertical", "color", "color1", "color2", "color3", "color4" };

constexpr const char* kVertexNames[] = { "vertex1", "vertex2", "vertex3", "vertex4" };

// A missing child leaves the target alone, while an empty one still calls apply, with empty text.
template <typename Apply> void IfChild(const XMLElement& element, const char* name, Apply apply)
{
    if (IntrusivePtr<XMLElement> child = element.FindChild(name))
        apply(child->text);
}

}

bool HasChildElements(const XMLElement& element)
{
    return !element.children.empty();
}

// Base 0 lets the prefix choose: 0x reads hexadecimal, a leading 0 octal, otherwise decimal. Text
// that isn't a number gives 0.
uint32_t ParseColor(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

// The number after the percent sign is a factor, not hundredths: "%0.5" of 800 gives 400, "%50"
// would give 40000. Only relative values are rounded to whole numbers.
float ParseRelativeValue(const std::string& text, float reference)
{
    if (text.empty())
        return 0;
    if (text[0] == '%')
        return std::floor(ParseFloat(text.substr(1)) * reference + kHalf);
    return ParseFloat(text);
}

// Seeded with the old x and y, so that ParsePoint can keep them; z takes no percent sign.
void ParsePosition(const XMLElement& element, Vector3& v)
{
    Vector2 point(v.x, v.y);
    ParsePoint(element, point);
    v.x = point.x;
    v.y = point.y;
    IfChild(element, "z", [&v](const std::string& text) { v.z = ParseFloat(text); });
}

// The relative shares count in half screens and are added to x and y: with a width of 800, x 10
// and hrel 0.5 give 10 + 200 = 210. Without an x child the share is added to the value passed in.
void ParsePoint(const XMLElement& element, Vector2& v)
{
    float horizontal = 0;
    float vertical = 0;
    IfChild(element, "x", [&v](const std::string& text) { v.x = ParseRelativeValue(text, ScreenWidth); });
    IfChild(element, "y", [&v](const std::string& text) { v.y = ParseRelativeValue(text, ScreenHeight); });
    IfChild(element, "hrel", [&horizontal](const std::string& text) { horizontal = ParseFloat(text); });
    IfChild(element, "vrel", [&vertical](const std::string& text) { vertical = ParseFloat(text); });
    v.x += ScreenWidth * horizontal * kHalf;
    v.y += ScreenHeight * vertical * kHalf;
}

// Plain text sets both axes, so a text of 2 gives (2, 2); with one child, the other axis keeps its
// value.
void ParseVector(const XMLElement& element, Vector2& v)
{
    IntrusivePtr<XMLElement> x = element.FindChild("x");
    IntrusivePtr<XMLElement> y = element.FindChild("y");
    if (!x && !y) {
        v.x = v.y = ParseFloat(element.text);
        return;
    }
    if (x)
        v.x = ParseFloat(x->text);
    if (y)
        v.y = ParseFloat(y->text);
}

// Null when there is no time or when another child comes before it. A second time child begins a
// new key frame and drops the channels read so far.
IntrusivePtr<Keyframe> ParseKeyframe(const XMLElement& element)
{
    IntrusivePtr<Keyframe> keyframe;
    for (const auto& [name, child] : element.children) {
        if (name == "time") {
            keyframe = MakeCounted<Keyframe>(StringToInt(child->text));
            continue;
        }
        if (!keyframe)
            return nullptr;
        if (name == "position") {
            Vector3 position;
            ParsePosition(*child, position);
            keyframe->SetPosition(position);
        } else if (name == "rotation") {
            keyframe->SetRotation(ParseFloat(child->text));
        } else if (name == "scale") {
            // An axis left out of the element stays at its natural size.
            Vector2 scale(1, 1);
            ParseVector(*child, scale);
            keyframe->SetScale(scale);
        } else if (name == "color") {
            keyframe->SetColor(ParseColor(child->text));
        }
    }
    return keyframe;
}

// Attributes go first, in the order of the table, then children as the element holds them, so a
// child overrides the attribute of the same name. An empty attribute counts as absent, and a name
// not known has no effect.
void ParseMesh(const XMLElement& element, SpriteGeometry& g)
{
    for (const char* name : kGeometryAttributes) {
        std::string value = element.GetAttribute(name);
        if (!value.empty())
            ApplyGeometryAttribute(g, name, value);
    }
    for (const auto& [name, child] : element.children) {
        bool vertex = false;
        for (int i = 0; i < 4; ++i) {
            if (name != kVertexNames[i])
                continue;
            Vector3 offset;
            ParsePosition(*child, offset);
            // A vertex offset is flat: a z is read but dropped.
            g.vertexOffsets[i] = Vector2(offset.x, offset.y);
            vertex = true;
        }
        if (!vertex)
            ApplyGeometryAttribute(g, name, child->text);
    }
}

void ApplyGeometryAttribute(SpriteGeometry& g, const std::string& name, const std::string& value)
{
    if (name == "width") {
        // Width also resets the display width and centres the anchor, so a boundwidth or anchorx
        // applied earlier would be lost.
        g.width = g.displayWidth = SpriteGeometry::BoundedExtent(ParseRelativeValue(value, ScreenWidth));
        g.anchorX = g.width / 2;
    } else if (name == "height") {
        g.height = g.displayHeight = SpriteGeometry::BoundedExtent(ParseRelativeValue(value, ScreenHeight));
        g.anchorY = g.height / 2;
    } else if (name == "boundwidth") {
        g.displayWidth = SpriteGeometry::BoundedExtent(
            value == kProportional ? g.width / g.height * g.displayHeight : ParseRelativeValue(value, ScreenWidth));
    } else if (name == "boundheight") {
        // Keeps the shape of the sprite: width 100, height 200 and a display width of 50 give 200
        // / 100 * 50 = 100.
        g.displayHeight = SpriteGeometry::BoundedExtent(
            value == kProportional ? g.height / g.width * g.displayWidth : ParseRelativeValue(value, ScreenHeight));
    } else if (name == "colorappliestochild") {
        g.colorAppliesToChild = ToBool(value);
    } else if (name == "textureoffsetx") {
        g.textureX = SpriteGeometry::BoundedExtent(ParseFloat(value));
    } else if (name == "textureoffsety") {
        g.textureY = SpriteGeometry::BoundedExtent(ParseFloat(value));
    } else if (name == "anchorx") {
        g.anchorX = SpriteGeometry::BoundedExtent(ParseFloat(value));
    } else if (name == "anchory") {
        g.anchorY = SpriteGeometry::BoundedExtent(ParseFloat(value));
    } else if (name == "ignore_scale_x") {
        g.ignoreScaleX = ToBool(value);
    } else if (name == "ignore_scale_y") {
        g.ignoreScaleY = ToBool(value);
    } else if (name == "fliphorizontal") {
        g.flipHorizontal = ToBool(value);
    } else if (name == "flipvertical") {
        g.flipVertical = ToBool(value);
    } else if (name == "color") {
        g.SetColor(ParseColor(value));
    } else if (name.size() == 6 && name.starts_with("color") && name[5] >= '1' && name[5] <= '4') {
        // The test above limits the digit to 1 to 4, so "color3" sets index 2.
        g.colors[name[5] - '1'] = ParseColor(value);
    }
}

void ParseAnimation(const XMLElement& element, SpriteAnimation& a)
{
    IfChild(element, "enabled", [&a](const std::string& text) { a.enabled = ToBool(text); });
    IfChild(element, "framebegin", [&a](const std::string& text) { a.firstFrame = StringToInt(text); });
    IfChild(element, "frameend", [&a](const std::string& text) { a.lastFrame = StringToInt(text); });
    IfChild(element, "currentframe", [&a](const std::string& text) { a.currentFrame = StringToInt(text); });
    IfChild(element, "fps", [&a](const std::string& text) { a.framesPerSecond = StringToInt(text); });
    IfChild(element, "isplaying", [&a](const std::string& text) { a.playing = ToBool(text); });
    IfChild(element, "islooped", [&a](const std::string& text) { a.looped = ToBool(text); });
    IfChild(element, "isforward", [&a](const std::string& text) { a.forward = ToBool(text); });
    IfChild(element, "swapdirection", [&a](const std::string& text) { a.pingPong = ToBool(text); });
    // Comes last, once the first, last and current frame have all been read.
    a.BoundFrames();
}

// Never null: an element without children gives the defaults, a count of 1 and no spawning on its
// own. The optional and attached children work by being there; their text is not read, so "false"
// switches them on too.
IntrusivePtr<NodePrototype> ParsePrototype(const XMLElement& element)
{
    auto prototype = MakeCounted<NodePrototype>();
    for (const auto& [name, child] : element.children) {
        const std::string& text = child->text;
        if (name == "count") {
            prototype->count = StringToInt(text);
        } else if (name == "optional") {
            prototype->optional = true;
        } else if (name == "attached") {
            prototype->attached = true;
        } else if (name == "spawnrate") {
            prototype->spawnRate = StringToInt(text);
        } else if (name == "spawnwidth") {
            prototype->spawnWidth = StringToInt(text);
        } else if (name == "spawnheight") {
            prototype->spawnHeight = StringToInt(text);
        } else if (name == "randomvelocity") {
            prototype->randomVelocity = true;
            // Empty text turns the randomness on but leaves the range at 0.
            if (!text.empty())
                prototype->randomVelocityRange = StringToInt(text);
        } else if (name == "randomacceleration") {
            prototype->randomAcceleration = true;
            if (!text.empty())
                prototype->randomAccelerationRange = StringToInt(text);
        } else if (name == "sound") {
            prototype->sound = SoundRepository::Instance()->GetSound(text);
        } else if (name == "playlist") {
            prototype->playlist = SoundRepository::Instance()->GetPlaylist(text);
        }
    }
    return prototype;
}
