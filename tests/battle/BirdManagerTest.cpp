/*
 * Checks how birds spawn, choose targets, flee, gather, flap, glide, turn and call over a 40 by 40
 * map. The birds draw from std::rand, so many tests seed it right before the call under test, seed
 * it again and replay the draws to get the expected values. The number and order of draws is
 * therefore part of what is tested: a draw added or moved in the birds needs the same change in
 * the replays. Time comes from a manual clock moved through Advance, so due times are checked to
 * the millisecond.
 */
#include "battle/view/BirdManager.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "sound/SoundRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SoundCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int32_t kMapSize = 40;
constexpr int32_t kParrot = 0;
constexpr int32_t kRaven = 1;
constexpr int32_t kGull = 2;
constexpr int32_t kEagle = 3;
constexpr int32_t kFirefly = 4;
constexpr int32_t kOwl = 5;
constexpr unsigned kSpawnSeed = 7;
// It has to differ from the spawn seed: with the same one, the first cell drawn for a flight would
// be the cell the bird was spawned on.
constexpr unsigned kDrawSeed = 11;

// The seeded draws replayed the way the birds make them.
CellPoint ReplayRandomCell()
{
    // Separate statements fix that x is drawn before y; as arguments of one call their order would
    // be unspecified.
    const int32_t x = std::rand() % kMapSize;
    const int32_t y = std::rand() % kMapSize;
    return CellPoint(x, y);
}

double ReplayFactor()
{
    // Draws of 0, 500 and 999 give 0.9, 1.0 and 1.0998. The multiplication by 0.2 comes first, so
    // the division runs in double and keeps its fraction.
    return 0.9 + 0.2 * (std::rand() % 1000) / 1000;
}

// What the next seeded draw would be: a call that drew nothing leaves the sequence where the seed put it.
bool NothingDrawnSince(unsigned seed)
{
    // The pending draw must be taken before reseeding. The answer holds if srand(seed) ran
    // straight before the checked call, and the sequence is left one draw past the seed.
    const int next = std::rand();
    std::srand(seed);
    return next == std::rand();
}

class Birds : public testing::Test {
protected:
    Birds()
    {
        // Members are constructed before this body runs, so the manual clock is in place when the
        // application is fetched.
        Application::Instance();
        UseDataPrototypes(folder);
        Advance(1000);
        MapView::Instance()->Setup(kMapSize, kMapSize, nullptr);
    }

    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t Now() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // One bird of the kind on a cell drawn from the seed.
    static IntrusivePtr<Bird> SpawnOne(BirdManager& manager, int32_t kind, unsigned seed = kSpawnSeed)
    {
        // The kind must be a known one: an unknown kind adds no bird, and back() on an empty list
        // is undefined.
        std::srand(seed);
        manager.SpawnBirds(kind, 1);
        return manager.GetBirds().back();
    }

    static const PhysicalNode::PointAttractor& Steering(const Bird& bird)
    {
        // A new flight replaces the old attractor instead of adding one, so the first entry is the
        // current target.
        return bird.GetMover()->GetPointAttractors().front();
    }

    static CellPoint Target(const Bird& bird)
    {
        const Vector3& point = Steering(bird).point;
        return MapView::Instance()->ScreenToCell(Vector2(point.x, point.y), false);
    }

    static float Speed(const Bird& bird) { return bird.GetMover()->GetVelocity().Length(); }

    ManualClock clock;
    TempFolder folder;
};

