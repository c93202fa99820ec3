/*
 * Steps the loader screen through its states by calling frames at chosen times. It waits for some
 * quiet frames and a minimum time, preloads the resources, and then depends on the login data:
 * without a login the intro follows, with one the screen waits for a reply, and after too long a
 * wait the main menu opens. The tests act as the network by writing to the shared login data
 * between frames. Most limits are checked at the last millisecond before and the first one after.
 */
#include "client/GameClient.h"
#include "gui/GUIRepository.h"
#include "gui/LanguageResources.h"
#include "gui/TransitionScreen.h"
#include "rules/UnitFaceRepository.h"
#include "screens/lobby/LoaderScreen.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "ScreenFixture.h"

#include <string>

namespace {

constexpr const char* kDigest = "0123456789ABCDEF0123456789ABCDEF";

class LoaderScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        StartGraph();
        loader = MakeCounted<LoaderScreen>();
        ScreenManager::Instance()->Push(loader, 0, true);
    }

    // The quiet frames and the preload, all at the given time.
    void PreloadAt(int64_t ms)
    {
        // Repeating one time shows that frames are counted, not time; the given time must be at
        // least 300 ms for the last frame to preload.
        for (int frame = 0; frame < LoaderScreen::kQuietFrames; ++frame)
            FrameAt(ms);
        ASSERT_EQ(loader->GetStep(), LoaderScreen::kStepPreloaded);
    }

    // A login and digest make the loader expect a reply; kNoReply in error means it is still to
    // come, another value that it has arrived.
    void SetPendingLogin(uint8_t error)
    {
        LoginData& login = GameClient::Instance()->loginData;
        login.login = "player@example";
        login.passwordDigest = kDigest;
        login.error = error;
    }

    // A missing message gives a caption that matches no expected text, so the check fails instead
    // of following a null pointer.
    std::string Caption() const { return loader->GetMessage() ? loader->GetMessage()->GetCaption() : "?"; }

    IntrusivePtr<LoaderScreen> loader;
};

TEST_F(LoaderScreenTest, TheTenthFramePreloads)
{
    EXPECT_EQ(loader->name, "LoaderScreen");
    // The time is already past the 300 ms minimum, so the frame count alone holds the preload
    // back.
    for (int frame = 0; frame < 9; ++frame)
        FrameAt(400);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreload);
    EXPECT_FALSE(log->Contains("Preload started"));
    FrameAt(400);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreloaded);
    EXPECT_TRUE(log->Contains("Preload started"));
    EXPECT_TRUE(log->Contains("Sound preloaded"));
    EXPECT_TRUE(log->Contains("Preload succeeded."));
    EXPECT_TRUE(UnitFaceRepository::Instance()->IsLoaded());
    EXPECT_FALSE(GUIRepository::Instance()->GetFilePath().empty());
}

TEST_F(LoaderScreenTest, NothingHappensBeforeThreeHundredMilliseconds)
{
    // Twelve frames are more than the ten needed, so time alone holds the preload back. They still
    // count: a single frame at 300 is enough afterwards.
    for (int frame = 0; frame < 12; ++frame)
        FrameAt(299);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreload);
    FrameAt(300);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreloaded);
}

TEST_F(LoaderScreenTest, WithoutLoginTheIntroFollowsAfterTwoSeconds)
{
    PreloadAt(300);
    // The two seconds must be exceeded: 2000 still waits, 2001 starts the intro and its music.
    FrameAt(2000);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreloaded);
    EXPECT_FALSE(AmbienceManager::Instance()->GetMusic());
    FrameAt(2001);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepIntroStarted);
    EXPECT_EQ(TopName(), "*TransitionScreen");
    ASSERT_TRUE(AmbienceManager::Instance()->GetMusic());
    EXPECT_FALSE(AmbienceManager::Instance()->GetMusic()->IsStopped());

    FrameAt(2001 + TransitionScreen::kSwitchPointMs);
    EXPECT_EQ(Names(), (std::vector<std::string> { "IntroScreen", "*TransitionScreen" }));
    EXPECT_TRUE(log->Contains("Intro screen N 1 created"));
}

