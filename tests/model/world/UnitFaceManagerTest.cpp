/*
 * Checks how a unit's look is put together from layered pieces and drawn as a figure under a
 * target node. A look takes its elements from a face set and its weapon and armour from an outfit;
 * these fill the layers at once, while the figure is built by Update, which puts a new one in
 * place of the old. Game time decides the frame of a walk and the end of an action. The fixture
 * holds the clock, the log, the step playlist and one target node that the looks of a test share.
 */
#include "core/app/Application.h"
#include "model/world/UnitFaceManager.h"
#include "rules/UnitFaceRepository.h"
#include "sound/SoundRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Face elements and items of the data tree.
constexpr uint16_t kAuburnHair = 500;
constexpr uint16_t kPlainHair = 501;
constexpr uint16_t kCap = 520;
constexpr uint16_t kUndershirt = 530;
constexpr uint16_t kJacket = 540;
constexpr uint16_t kSniperProto = 52001;
constexpr uint16_t kOpticProto = 50111;
constexpr uint16_t kSilencerProto = 50131;
// Wearing the jacket exchanges this layer with the jacket's, 18 with 21.
constexpr int32_t kBackpackLayer = 18;
constexpr int32_t kJacketLayer = 21;
constexpr int32_t kWeaponLayer = 23;
constexpr int32_t kAttachmentLayer = 25;
constexpr int32_t kVestLayer = 13;

IntrusivePtr<PackedNodeSet> Piece(const std::string& name)
{
    // "cap" becomes "/-object/unitface/cap.xml". Tests compare the result with the set held by a
    // layer, so the repository has to hand out the same set for the same name.
    return UnitFaceRepository::Instance()->GetNodes().GetSet("/-object/unitface/" + name + ".xml", 0);
}

SceneNode* UnitFaceManagerFigure(const IntrusivePtr<SceneNode>& target)
{
    // A count of children other than one gives null, so a rebuild that left the old figure beside
    // the new one would show up as a missing figure.
    if (!target->GetChildren() || target->GetChildren()->Size() != 1)
        return nullptr;
    return dynamic_cast<SceneNode*>(target->GetChildren()->Nodes().front().Get());
}

class UnitFaces : public testing::Test {
protected:
    UnitFaces()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        m_log = LogCapture::AttachToMainLog();
        m_steps = SoundRepository::Instance()->GetPlaylist(UnitFaceManager::kStepSound);
    }

    void Advance(int64_t milliseconds)
    {
        m_clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetGameTimer()->Execute();
    }

    // The default look of the gender with the given elements worn over it.
    static UnitFaceSet Faces(bool male, const std::vector<uint16_t>& worn = {})
    {
        UnitFaceSet faces;
        // The defaults go in first: FixDefaults replaces bases that are not defaults of the
        // gender, and would throw out a worn element that is kept as a base.
        faces.FixDefaults(male);
        for (uint16_t id : worn)
            faces.SetElement(id, 0);
        return faces;
    }

    IntrusivePtr<UnitFaceManager> Look(const UnitFaceSet& faces, bool male = true)
    {
        auto look = MakeCounted<UnitFaceManager>(faces, male);
        look->SetTargetNode(m_target);
        return look;
    }

    // Tells whether a step sound was started since the last call: it reads the playlist and then
    // stops it, so one step is not counted twice. Without a playlist it answers false.
    bool StepPlayed()
    {
        const bool played = m_steps && !m_steps->IsStopped();
        if (m_steps)
            m_steps->Stop();
        return played;
    }

    bool Warned(const std::string& text) const { return m_log->ContainsAtLevel(text, LogLevelWarning.value); }

    ManualClock m_clock;
    TempFolder m_folder;
    IntrusivePtr<LogCapture> m_log;
    IntrusivePtr<Playlist> m_steps;
    IntrusivePtr<SceneNode> m_target { MakeCounted<SceneNode>() };
};

