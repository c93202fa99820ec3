#pragma once

class SceneNode;

// How a glyph or an icon casts its shadow.
inline constexpr int kShadowDownRight = 0;
inline constexpr int kShadowDownLeft = 1;
inline constexpr int kShadowOutline = 2;

// An outline shadow is this much larger than what casts it.
inline constexpr float kOutlineScale = 1.1f;

// Puts a shadow at its place under what casts it: one pixel down and aside, or centred for an outline
// and any other kind; depth is how far behind it lies.
void PlaceShadow(SceneNode& shadow, int shadowType, float depth);