TEST_F(LoaderScreenTest, ALoginReplyEndsTheWaitingText)
{
    SetPendingLogin(LoginData::kNoReply);
    PreloadAt(300);
    // The loading caption is kept to show that the waiting text really replaced it, not that both
    // happen to be equal.
    std::string loading = Caption();
    FrameAt(400);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepWaitingForReply);
    EXPECT_EQ(Caption(), LanguageResources::Instance()->GetText("authorization"));
    EXPECT_NE(Caption(), loading);

    FrameAt(4999);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepWaitingForReply);
    // Writing a result over kNoReply is all the loader needs to see a reply.
    GameClient::Instance()->loginData.error = 0;
    FrameAt(5000);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepReplied);
    // The two seconds are long over, so the intro follows in the very next frame after the reply.
    FrameAt(5001);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepIntroStarted);
    EXPECT_EQ(TopName(), "*TransitionScreen");
}

TEST_F(LoaderScreenTest, ARequestThatEndsWithoutAReplyEndsTheWait)
{
    SetPendingLogin(LoginData::kNoReply);
    PreloadAt(300);
    FrameAt(400);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepWaitingForReply);
    // As the authorization client leaves a refused connection.
    GameClient::Instance()->loginData.unshownError = "Cannot connect";
    // The error field still says kNoReply; the text in unshownError alone ends the wait, and it
    // must survive the intro so that it can be shown later.
    FrameAt(500);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepReplied);
    FrameAt(2001);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepIntroStarted);
    EXPECT_EQ(GameClient::Instance()->loginData.unshownError, "Cannot connect");
}

TEST_F(LoaderScreenTest, AReplyDuringThePreloadShowsNoWaitingText)
{
    // The reply is there before the loader first looks, so it skips the waiting step and keeps the
    // loading caption.
    SetPendingLogin(3);
    PreloadAt(300);
    std::string loading = Caption();
    FrameAt(1000);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepPreloaded);
    EXPECT_EQ(Caption(), loading);
    FrameAt(2001);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepIntroStarted);
}

TEST_F(LoaderScreenTest, WithoutReplyTheMainMenuOpensWithoutMusic)
{
    SetPendingLogin(LoginData::kNoReply);
    PreloadAt(300);
    FrameAt(400);
    // The wait lasts through 30000 ms and is given up at 30001.
    FrameAt(30000);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepWaitingForReply);
    FrameAt(30001);
    EXPECT_EQ(loader->GetStep(), LoaderScreen::kStepGaveUp);
    // The login page that follows says so.
    EXPECT_EQ(GameClient::Instance()->loginData.unshownError, LanguageResources::Instance()->GetText("loader_rid_26"));
    EXPECT_TRUE(GameClient::Instance()->IsIncomingPaused());
    EXPECT_FALSE(AmbienceManager::Instance()->GetMusic());

    FrameAt(30001 + TransitionScreen::kSwitchPointMs);
    EXPECT_EQ(Names(), (std::vector<std::string> { "MainMenuScreen", "*TransitionScreen" }));
    // The pause set on giving up is lifted once the main menu has taken its place at the switch
    // point, so messages are not held for good.
    EXPECT_FALSE(GameClient::Instance()->IsIncomingPaused());
    EXPECT_FALSE(log->Contains("Intro screen N"));
}

TEST_F(LoaderScreenTest, DrawsItsLines)
{
    FrameAt(10);
    graph->UpdateNodes();
    std::vector<uint32_t> pixels = RenderFrame(graph, 0);
    ASSERT_FALSE(pixels.empty());
    int lit = 0;
    // Adds one for each pixel that is not black, ignoring alpha; the threshold asks for drawn text
    // without fixing its shape.
    for (uint32_t pixel : pixels)
        lit += (pixel & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 100);
}

}