TEST_F(UnitFaces, AWalkCyclesTheDirectionsFramesWithStepsOnEveryFourthFromTheSecond)
{
    ASSERT_NE(m_steps, nullptr);
    IntrusivePtr<UnitFaceManager> look = Look(Faces(true));
    look->SetPose(5, UnitFaceManager::kWalking);
    EXPECT_EQ(look->GetFrame(), -1);
    look->Update(false);
    EXPECT_EQ(look->GetFrame(), 0);
    EXPECT_FALSE(StepPlayed());
    struct Case {
        int64_t advance;
        int32_t frame;
        bool step;
    };
    // Each row adds to the time before it, with 100 ms to a frame. The rows of 150 and 50 ms show
    // that the remainder carries over: 350 ms is frame 3 and 400 ms is frame 4. After frame 7 the
    // walk starts again at 0.
    const Case cases[] = {
        { 99, 0, false }, { 1, 1, true }, { 100, 2, false }, { 150, 3, false }, { 50, 4, false },
        { 100, 5, true }, { 100, 6, false }, { 100, 7, false }, { 100, 0, false }, { 100, 1, true },
    };
    for (const Case& test : cases) {
        // Held so that the old figure outlives the update; a freed node's address could be given
        // to the new figure, and the two would then look the same.
        IntrusivePtr<SceneNode> before(UnitFaceManagerFigure(m_target));
        Advance(test.advance);
        look->Update(false);
        EXPECT_EQ(look->GetFrame(), test.frame) << test.advance;
        EXPECT_EQ(StepPlayed(), test.step) << test.frame;
        EXPECT_EQ(UnitFaceManagerFigure(m_target) != before.Get(), test.advance != 99) << "rebuilt only for a new frame";
    }
}

TEST_F(UnitFaces, StandingAndActionFramesFollowTheWeaponsHoldStyle)
{
    struct Case {
        uint16_t weapon;
        int32_t style;
        int32_t standing;
        int32_t action;
    };
    // Direction 7 walks frames 28 to 33.
    const Case cases[] = {
        { 0, 0, 34, 36 },
        { kSecondRifleProto, 1, 35, 36 },
        { kRifleProto, 2, 37, 38 },
        { kSniperProto, 3, 39, 40 },
    };
    for (const Case& test : cases) {
        IntrusivePtr<UnitFaceManager> look = Look(Faces(true));
        look->SetAppearance(MakeOutfitInfo(test.weapon, 0));
        EXPECT_EQ(look->GetStyle(), test.style) << test.weapon;
        // No pose has been set yet, and the standing frame is already that of direction 7, the one
        // a new look starts with.
        look->Update(false);
        EXPECT_EQ(look->GetFrame(), test.standing) << test.weapon;

        look->SetPose(7, UnitFaceManager::kAction);
        look->Update(false);
        EXPECT_EQ(look->GetFrame(), test.action) << test.weapon;
        // The action lasts through 500 ms and ends at 501. The update that notices this only sets
        // the pose back to standing; the frame changes one update later.
        Advance(500);
        look->Update(false);
        EXPECT_EQ(look->GetPose().animation, UnitFaceManager::kAction) << "500 ms at most";
        Advance(1);
        look->Update(false);
        EXPECT_EQ(look->GetPose(), (FacePose { 7, UnitFaceManager::kStanding }));
        EXPECT_EQ(look->GetFrame(), test.action) << "the next update stands";
        look->Update(false);
        EXPECT_EQ(look->GetFrame(), test.standing) << test.weapon;
    }
}

TEST_F(UnitFaces, DirectionsOutsideTheTableAreRejectedAndAnUnchangedPoseChangesNothing)
{
    IntrusivePtr<UnitFaceManager> look = Look(Faces(true));
    look->SetPose(3, UnitFaceManager::kStanding);
    look->Update(false);
    ASSERT_FALSE(look->IsDirty());
    struct Case {
        int32_t direction;
        int32_t animation;
    };
    // Valid directions run from 0 to 7. A refused one must leave the whole pose, animation
    // included, and the clean state as they were.
    const Case cases[] = { { -1, 0 }, { 8, 0 }, { -5, 1 }, { 127, 2 } };
    for (const Case& test : cases) {
        // Cleared for each row, otherwise the first row's warning would satisfy the later ones.
        m_log->Clear();
        look->SetPose(test.direction, test.animation);
        EXPECT_TRUE(Warned("Invalid unit face direction")) << test.direction;
        EXPECT_EQ(look->GetPose(), (FacePose { 3, UnitFaceManager::kStanding })) << test.direction;
        EXPECT_FALSE(look->IsDirty()) << test.direction;
    }
    look->SetPose(3, UnitFaceManager::kStanding);
    EXPECT_FALSE(look->IsDirty());
    look->SetPose(4, UnitFaceManager::kStanding);
    EXPECT_TRUE(look->IsDirty());
    EXPECT_EQ(look->GetFrame(), 21) << "a turn keeps the frame until the update";
    look->Update(false);
    EXPECT_EQ(look->GetFrame(), 60);
}