TEST_F(Birds, ABirdHangsOverItsSpawnCellAndSetsOffForAnother)
{
    auto manager = MakeCounted<BirdManager>();
    const int64_t now = Now();
    IntrusivePtr<Bird> bird = SpawnOne(*manager, kGull);

    // Spawning draws in this order: cell, delay of the first call, target cell, speed factor,
    // retarget factor. The delay stays below 60000 ms.
    std::srand(kSpawnSeed);
    const CellPoint cell = ReplayRandomCell();
    const int64_t firstCall = now + std::rand() % 60000;
    const CellPoint target = ReplayRandomCell();
    const double speedFactor = ReplayFactor();
    const double retargetFactor = ReplayFactor();

    EXPECT_EQ(bird->GetCell(), cell);
    EXPECT_EQ(bird->GetMover()->GetPosition(), MapView::Instance()->CellToScreen(cell, false));
    EXPECT_EQ(bird->GetMover()->GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(bird->GetNextSound(), firstCall);
    EXPECT_EQ(Target(*bird), target);
    EXPECT_FLOAT_EQ(Speed(*bird), static_cast<float>(90 * speedFactor));
    EXPECT_FLOAT_EQ(Steering(*bird).strength, Speed(*bird) * 5);
    EXPECT_EQ(Steering(*bird).killDistance, -1);
    EXPECT_FALSE(Steering(*bird).turnToFace);
    EXPECT_EQ(bird->GetNextRetarget(), now + static_cast<int64_t>(6000 * retargetFactor));

    ASSERT_TRUE(bird->GetBody());
    ASSERT_TRUE(bird->GetShadow());
    // Body and shadow hang on the same mover: the shadow stays at its origin, the point on the
    // ground, while the body is drawn 210 higher.
    EXPECT_EQ(bird->GetBody()->GetPosition(), Vector3(0, -210, -100));
    EXPECT_EQ(bird->GetBody()->GetLayer(), Bird::kBodyLayer);
    EXPECT_EQ(bird->GetShadow()->GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(bird->GetShadow()->GetLayer(), Bird::kShadowLayer);
    EXPECT_EQ(bird->GetShadow()->GetGeometry().colors[0], Bird::kShadowColor);
    for (const IntrusivePtr<SceneNode>& figure : { bird->GetBody(), bird->GetShadow() }) {
        EXPECT_EQ(figure->GetAnimation().firstFrame, 8);
        EXPECT_EQ(figure->GetAnimation().lastFrame, 11);
        EXPECT_EQ(figure->GetParent(), bird->GetMover().Get());
    }

    const IntrusivePtr<SceneNode> mover = bird->GetMover();
    // The test's own pointer has to go as well, or it would keep the bird in existence after its
    // manager.
    bird = nullptr;
    manager = nullptr;
    EXPECT_FALSE(mover->IsAlive()) << "the birds leave the map with their manager";
}

TEST_F(Birds, AnUnknownKindSpawnsNothing)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    BirdManager manager;
    manager.SpawnBirds(6, 3);
    manager.SpawnBirds(-1, 3);
    EXPECT_TRUE(manager.GetBirds().empty());
    EXPECT_TRUE(capture->ContainsAtLevel("BirdManager: no bird kind 6", LogLevelWarning.value));
}

TEST_F(Birds, EachKindFleesFromTheLevelsItFears)
{
    const struct {
        // Level 3 leaves the eagle and the firefly calm, while level 5 scares each of the six
        // kinds. The last two rows pin the raven's threshold: calm at 1, fleeing at 2.
        int32_t kind;
        int32_t level;
        bool flees;
    } cases[] = {
        { kParrot, 3, true },
        { kRaven, 3, true },
        { kGull, 3, true },
        { kEagle, 3, false },
        { kFirefly, 3, false },
        { kOwl, 3, true },
        { kParrot, 5, true },
        { kRaven, 5, true },
        { kGull, 5, true },
        { kEagle, 5, true },
        { kFirefly, 5, true },
        { kOwl, 5, true },
        { kRaven, 1, false },
        { kRaven, 2, true },
    };
    for (const auto& c : cases) {
        BirdManager manager;
        IntrusivePtr<Bird> bird = SpawnOne(manager, c.kind);
        const CellPoint target = Target(*bird);
        const CellPoint cell = bird->GetCell();
        std::srand(kDrawSeed);
        // Three cells is too far for a flight to a random cell, so the bird goes straight away by
        // five times the offset, 3 * 5 = 15 columns.
        manager.ScareBirds(cell - CellPoint(3, 0), c.level);
        EXPECT_EQ(Target(*bird), c.flees ? cell + CellPoint(15, 0) : target) << "kind " << c.kind << ", level "
                                                                             << c.level;
        if (!c.flees) {
            EXPECT_TRUE(NothingDrawnSince(kDrawSeed)) << "kind " << c.kind << ", level " << c.level;
        }
    }
}

TEST_F(Birds, NearbyBirdsFleeAnywhereFartherOnesStraightAway)
{
    const struct {
        // The offset runs from the scare to the bird. A side neighbour such as (1, 0) flees to a
        // random cell, but the diagonal (1, 1) already flies straight away. At (5, 5) the bird
        // stays although (7, 0) flees, so the reach is not judged by the larger axis alone.
        CellPoint offset;
        bool flees;
        bool randomCell;
    } cases[] = {
        { CellPoint(0, 0), true, true },
        { CellPoint(1, 0), true, true },
        { CellPoint(0, -1), true, true },
        { CellPoint(1, 1), true, false },
        { CellPoint(3, 0), true, false },
        { CellPoint(-2, 3), true, false },
        { CellPoint(7, 0), true, false },
        { CellPoint(0, 8), false, false },
        { CellPoint(5, 5), false, false },
    };
    for (const auto& c : cases) {
        BirdManager manager;
        IntrusivePtr<Bird> bird = SpawnOne(manager, kGull);
        const CellPoint target = Target(*bird);
        const CellPoint cell = bird->GetCell();
        std::srand(kDrawSeed);
        manager.ScareBirds(cell - c.offset, 5);
        std::srand(kDrawSeed);
        if (!c.flees) {
            EXPECT_EQ(Target(*bird), target) << c.offset.x << "," << c.offset.y;
            continue;
        }
        const CellPoint expected = c.randomCell ? ReplayRandomCell() : cell + c.offset * 5;
        EXPECT_EQ(Target(*bird), expected) << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(Birds, AScaredBirdFliesFasterTurnsHarderAndRetargetsSooner)
{
    BirdManager manager;
    IntrusivePtr<Bird> bird = SpawnOne(manager, kRaven);
    const CellPoint cell = bird->GetCell() + CellPoint(4, 0);
    // Time has to pass first, so that a glide end in the past can be told from one set to the
    // present.
    Advance(3000);

    std::srand(kDrawSeed);
    bird->FlyTo(cell, false);
    const float calmSpeed = Speed(*bird);
    EXPECT_FLOAT_EQ(Steering(*bird).strength, calmSpeed * 5);
    EXPECT_LT(bird->GetGlideUntil(), Now());

    // The same seed gives both flights the same speed factor, so the scared speed can be compared
    // with the calm one as a plain 1.5 times.
    std::srand(kDrawSeed);
    bird->FlyTo(cell, true);
    std::srand(kDrawSeed);
    // This discards the speed factor, which is drawn first; the next draw is the retarget factor.
    ReplayFactor();
    const int64_t retarget = Now() + static_cast<int64_t>(5000 * ReplayFactor());
    EXPECT_FLOAT_EQ(Speed(*bird), calmSpeed * 1.5f);
    EXPECT_FLOAT_EQ(Steering(*bird).strength, Speed(*bird) * 10);
    EXPECT_EQ(bird->GetMover()->GetPointAttractors().size(), 1u) << "the new target replaces the old one";
    EXPECT_EQ(Target(*bird), cell);
    EXPECT_EQ(bird->GetNextRetarget(), retarget);
    EXPECT_GE(bird->GetNextRetarget(), Now() + 4500);
    EXPECT_LE(bird->GetNextRetarget(), Now() + 5500);
    EXPECT_EQ(bird->GetGlideUntil(), Now()) << "a scared bird stops gliding";
}

TEST_F(Birds, OnlyRavensAndEaglesGatherAtTheWounded)
{
    const struct {
        int32_t kind;
        bool drawn;
    } cases[] = { { kParrot, false }, { kRaven, true }, { kGull, false }, { kEagle, true }, { kFirefly, false },
        { kOwl, false } };
    for (const auto& c : cases) {
        BirdManager manager;
        IntrusivePtr<Bird> bird = SpawnOne(manager, c.kind);
        const CellPoint wounded = bird->GetCell() + CellPoint(2, 2);
        bool came = false;
        bool stayed = false;
        // Thirty seeds leave room for both outcomes of the chance; the checks after the loop
        // demand that a drawn kind showed both and the others neither.
        for (unsigned seed = 1; seed <= 30; ++seed) {
            const CellPoint target = Target(*bird);
            std::srand(seed);
            manager.AttractBirds(wounded);
            if (!c.drawn) {
                EXPECT_TRUE(NothingDrawnSince(seed)) << "kind " << c.kind;
                EXPECT_EQ(Target(*bird), target) << "kind " << c.kind;
                continue;
            }
            std::srand(seed);
            // A draw divisible by 3 leaves the bird on its way. Otherwise two more draws pick the
            // wounded's cell or one of its eight neighbours, with 0, 1 and 2 becoming -1, 0 and 1.
            if (std::rand() % 3 == 0) {
                stayed = true;
                EXPECT_EQ(Target(*bird), target) << "kind " << c.kind << ", seed " << seed;
                continue;
            }
            came = true;
            const int32_t dx = std::rand() % 3 - 1;
            const int32_t dy = std::rand() % 3 - 1;
            EXPECT_EQ(Target(*bird), wounded + CellPoint(dx, dy)) << "kind " << c.kind << ", seed " << seed;
        }
        EXPECT_EQ(came, c.drawn) << "kind " << c.kind;
        EXPECT_EQ(stayed, c.drawn) << "kind " << c.kind;
    }
}

TEST_F(Birds, TheWoundedDrawNothingFromFarther)
{
    BirdManager manager;
    IntrusivePtr<Bird> bird = SpawnOne(manager, kRaven);
    const CellPoint target = Target(*bird);
    std::srand(kDrawSeed);
    // Distance is checked before chance: at 6 by 4 cells even a raven is passed over without a
    // draw.
    manager.AttractBirds(bird->GetCell() + CellPoint(6, 4));
    EXPECT_TRUE(NothingDrawnSince(kDrawSeed));
    EXPECT_EQ(Target(*bird), target);
}

TEST_F(Birds, ABirdPicksANewTargetOnlyWhenDue)
{
    BirdManager manager;
    IntrusivePtr<Bird> bird = SpawnOne(manager, kParrot);
    const CellPoint target = Target(*bird);
    // Lands exactly on the due time, which does not count yet; the single millisecond added
    // further down does.
    Advance(bird->GetNextRetarget() - Now());
    manager.Update();
    EXPECT_EQ(Target(*bird), target);

    Advance(1);
    std::srand(kDrawSeed);
    manager.Update();
    std::srand(kDrawSeed);
    EXPECT_EQ(Target(*bird), ReplayRandomCell());
    EXPECT_GT(bird->GetNextRetarget(), Now());
}

TEST_F(Birds, FlappingAndGlidingTakeTurns)
{
    BirdManager manager;
    IntrusivePtr<Bird> bird = SpawnOne(manager, kOwl);
    ASSERT_TRUE(bird->GetBody());
    // Calls draw too: after the first the next is minutes away.
    Advance(bird->GetNextSound() - Now() + 1);
    // This update spends the call that is due. The scared flight after it ends any glide at the
    // present time, from which the flapping period is counted.
    bird->Update();
    bird->FlyTo(bird->GetCell(), true);
    const int64_t start = Now();
    const auto flapping = [&bird] {
        EXPECT_EQ(bird->GetShadow()->GetAnimation().playing, bird->GetBody()->GetAnimation().playing);
        return bird->GetBody()->GetAnimation().playing;
    };

    // Two seconds of flapping before any glide, and not a draw for it.
    for (unsigned step = 1; Now() + Bird::kStepTime <= start + Bird::kFlapTime; ++step) {
        Advance(Bird::kStepTime);
        std::srand(step);
        bird->Update();
        EXPECT_TRUE(flapping());
        EXPECT_TRUE(NothingDrawnSince(step)) << Now() - start;
    }
    unsigned seed = 1;
    for (; seed < 100; ++seed) {
        Advance(Bird::kStepTime);
        // A call falling due would mix its own draws with the one for gliding.
        ASSERT_LT(Now(), bird->GetNextSound());
        std::srand(seed);
        bird->Update();
        std::srand(seed);
        // Once the flapping period is over, a step draws once and starts a glide on a multiple of
        // 3. Reseeding reveals which outcome the bird got, so the loop stops at its first glide.
        if (std::rand() % 3 == 0)
            break;
        EXPECT_TRUE(flapping()) << "seed " << seed;
    }
    ASSERT_LT(seed, 100u);
    EXPECT_FALSE(flapping());
    EXPECT_EQ(bird->GetBody()->GetAnimation().currentFrame, 20);
    EXPECT_EQ(bird->GetShadow()->GetAnimation().currentFrame, 20);
    EXPECT_EQ(bird->GetGlideUntil(), Now() + 2000);

    const int64_t glideUntil = bird->GetGlideUntil();
    Advance(30);
    bird->Update();
    EXPECT_FALSE(flapping()) << "within a step nothing changes";
    // Exactly at its end the glide still holds; flapping resumes one step later.
    Advance(glideUntil - Now());
    bird->Update();
    EXPECT_FALSE(flapping());
    Advance(Bird::kStepTime);
    bird->Update();
    EXPECT_TRUE(flapping());
}

TEST_F(Birds, BirdsFaceTheirFlightAndBobOutOfStep)
{
    BirdManager manager;
    std::srand(kSpawnSeed);
    manager.SpawnBirds(kEagle, 2);
    const IntrusivePtr<Bird> first = manager.GetBirds()[0];
    const IntrusivePtr<Bird> second = manager.GetBirds()[1];
    EXPECT_NE(first->GetPhase(), second->GetPhase());

    const struct {
        Vector3 velocity;
        float heading;
    } cases[] = {
        { Vector3(50, 0, 0), std::numbers::pi_v<float> },
        { Vector3(0, 50, 0), 1.5f * std::numbers::pi_v<float> },
        { Vector3(-50, 0, 0), 2 * std::numbers::pi_v<float> },
        { Vector3(0, -50, 0), 0.5f * std::numbers::pi_v<float> },
    };
    for (const auto& c : cases) {
        // An update within a step of the last one changes nothing, so time has to move on before
        // each new velocity is tried.
        Advance(Bird::kStepTime);
        first->GetMover()->SetVelocity(c.velocity);
        first->Update();
        // The heading is atan2(y, x) plus pi, and the picture is turned by a further 1.5 pi, so
        // flying right gives 2.5 pi. The raw angle is compared, and one reduced to a single turn
        // would fail.
        const float facing = c.heading + 1.5f * std::numbers::pi_v<float>;
        EXPECT_NEAR(first->GetBody()->GetRotation(), facing, 1e-4) << c.velocity.x << "," << c.velocity.y;
        EXPECT_NEAR(first->GetShadow()->GetRotation(), facing, 1e-4) << c.velocity.x << "," << c.velocity.y;
    }

    second->Update();
    for (const IntrusivePtr<Bird>& bird : { first, second }) {
        // Phase and time are milliseconds, so t runs in seconds. The height swings by a tenth
        // round 230, between 207 and 253, and the shadow takes no part in it.
        const double t = static_cast<double>(bird->GetPhase() + Now()) / 1000;
        const float height = static_cast<float>(-230 * (1 + 0.1 * std::sin(t)));
        EXPECT_FLOAT_EQ(bird->GetBody()->GetPosition().y, height);
        EXPECT_EQ(bird->GetBody()->GetPosition().z, -100);
        EXPECT_EQ(bird->GetShadow()->GetPosition(), Vector3(0, 0, 0));
    }
    EXPECT_NE(first->GetBody()->GetPosition().y, second->GetBody()->GetPosition().y);
}

TEST_F(Birds, ABirdCallsNowAndThen)
{
    BirdManager manager;
    IntrusivePtr<Bird> bird = SpawnOne(manager, kGull);
    ASSERT_TRUE(SoundRepository::Instance()->GetPlaylist("/sound/bird_gull.xml"));
    KeepPlayingOnceStarted("/sound/bird_gull.ogg");
    bool called = false;
    bool silent = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Advance(bird->GetNextSound() - Now() + 1);
        // Flapping freshly: no glide draw comes before the call's.
        bird->FlyTo(bird->GetCell(), true);
        std::srand(seed);
        bird->Update();
        std::srand(seed);
        // One draw decides whether the bird calls, and a call uses another for the playlist. The
        // replay has to discard that one, or the delay would be computed from the wrong draw.
        const bool calls = std::rand() % 3 == 0;
        if (calls)
            std::rand(); // the playlist picks its one sound
        // The next call is set 300 to 359 seconds ahead, whether or not this one sounded.
        EXPECT_EQ(bird->GetNextSound(), Now() + 300000 + (std::rand() % 60) * 1000) << "seed " << seed;
        EXPECT_EQ(IsSoundPlaying("/sound/bird_gull.ogg"), calls) << "seed " << seed;
        // A sound left running would make a later, silent seed look like a call.
        StopSound("/sound/bird_gull.ogg");
        (calls ? called : silent) = true;
    }
    EXPECT_TRUE(called);
    EXPECT_TRUE(silent);
}

}
