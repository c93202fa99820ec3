#pragma once

#include "core/object/IntrusivePtr.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

class GUIScreen;
class HGE;
class SceneGraph;

// A sample layout on a 400 x 300 window, driven by engine events on the manual clock. Points are in GUI
// coordinates: the window's centre is (0, 0).
class GuiSampleTest : public testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    static int WindowX(float x);
    static int WindowY(float y);

    // Starts the GUI scene and pushes the sample as the only screen; a fatal failure when it did not load.
    void OpenSample(const char* path);
    void TearDown() override;

    // Moves both clocks on and runs their timers.
    void Advance(int64_t ms);
    // One frame with the mouse at a point, after the given time has passed.
    void Frame(float x, float y, int64_t ms = 10);
    void Press(float x, float y, int64_t ms = 10);
    void Release(float x, float y, int64_t ms = 10);
    // A frame to hover, then press and release; the hover frame comes after the given time.
    void Click(float x, float y, int64_t hoverMs = 10);
    void Wheel(float x, float y, int steps);
    // The colour drawn at a point on a freshly rendered frame, without alpha; 0 when nothing could be read.
    uint32_t PixelAt(float x, float y);

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    IntrusivePtr<LogCapture> log;
    IntrusivePtr<GUIScreen> screen;
};