TEST_F(UnitFaces, WithoutATargetNothingIsBuiltAndTheLookStaysDirty)
{
    auto look = MakeCounted<UnitFaceManager>(Faces(true), true);
    look->SetPose(5, UnitFaceManager::kWalking);
    // Staying dirty is what lets the same look be built once a target arrives, with no new pose or
    // outfit needed.
    look->Update(true);
    EXPECT_TRUE(look->IsDirty());
    EXPECT_EQ(look->GetFrame(), -1);
    look->SetTargetNode(m_target);
    look->Update(true);
    EXPECT_FALSE(look->IsDirty());
    EXPECT_NE(UnitFaceManagerFigure(m_target), nullptr);
}

TEST_F(UnitFaces, TheFigureIsLiftedTintedShadowedAndOnTheTargetsLayer)
{
    IntrusivePtr<UnitFaceManager> look = Look(Faces(true));
    m_target->SetLayer(4, false);
    look->SetTint(0x80FF0000);
    look->SetShadowColor(0x40102030);
    look->Update(true);
    SceneNode* figure = UnitFaceManagerFigure(m_target);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetPosition(), Vector3(0.0f, -45.0f, -0.1f));
    EXPECT_EQ(figure->GetLayer(), 4);
    SceneNode* shadow = nullptr;
    size_t pieces = 0;
    for (const auto& child : figure->GetChildren()->Nodes()) {
        auto* node = dynamic_cast<SceneNode*>(child.Get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetLayer(), 4);
        // The shadow is told apart by its texture name and left out of the count, so pieces holds
        // one node per face place.
        if (node->GetTextureName().find("charshadow") != std::string::npos) {
            shadow = node;
            continue;
        }
        ++pieces;
        EXPECT_EQ(node->GetGeometry().colors[0], 0x80FF0000u);
    }
    EXPECT_EQ(pieces, UnitFaceSet::kPlaces);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetGeometry().colors[0], 0x40102030u) << "the shadow keeps its own colour";

    look->SetTint(UnitFaceManager::kNoTint);
    // False leaves out the shadow that true added above, so only the face pieces remain as
    // children.
    look->Update(false);
    // Fetched again, because the update replaced the figure and the earlier pointer no longer
    // belongs to the target.
    figure = UnitFaceManagerFigure(m_target);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetChildren()->Size(), UnitFaceSet::kPlaces);
    for (const auto& child : figure->GetChildren()->Nodes())
        EXPECT_EQ(dynamic_cast<SceneNode*>(child.Get())->GetGeometry().colors[0], 0xFFFFFFFFu);
}

TEST_F(UnitFaces, AHatHidesTheHairOrDrawsTheSubstituteOfTheUnitsGender)
{
    struct Case {
        bool male;
        std::vector<uint16_t> worn;
        const char* hair; // null: layer 19 is not drawn
    };
    const Case cases[] = {
        { true, { kAuburnHair }, "hair_auburn" },
        { true, { kAuburnHair, kCap }, "hair_short_male" },
        { false, { kAuburnHair, kCap }, "hair_short_female" },
        { true, { kPlainHair, kCap }, nullptr },
        { true, { kCap }, nullptr },
    };
    for (const Case& test : cases) {
        IntrusivePtr<UnitFaceManager> look = Look(Faces(test.male, test.worn), test.male);
        // The layers are filled when the look is made, so they can be read without an Update.
        const IntrusivePtr<MultiLayerAnimation>& animation = look->GetAnimation();
        EXPECT_EQ(animation->GetLayer(UnitFaceManager::kHairLayer), test.hair ? Piece(test.hair) : nullptr)
            << (test.hair ? test.hair : "none");
        const bool hat = test.worn.back() == kCap;
        EXPECT_EQ(animation->GetLayer(UnitFaceManager::kHeadLayer), hat ? Piece("cap") : nullptr);
    }
    EXPECT_FALSE(Warned("Invalid"));
}

