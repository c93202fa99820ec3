/*
 * Checks rounding and integer points, then how the ambience manager switches music, builds hint
 * callouts and swaps area backdrops. Time comes from a manual clock that reaches the application's
 * timer when the timer executes. A test therefore moves the clock, executes the timer and then
 * executes or updates the playlist or node before it reads a fade or a scale. The manager, the
 * configuration and the application are shared instances, so the fixtures set the values they
 * depend on.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/TextBlock.h"
#include "media/SceneGraph.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/lobby/common/IntPoint.h"
#include "screens/lobby/common/Round.h"
#include "sound/SoundRepository.h"
#include "support/ManualClock.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"
#include "support/ToneFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(Round, HalvesGoUp)
{
    struct Case {
        float x;
        float rounded;
    };
    // Halves go towards positive infinity and not away from zero: 2.5 becomes 3, but -2.5 becomes
    // -2.
    for (const Case& c : { Case { 2.5f, 3.0f }, Case { -2.5f, -2.0f }, Case { 2.49f, 2.0f }, Case { -0.4f, 0.0f } })
        EXPECT_EQ(Round(c.x), c.rounded) << c.x;
    EXPECT_EQ(IntPoint(), IntPoint(0, 0));
    EXPECT_FALSE(IntPoint(1, 2) == IntPoint(2, 1));
}

class Music : public testing::Test {
protected:
    void SetUp() override
    {
        WriteToneWav(folder / "a.wav", 10000);
        for (const char* name : { "one.xml", "two.xml" })
            folder.WriteFile(name, "<playlist><sound><source>" + folder / "a.wav" + "</source></sound></playlist>");
        // The volume that a finished fade-in has to reach in the cross-fade test.
        Config::Instance()->data->musicVolume = 0.4f;
        SetNow(1000);
    }

    // Brings the timer to an absolute time. The first Execute catches up with the clock, so that
    // the difference is taken from a current reading; the second makes the timer see the advance.
    // With the timer at 1000, a target of 1500 moves the clock by 500. Targets must not lie before
    // the current time.
    void SetNow(int64_t milliseconds)
    {
        IntrusivePtr<Timer> timer = Application::Instance()->GetTimer();
        timer->Execute();
        clock.AdvanceMilliseconds(milliseconds - timer->GetTime());
        timer->Execute();
    }

    // Fetches the list from the repository by path. The tests rely on this being the same object
    // that the manager plays, as the comparison with GetMusic confirms.
    IntrusivePtr<Playlist> ListOf(const char* name) { return SoundRepository::Instance()->GetPlaylist(folder / name); }

    ManualClock clock;
    TempFolder folder;
    AmbienceManager* ambience { AmbienceManager::Instance() };
};

TEST_F(Music, ANewPlaylistCrossFades)
{
    ASSERT_TRUE(ambience->PlayMusic(folder / "one.xml"));
    IntrusivePtr<Playlist> one = ListOf("one.xml");
    EXPECT_FALSE(one->IsStopped());
    EXPECT_FALSE(one->IsFading()) << "the first music starts at its own volume";
    EXPECT_FALSE(ambience->PlayMusic(folder / "one.xml")) << "already playing";
    // A failed load must leave the current music in place, which the next check confirms.
    EXPECT_FALSE(ambience->PlayMusic(folder / "missing.xml"));
    EXPECT_EQ(ambience->GetMusic(), one);

    ASSERT_TRUE(ambience->PlayMusic(folder / "two.xml"));
    IntrusivePtr<Playlist> two = ListOf("two.xml");
    EXPECT_EQ(ambience->GetMusic(), two);
    EXPECT_TRUE(one->IsFading());
    EXPECT_TRUE(two->IsFading());
    // The new list starts silent and rises while the old one falls, so both are fading at this
    // point.
    EXPECT_FLOAT_EQ(two->GetVolume(), 0.0f);
    // One millisecond past the fade's length, so both fades are over when the lists are next
    // executed.
    SetNow(1000 + AmbienceManager::kMusicFadeMs + 1);
    one->Execute();
    two->Execute();
    EXPECT_TRUE(one->IsStopped());
    EXPECT_FALSE(two->IsStopped());
    EXPECT_NEAR(two->GetVolume(), 0.4f, 0.001f);
}

// With the window inactive there is no cross-fade: the old list is stopped at once, and the new
// one is playing but not fading, at volume 0.
TEST_F(Music, AnInactiveWindowSwitchesAtOnce)
{
    ASSERT_TRUE(ambience->PlayMusic(folder / "one.xml"));
    Application::Instance()->SetActive(false);
    ASSERT_TRUE(ambience->PlayMusic(folder / "two.xml"));
    Application::Instance()->SetActive(true);
    EXPECT_TRUE(ListOf("one.xml")->IsStopped());
    EXPECT_FALSE(ListOf("one.xml")->IsFading());
    EXPECT_FALSE(ListOf("two.xml")->IsStopped());
    EXPECT_FALSE(ListOf("two.xml")->IsFading());
    EXPECT_FLOAT_EQ(ListOf("two.xml")->GetVolume(), 0.0f);
}

class Effects : public testing::Test {
protected:
    void SetUp() override
    {
        // LinkProjectData returns an error text, so an empty string means success.
        ASSERT_EQ(LinkProjectData({ "-gui", "language", "-object" }), "");
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        graph = StartSceneGraph(storage, 320, 240);
        ASSERT_TRUE(graph->IsInitialised());
        clock.AdvanceMilliseconds(1000);
        Application::Instance()->GetTimer()->Execute();
    }

    // The callout's text panel and pointer.
    static IntrusivePtr<SceneNode> Child(const IntrusivePtr<SceneNode>& callout, size_t index)
    {
        return IntrusivePtr<SceneNode>(dynamic_cast<SceneNode*>(callout->GetChildren()->Nodes().at(index).Get()));
    }

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    AmbienceManager* ambience { AmbienceManager::Instance() };
};

// A pointer is a quad with two corners in the same spot, which makes it a triangle. For side 0 the
// tip is at (0, -20) and the base runs from -12 to 12 at y -32. The text begins 37 from the
// target, beyond the base. On sides 0 and 3 it extends in the negative direction, so its own
// height or width is subtracted as well.
TEST_F(Effects, CalloutPointersByDirection)
{
    struct Case {
        int32_t side;
        std::array<Vector2, 4> corners;
    };
    const Case cases[] = {
        { 0, { Vector2(-12, -32), Vector2(12, -32), Vector2(0, -20), Vector2(0, -20) } },
        { 1, { Vector2(-12, 32), Vector2(12, 32), Vector2(0, 20), Vector2(0, 20) } },
        { 2, { Vector2(19, 0), Vector2(19, 0), Vector2(31, -12), Vector2(31, 12) } },
        { 3, { Vector2(-19, 0), Vector2(-19, 0), Vector2(-31, 12), Vector2(-31, -12) } },
    };
    Vector2 size;
    // Called for the size it writes; the expected text positions are worked out from it.
    CreateTextNode("Hello", size);
    ASSERT_GT(size.x, 0);
    for (const Case& c : cases) {
        IntrusivePtr<SceneNode> callout = ambience->CreateHintCallout("Hello", c.side, 0, false);
        ASSERT_EQ(callout->GetChildren()->Size(), 2u);
        EXPECT_EQ(callout->GetLayer(), AmbienceManager::kCalloutLayer);
        const SpriteGeometry& pointer = Child(callout, 1)->GetGeometry();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(pointer.vertexOffsets[i].x, c.corners[i].x) << c.side << " corner " << i;
            EXPECT_FLOAT_EQ(pointer.vertexOffsets[i].y, c.corners[i].y) << c.side << " corner " << i;
        }
        const Vector3& text = Child(callout, 0)->GetPosition();
        float expectedX = c.side == 2 ? 37 : c.side == 3 ? -size.x - 37 : -size.x / 2;
        float expectedY = c.side == 0 ? -size.y - 37 : c.side == 1 ? 37 : -size.y / 2;
        EXPECT_FLOAT_EQ(text.x, expectedX) << c.side;
        EXPECT_FLOAT_EQ(text.y, expectedY) << c.side;
        EXPECT_FLOAT_EQ(text.z, -1.0f);
    }
}

// The text stays level with an edge of the pointer's base, which spans -12 to 12. Shift 1 puts its
// right end at 12, shift -1 puts its left end at -12 and so its right end at size.x - 12, and
// shift 0 centres it.
TEST_F(Effects, AShiftMovesTheTextBesideThePointer)
{
    Vector2 size;
    CreateTextNode("Hello", size);
    struct Case {
        int32_t shift;
        float rightEnd;
    };
    for (const Case& c : { Case { 1, 12.0f }, Case { -1, size.x - 12.0f }, Case { 0, size.x / 2 } }) {
        IntrusivePtr<SceneNode> callout = ambience->CreateHintCallout("Hello", 0, c.shift, false);
        EXPECT_FLOAT_EQ(Child(callout, 0)->GetPosition().x + size.x, c.rightEnd) << c.shift;
    }
}

// A callout points at a place: its box has the callout's picture, so that it is never taken for the pointer's hint.
TEST_F(Effects, ACalloutIsBoxedAsACalloutNotAsAHint)
{
    IntrusivePtr<SceneNode> callout = ambience->CreateHintCallout("Hello", 0, 0, false);
    std::vector<std::string> pictures;
    // Collects texture names from the whole tree, since the box picture may sit at any depth. It
    // is a std::function because a lambda held in auto cannot name itself to recurse.
    std::function<void(const HierarchyNode&)> walk = [&](const HierarchyNode& node) {
        if (const auto* visual = dynamic_cast<const VisualNode*>(&node); visual && visual->GetTexture())
            pictures.push_back(visual->GetTextureName());
        if (const IntrusivePtr<HierarchyNode::Attachment> children = node.GetChildren()) {
            for (const IntrusivePtr<HierarchyNode>& child : children->Nodes())
                walk(*child);
        }
    };
    walk(*callout);
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), kCalloutBoxPicture), pictures.end());
    EXPECT_EQ(std::find(pictures.begin(), pictures.end(), kHintBoxPicture), pictures.end());
}

TEST_F(Effects, ACalloutPopsInOnTheSystemClock)
{
    IntrusivePtr<SceneNode> callout = ambience->CreateHintCallout("Hello", 0, 0, true);
    EXPECT_EQ(callout->GetTimer(), Application::Instance()->GetTimer());
    EXPECT_EQ(Child(callout, 0)->GetTimer(), Application::Instance()->GetTimer());
    // The clock has not moved since the callout was created, so this update shows the start of the
    // animation: one and a half times the size and fully transparent.
    callout->Update();
    EXPECT_EQ(callout->GetScale(), Vector2(1.5f, 1.5f));
    EXPECT_EQ(callout->GetAlpha(), 0);
    // Exactly the growing time, so the end values must be reached at that moment and not a step
    // later.
    clock.AdvanceMilliseconds(AmbienceManager::kCalloutGrowMs);
    Application::Instance()->GetTimer()->Execute();
    callout->Update();
    EXPECT_EQ(callout->GetScale(), Vector2(1, 1));
    EXPECT_EQ(callout->GetAlpha(), 0xFF);
}

TEST_F(Effects, AreaBackdropsFadeAndANegativeAreaRemovesAtOnce)
{
    ambience->ShowAreaBackground(3, 1, false);
    IntrusivePtr<SceneNode> first = ambience->GetBackdrop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetLayer(), 3);
    EXPECT_EQ(first->GetAlpha(), 0);

    // The same area again, with the last argument true, gives a new node. The old one is still
    // alive beside it while it fades out.
    ambience->ShowAreaBackground(3, 1, true);
    IntrusivePtr<SceneNode> second = ambience->GetBackdrop();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsAlive()) << "the old backdrop fades out";

    // A negative area skips the fade: the backdrop is dead as soon as the call returns. The test's
    // own pointer keeps the object readable for the check.
    ambience->ShowAreaBackground(3, -1, false);
    EXPECT_FALSE(ambience->GetBackdrop());
    EXPECT_FALSE(second->IsAlive());

    ambience->ShowAreaBackground(3, 999, false);
    EXPECT_FALSE(ambience->GetBackdrop()) << "no template for the area";
}

}
