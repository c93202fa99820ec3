#pragma once

#include <string>
#include <vector>

// What a player would see as wrong in the screens on the stack, read from their components and the scene nodes
// that they draw: a component that takes a click without a caption or a picture, a caption wider or taller than
// its component, a caption cut off by a component that clips it, two texts of one screen drawn over each other, a
// text and the opaque paint of another component's picture drawn over each other; and of the frame's hints, read
// from the drawing order: a component drawn over a shown hint, two hints shown at once. A popup is a screen of its
// own, so what it covers does not count.
struct LayoutFinding {
    const char* rule;
    // The component's path in its screen: the screen's name, then the names from the root component down; an
    // unnamed component by its place among its siblings ("#2").
    std::string component;
    // What the rule saw: the caption or the texts, and their sizes.
    std::string detail;
};

inline constexpr const char* kBlankClickableRule = "clickable component without a caption or a picture";
inline constexpr const char* kWideCaptionRule = "caption wider than its component";
inline constexpr const char* kOverlappingTextsRule = "texts drawn over each other";
inline constexpr const char* kTallCaptionRule = "caption taller than its component";
inline constexpr const char* kCutCaptionRule = "caption cut off by an enclosing component";
// A hint is told by its box's picture (gui/TextRun.h); the cursor's hint is named "cursor".
inline constexpr const char* kCoveredHintRule = "component drawn over a hint";
inline constexpr const char* kTwoHintsRule = "two hints shown at once";
inline constexpr const char* kTextOverPictureRule = "text drawn over a picture";

// The findings of the frame last laid out, screen after screen from the bottom of the stack.
std::vector<LayoutFinding> FindLayoutFaults();
