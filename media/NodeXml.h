#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "core/util/xml/XMLElement.h"
#include "media/Keyframe.h"
#include "media/NodePrototype.h"
#include "media/SpriteGeometry.h"

#include <cstdint>
#include <string>

// The value grammars of node descriptions, shared with the GUI layouts.

// "%f" is that share of the reference, rounded to a whole pixel; any other text is a plain number.
float ParseRelativeValue(const std::string& text, float reference);
// Children x, y, z, hrel and vrel; an absent child leaves its component alone.
void ParsePosition(const XMLElement& element, Vector3& v);
void ParsePoint(const XMLElement& element, Vector2& v);
// Children x and y, or without them the element's own number for both.
void ParseVector(const XMLElement& element, Vector2& v);
// Null when the first child is not a time or there is no time at all.
IntrusivePtr<Keyframe> ParseKeyframe(const XMLElement& element);
void ParseMesh(const XMLElement& element, SpriteGeometry& g);
void ApplyGeometryAttribute(SpriteGeometry& g, const std::string& name, const std::string& value);
void ParseAnimation(const XMLElement& element, SpriteAnimation& a);
IntrusivePtr<NodePrototype> ParsePrototype(const XMLElement& element);
// Any base that strtoul's prefixes select.
uint32_t ParseColor(const std::string& text);
bool HasChildElements(const XMLElement& element);
