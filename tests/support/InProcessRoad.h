#pragma once

#include "gui/GUIComponent.h"
#include "platform/HGE.h"
#include "support/Bytes.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// The client's screens in this process, headless, against the scripted authorization and game peers, driven by the
// engine's mouse and keys on the manual clock: what the in-process end-to-end roads share.
class InProcessRoad : public testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int64_t kFrameMs = 20;
    static constexpr int kMostFrames = 1500;

    void SetUp() override;
    void TearDown() override;

    // One frame of the main loop with the mouse at the window point.
    void StepAt(float x, float y);
    // Frames with the mouse at the window point, the peers served before each, until the condition holds; false
    // when it never did.
    bool RunUntilAt(const std::function<bool()>& done, float x, float y);
    // True once the lobby is on top; closes the welcome and first-visit pop-ups over it.
    static bool CloseLobbyGreetings();
    // Signs in through the main menu's login page with the road's account (its flags as given) and enters location
    // 1; the game peer sends the own player's record (105) as given. The mouse rests at the window's middle.
    void SignInToLobby(const Bytes& ownPlayer, int8_t accountFlags = 0);
    // The component clicked with the engine's mouse: pressed and released over it.
    void Click(const IntrusivePtr<GUIComponent>& component);
    // The lobby's page button clicked; the page's first-visit hint answered.
    void OpenLobbyPage(int32_t page);
    // The lobby's component of that name clicked with the engine's mouse once it shows enabled.
    void ClickLobbyButton(const std::string& name);
    // Signs in through the main menu's login page with the road's account; the game peer has sent its enter reply
    // (13), the account update is the caller's.
    void EnterGameServer();
    // Whether the peer has received a message of the type.
    static bool Received(ScriptedPeer& peer, uint16_t type);
    static bool Top(const std::string& name);

    TempFolder storage;
    ManualClock clock;
    ScriptedPeer auth;
    ScriptedPeer game;
    HGE* hge { nullptr };
};