TEST_F(UnitFaces, AnUndershirtCoversTheArmourAndAHatKeepsTheHelmetOff)
{
    struct Case {
        std::vector<uint16_t> worn;
        bool vest;
        bool helmet;
    };
    // The armour fills the vest layer and the head layer. A cap only holds the head layer, so
    // FillSlot still succeeds; the undershirt blocks both and FillSlot reports false.
    const Case cases[] = {
        { {}, true, true },
        { { kCap }, true, false },
        { { kUndershirt }, false, false },
    };
    for (const Case& test : cases) {
        IntrusivePtr<UnitFaceManager> look = Look(Faces(true, test.worn));
        EXPECT_EQ(look->FillSlot(kVestProto), test.vest);
        const IntrusivePtr<MultiLayerAnimation>& animation = look->GetAnimation();
        EXPECT_EQ(animation->GetLayer(kVestLayer), test.vest ? Piece("vest") : nullptr);
        EXPECT_EQ(animation->GetLayer(UnitFaceManager::kHeadLayer) == Piece("helmet"), test.helmet);
    }
}

TEST_F(UnitFaces, TheOutfitDrawsTheFirstWeaponOfTheGenderItsAttachmentsInOrderAndTheArmour)
{
    OutfitInfo outfit = MakeOutfitInfo(kRifleProto, kVestProto);
    outfit.weapons[0].parts = { kSilencerProto, kOpticProto, 0, 0, 0 };
    // The sniper rifle would give style 3, so a style of 2 below proves that the second weapon is
    // kept in the appearance but has no say in the hold.
    outfit.weapons[1].protoId = kSniperProto;
    for (bool male : { true, false }) {
        IntrusivePtr<UnitFaceManager> look = Look(Faces(male), male);
        look->SetAppearance(outfit);
        const IntrusivePtr<MultiLayerAnimation>& animation = look->GetAnimation();
        EXPECT_EQ(animation->GetLayer(kWeaponLayer), Piece(male ? "rifle_male" : "rifle_female"));
        EXPECT_EQ(animation->GetLayer(kAttachmentLayer), Piece("silencer")) << "the first after the second";
        EXPECT_EQ(animation->GetLayer(kVestLayer), Piece("vest"));
        EXPECT_EQ(look->GetStyle(), 2) << "from the first weapon only";
        EXPECT_EQ(look->GetAppearance().weapons[1].protoId, kSniperProto);
    }

    IntrusivePtr<UnitFaceManager> look = Look(Faces(true));
    OutfitInfo second;
    second.weapons[1].protoId = kRifleProto;
    look->SetAppearance(second);
    EXPECT_EQ(look->GetAnimation()->GetLayer(kWeaponLayer), nullptr) << "the second weapon is not drawn";
    EXPECT_FALSE(look->FillSlot(0));
    EXPECT_FALSE(look->FillSlot(12345)) << "unknown item";
    EXPECT_FALSE(look->FillSlot(kAmmoProto)) << "no look";
    EXPECT_FALSE(Warned("Invalid"));
}

TEST_F(UnitFaces, SwapsExchangeFilledLayersAndAFilterKeepsOnlyItsLayers)
{
    IntrusivePtr<UnitFaceManager> look = Look(Faces(true, { kJacket }));
    EXPECT_EQ(look->GetAnimation()->GetLayer(kJacketLayer), Piece("backpack_male"));
    EXPECT_EQ(look->GetAnimation()->GetLayer(kBackpackLayer), Piece("jacket"));

    // Layer 21 was filled a moment ago and is not in the list, so it must now be empty, while 18
    // stays filled.
    look->SetElements({ 14, 15, 16, 17, 18, 19 });
    for (int32_t layer = 0; layer < UnitFaceManager::kLayers; ++layer) {
        const bool kept = layer == 14 || layer == 16 || layer == 18;
        EXPECT_EQ(look->GetAnimation()->GetLayer(layer) != nullptr, kept) << layer;
    }
}

TEST_F(UnitFaces, UnknownElementsAreLoggedAndSkipped)
{
    UnitFaceSet faces = Faces(true);
    // Written straight into the array, because SetElement refuses ids that the data does not know.
    faces.baseIds[3] = 4321;
    IntrusivePtr<UnitFaceManager> look = Look(faces);
    EXPECT_TRUE(Warned("Invalid face element id: 4321"));
    look->Update(false);
    ASSERT_NE(UnitFaceManagerFigure(m_target), nullptr);
    EXPECT_EQ(UnitFaceManagerFigure(m_target)->GetChildren()->Size(), UnitFaceSet::kPlaces - 1);
}

}
