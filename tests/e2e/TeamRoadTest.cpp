#include "battle/world/UnitFaceSet.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/GUIEditBox.h"
#include "gui/ScreenManager.h"
#include "handlers/FindScreen.h"
#include "media/SceneGraph.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/team/MakeTeamScreen.h"
#include "support/AccountWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/InProcessRoad.h"
#include "support/LoginRoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace LoginRoad;

constexpr uint16_t kTeamRoadCharacter = 77;
// A unit of message 101: its name, then 13 base ids, 13 override ids and 13 values.
constexpr size_t kTeamRoadFaceBytes = UnitFaceSet::kPlaces * (2 + 2 + 8);

// A new account's road: the main menu without a team, its play button, the team creation screen and, once the
// server has the team, the lobby. The mouse works at GUI points (from the window's middle).
class TeamRoad : public InProcessRoad {
protected:
    bool RunUntil(const std::function<bool()>& done) { return RunUntilAt(done, m_x, m_y); }

    void Step() { StepAt(m_x, m_y); }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        // The login page's button holds presses back for a while.
        ASSERT_TRUE(RunUntil([] { return CoreNow() > ClickBlockedUntil; }));
        const Vector3 at = component->GetWorldPosition();
        m_x = at.x + kWidth / 2.0f;
        m_y = at.y + kHeight / 2.0f;
        Step();
        engine_events::PressButton(1);
        Step();
        engine_events::ReleaseButton(1);
        Step();
    }

    void TypeName(const IntrusivePtr<MakeTeamScreen>& screen, const char* name)
    {
        Click(screen->GetNameBox()->GetComponent());
        engine_events::PressNamedKey("Left Ctrl");
        engine_events::PressNamedKey("A");
        Step();
        engine_events::ReleaseNamedKey("A");
        engine_events::ReleaseNamedKey("Left Ctrl");
        Step();
        engine_events::TypeText(name);
        Step();
    }

    // The account record with the flag byte of male units.
    static Bytes MaleAccount()
    {
        Bytes record = AccountRecordWire(kNick, kAccountHash);
        record[0] = 1;
        return record;
    }

    // The body of the first message of the type after its type field; empty without one.
    static Bytes BodyOf(ScriptedPeer& peer, uint16_t type)
    {
        for (const IntrusivePtr<DataGram>& message : peer.GetMessages()) {
            const Bytes payload = Payload(message);
            if (message->type == type && payload.size() >= 2)
                return Bytes(payload.begin() + 2, payload.end());
        }
        return {};
    }

private:
    float m_x { kWidth / 2.0f };
    float m_y { kHeight / 2.0f };
};

TEST_F(TeamRoad, ANewAccountCreatesItsTeamAndEntersTheLobby)
{
    ASSERT_NO_FATAL_FAILURE(EnterGameServer());
    ASSERT_TRUE(game.Send(Message(104, Concat({ { 0 }, MaleAccount() }))));
    IntrusivePtr<MainMenuScreen> menu;
    ASSERT_TRUE(RunUntil([&] {
        menu = MainMenuScreen::Find();
        IntrusivePtr<GUIComponent> play = menu ? menu->GetComponent("playbutton") : nullptr;
        return Top("MainMenuScreen") && play && play->IsVisible() && play->IsEnabled();
    }));
    EXPECT_EQ(GameClient::Instance()->loginData.characterId, 0);
    Click(menu->GetComponent("playbutton"));

    ASSERT_TRUE(RunUntil([] { return Top("MakeTeamScreen"); }));
    IntrusivePtr<MakeTeamScreen> screen = FindScreen<MakeTeamScreen>(kMakeTeamScreen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetGender(), MakeTeamScreen::kGenderMale);
    const std::vector<std::string> names { "Rook", "Mason", "Vega" };
    for (const std::string& name : names) {
        TypeName(screen, name.c_str());
        Click(screen->GetComponent("okbutton"));
        ASSERT_TRUE(Top("MakeTeamScreen")) << name;
    }
    ASSERT_TRUE(RunUntil([&] { return Received(game, 101); }));
    Bytes expected;
    for (size_t unit = 0; unit < names.size(); ++unit) {
        const Bytes wire = WireText(names[unit]);
        expected.insert(expected.end(), wire.begin(), wire.end());
        const UnitFaceSet& face = screen->GetTeam().faces[unit];
        EXPECT_EQ(face.baseIds[0], 100) << "a male body";
        EXPECT_TRUE(face.baseIds[6] >= 121 && face.baseIds[6] <= 143 && face.baseIds[6] % 10 >= 1
            && face.baseIds[6] % 10 <= 3) << "a hair style in one of its colours: " << face.baseIds[6];
        for (uint16_t id : face.baseIds) {
            expected.push_back(static_cast<uint8_t>(id & 0xFF));
            expected.push_back(static_cast<uint8_t>(id >> 8));
        }
        expected.insert(expected.end(), kTeamRoadFaceBytes - UnitFaceSet::kPlaces * 2, 0);
    }
    EXPECT_EQ(BodyOf(game, 101), expected);
    EXPECT_FALSE(Received(game, 103)) << "not before the account knows the team";

    EXPECT_TRUE(GameClient::Instance()->playRequested);
    // The character, its level 1 and no deletion pending.
    const Bytes character { kTeamRoadCharacter, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    ASSERT_TRUE(game.Send(Message(104, Concat({ { 1 }, MaleAccount(), character }))));
    ASSERT_TRUE(RunUntil([&] { return Received(game, 103); }));
    const Bytes join = BodyOf(game, 103);
    ASSERT_GE(join.size(), 8u);
    EXPECT_EQ(Bytes(join.begin(), join.begin() + 8), (Bytes { kTeamRoadCharacter, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(GameClient::Instance()->playRequested);
    ASSERT_TRUE(game.Send(Message(105, { 0 })));
    ASSERT_TRUE(game.Send(Message(201, { 1, 0, 0, 0, 0 })));
    ASSERT_TRUE(RunUntil([] { return CloseLobbyGreetings(); })) << (ScreenManager::Instance()->Top() ? ScreenManager::Instance()->Top()->name : "none");
    EXPECT_FALSE(FindScreen<MakeTeamScreen>(kMakeTeamScreen)) << "the lobby replaces the stack";
}

}
