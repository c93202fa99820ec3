/*
 * Checks how a pet's face is animated and drawn: the frame for a pose at a given time, the fall
 * back from an action to standing, the figure with its shadow, and the refusal of bad input. A
 * manual clock drives the game timer, so frame changes can be pinned to the millisecond. A test
 * makes a pet on a shared target node, sets a pose, advances the time and calls Update, and then
 * reads the frame or the node tree; refusals are read from the captured main log.
 */
#include "battle/view/PetFaceManager.h"
#include "core/app/Application.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint16_t kDogFace = 9000;
// A remover: an element without parts.
constexpr uint16_t kPartlessFace = 400;

// Returns null unless the target has exactly one child, so a second figure left beside the first
// fails a test just as a missing one does.
SceneNode* PetFaceManagerFigure(const IntrusivePtr<SceneNode>& target)
{
    if (!target->GetChildren() || target->GetChildren()->Size() != 1)
        return nullptr;
    return dynamic_cast<SceneNode*>(target->GetChildren()->Nodes().front().Get());
}

class PetFaces : public testing::Test {
protected:
    PetFaces()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        m_log = LogCapture::AttachToMainLog();
    }

    // Moving the clock is not enough: the game timer has to run once to pick the new time up.
    void Advance(int64_t milliseconds)
    {
        m_clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetGameTimer()->Execute();
    }

    IntrusivePtr<PetFaceManager> Pet(uint16_t faceId = kDogFace)
    {
        auto pet = MakeCounted<PetFaceManager>(faceId);
        pet->SetTargetNode(m_target);
        return pet;
    }

    struct Step {
        int64_t advance;
        int32_t frame;
    };

    // The advances add up, as each counts from the step before: { 59 }, { 1 } ends 60 ms after the
    // start.
    void Play(PetFaceManager& pet, std::initializer_list<Step> steps)
    {
        for (const Step& step : steps) {
            Advance(step.advance);
            pet.Update(false);
            EXPECT_EQ(pet.GetFrame(), step.frame) << "after " << step.advance;
        }
    }

    ManualClock m_clock;
    TempFolder m_folder;
    IntrusivePtr<LogCapture> m_log;
    IntrusivePtr<SceneNode> m_target { MakeCounted<SceneNode>() };
};

TEST_F(PetFaces, APetWalksSixtyMillisecondsAFrame)
{
    IntrusivePtr<PetFaceManager> pet = Pet();
    pet->SetPose(1, UnitFaceManager::kWalking);
    // Eight frames of 60 ms from 67 on: after 420 ms seven have passed, giving 74, at 480 ms the
    // walk wraps to 67, and at 600 ms it is at 69.
    Play(*pet, { { 0, 67 }, { 59, 67 }, { 1, 68 }, { 60, 69 }, { 300, 74 }, { 60, 67 }, { 120, 69 } });
}

TEST_F(PetFaces, AnActionFlipsBetweenTwoFramesAndFallsBackToStanding)
{
    struct Case {
        int32_t animation;
        int32_t base;
    };
    // Direction 5 walks frames 0 to 7 and stands on frame 8.
    const Case cases[] = { { 2, 9 }, { 3, 11 }, { 4, 13 } };
    // Each action owns two frames after the standing one and changes every 200 ms. At 600 ms the
    // second frame still shows; the check at 800 ms finds the pet standing again.
    for (const Case& test : cases) {
        IntrusivePtr<PetFaceManager> pet = Pet();
        pet->SetPose(5, UnitFaceManager::kStanding);
        pet->Update(false);
        EXPECT_EQ(pet->GetFrame(), 8);
        pet->SetPose(5, test.animation);
        Play(*pet, { { 0, test.base }, { 199, test.base }, { 1, test.base + 1 }, { 200, test.base },
                       { 200, test.base + 1 } });
        EXPECT_EQ(pet->GetPose().animation, test.animation);
        Advance(200);
        pet->Update(false);
        EXPECT_EQ(pet->GetPose(), (FacePose { 5, UnitFaceManager::kStanding })) << "past 600 ms";
        // The update before this one changed the pose; the standing frame is read after one more.
        pet->Update(false);
        EXPECT_EQ(pet->GetFrame(), 8);
    }
}

TEST_F(PetFaces, TheFigureStandsOnItsShadow)
{
    IntrusivePtr<PetFaceManager> pet = Pet();
    // The layer is set before the figure exists, and both the figure and its shadow must take it
    // over.
    m_target->SetLayer(4, false);
    pet->SetShadowColor(0x80203040);
    pet->Update(true);
    EXPECT_EQ(pet->GetFrame(), 34);
    EXPECT_FALSE(pet->IsDirty());
    SceneNode* figure = PetFaceManagerFigure(m_target);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetPosition(), Vector3(0.0f, -45.0f, -0.1f));
    EXPECT_EQ(figure->GetLayer(), 4);
    ASSERT_EQ(figure->GetChildren()->Size(), 3u) << "two parts and the shadow";
    SceneNode* shadow = nullptr;
    for (const auto& child : figure->GetChildren()->Nodes()) {
        auto* node = dynamic_cast<SceneNode*>(child.Get());
        // The shadow is found by its texture, so the test does not depend on its place among the
        // children.
        if (node && node->GetTextureName().find("charshadow") != std::string::npos)
            shadow = node;
    }
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetGeometry().colors[0], 0x80203040u);
    EXPECT_EQ(shadow->GetGeometry().displayWidth, 72.0f);
    EXPECT_EQ(shadow->GetGeometry().displayHeight, 38.0f);
    EXPECT_EQ(shadow->GetLayer(), 4);

    // Keeping a reference stops the old figure's address from being used again, so equal pointers
    // do mean the same node.
    IntrusivePtr<SceneNode> before(PetFaceManagerFigure(m_target));
    pet->Update(true);
    EXPECT_EQ(PetFaceManagerFigure(m_target), before.Get()) << "a clean standing pet is left alone";
}

TEST_F(PetFaces, BadFacesAndDirectionsAreLogged)
{
    for (uint16_t face : { uint16_t { 4321 }, kPartlessFace }) {
        m_log->Clear();
        IntrusivePtr<PetFaceManager> pet = Pet(face);
        EXPECT_TRUE(m_log->Contains("AnimalFaceStateFrame: invalid faceid: " + std::to_string(face)));
        EXPECT_EQ(pet->GetAnimation(), nullptr);
        pet->Update(true);
        EXPECT_FALSE(m_target->HasChildren()) << face;
    }

    IntrusivePtr<PetFaceManager> pet = Pet();
    // Clears the dirty mark of a new pet; if it is still clear after SetPose, the bad pose was not
    // taken.
    pet->Update(false);
    // -1 and 8 lie directly outside the eight directions 0 to 7.
    for (int32_t direction : { -1, 8, -5 }) {
        m_log->Clear();
        pet->SetPose(direction, UnitFaceManager::kWalking);
        EXPECT_TRUE(m_log->Contains("Invalid unit face direction")) << direction;
        EXPECT_EQ(pet->GetPose(), FacePose {});
        EXPECT_FALSE(pet->IsDirty());
    }
}

}
