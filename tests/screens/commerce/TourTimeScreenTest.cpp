/*
 * Checks the screen on which a player picks three of five times for a tournament match. Each test
 * opens it over a tournament in its second round, toggles slots through their switches with Choose
 * and reads the counter, the captions and the OK button. Confirming must send the choice as a bit
 * mask, store the same mask in the tournament's match state and close the screen.
 */
#include "client/ChatSender.h"
#include "core/util/FileTime.h"
#include "screens/commerce/TourTimeScreen.h"
#include "support/Bytes.h"
#include "support/LobbyScreenStage.h"

#include <string>
#include <vector>

namespace {

// The time choice of the own match in round 2 of a tournament that started at the wall clock.
class TourTimeScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        client->tournament = MakeCounted<Tournament>();
        client->tournament->settings.startTime = kWallClock;
        client->tournament->matchState.state = TournamentMatchState::kStateMatch;
        client->tournament->matchState.round = 2;
    }

    IntrusivePtr<TourTimeScreen> Open()
    {
        auto screen = MakeCounted<TourTimeScreen>();
        Show(screen);
        return screen;
    }

    // Slots count from 1, as in the component names "time1" to "time5"; null if the slot or its
    // switch is missing.
    IntrusivePtr<GUIComponent> Switch(TourTimeScreen& screen, int32_t slot)
    {
        IntrusivePtr<GUIComponent> time = screen.GetComponent("time" + std::to_string(slot));
        return time ? time->FindChild("switch", false) : nullptr;
    }

    // Clicks in the given order. A click toggles, so a slot that is already chosen becomes free
    // again.
    void Choose(TourTimeScreen& screen, const std::vector<int32_t>& slots)
    {
        for (int32_t slot : slots)
            Click(Switch(screen, slot));
    }
};

TEST_F(TourTimeScreenTest, TheFiveSlotTimesOfTheRound)
{
    IntrusivePtr<TourTimeScreen> screen = Open();
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "TourTimeScreen");
    for (int32_t slot = 1; slot <= TourTimeScreen::kSlotCount; ++slot) {
        const int64_t time = client->tournament->GetGameTime(2, slot);
        EXPECT_EQ(screen->GetComponent("time" + std::to_string(slot))->GetCaption(), FormatFileTime(time, false, false));
        EXPECT_EQ(Switch(*screen, slot)->GetCaption(), "#{checkbox}");
    }
    EXPECT_EQ(screen->GetComponent("counter")->GetCaption(), "#{!0xFFFF0000}0/3");
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnEnabled());
}

TEST_F(TourTimeScreenTest, ThreeChosenSlotsSendTheirMaskAndClose)
{
    // Slot s adds bit s - 1 to the mask: slots 1, 3 and 5 give 1 + 4 + 16 = 21, and slots 2, 3 and
    // 4 give 2 + 4 + 8 = 14.
    const struct {
        std::vector<int32_t> slots;
        int32_t mask;
    } cases[] = { { { 1, 3, 5 }, 21 }, { { 2, 3, 4 }, 14 }, { { 1, 2, 3 }, 7 } };
    for (const auto& c : cases) {
        // Confirming stores the mask in the tournament, so it is cleared to start the next case
        // without a choice.
        client->tournament->matchState.gameMask = 0;
        IntrusivePtr<TourTimeScreen> screen = Open();
        Choose(*screen, c.slots);
        EXPECT_EQ(screen->GetComponent("counter")->GetCaption(), "#{!0xFF00FF00}3/3") << c.mask;
        EXPECT_EQ(screen->GetComponent("time" + std::to_string(c.slots[0]))->GetCaptionStyle().color, 0xFF00FF00u);
        Click(screen->GetComponent("okbutton"));
        ExpectChatCommand("/tournament 10 " + std::to_string(c.mask));
        EXPECT_EQ(client->tournament->matchState.gameMask, c.mask);
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen)) << c.mask;
    }
    ExpectNothingMoreSent();
}

TEST_F(TourTimeScreenTest, OtherThanThreeCannotBeConfirmedAndASecondClickUnchooses)
{
    IntrusivePtr<TourTimeScreen> screen = Open();
    Choose(*screen, { 1, 2, 4, 5 });
    EXPECT_EQ(screen->GetComponent("counter")->GetCaption(), "#{!0xFFFF0000}4/3");
    EXPECT_FALSE(screen->GetComponent("okbutton")->IsOwnEnabled());
    // Calls the handler directly, past the disabled button: with four slots chosen it must itself
    // refuse to store or send.
    screen->OnOkClick();
    EXPECT_EQ(client->tournament->matchState.gameMask, 0);

    Choose(*screen, { 2 });
    // IsChosen counts slots from 0, so this is the slot shown by "time2".
    EXPECT_FALSE(screen->IsChosen(1));
    EXPECT_EQ(Switch(*screen, 2)->GetCaption(), "#{checkbox}");
    EXPECT_EQ(screen->GetComponent("time2")->GetCaptionStyle().color, 0xFFFFFFFFu);
    EXPECT_EQ(Switch(*screen, 5)->GetCaption(), "#{checkbox}#{<-32}#{btn_ok}");
    // Slots 1, 4 and 5 remain: 1 + 8 + 16 = 25, which is 0x19.
    EXPECT_EQ(screen->GetMask(), 0x19);
    EXPECT_TRUE(screen->GetComponent("okbutton")->IsOwnEnabled());
    EXPECT_TRUE(OnStack(screen));
    ExpectNothingMoreSent();
}

}
