#pragma once

#include "battle/view/GameScreen.h"
#include "core/util/Vector3.h"
#include "lobby/ClanData.h"
#include "media/SceneGraph.h"
#include "support/LobbyPeerFixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The battle screen on a window of the default size taking the mouse and keys, the session connected to the
// scripted peer: the own actor and mate (40 hit points, 10 main points) against a rival unit, in the own turn
// with the actor selected. The floating texts are kept instead of shown.
class ScreenOnPeer : public LobbyPeerFixture {
protected:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    static constexpr int64_t kOwnId = 700;
    static constexpr int64_t kRivalId = 701;
    static constexpr int64_t kActor = 7001;
    static constexpr int64_t kMate = 7002;
    static constexpr int64_t kRivalUnit = 7011;
    // A window point over the map, away from the screen's components.
    static constexpr int kRestX = 560;
    static constexpr int kRestY = 260;

    void SetUp() override;
    void TearDown() override;

    // One pass of the main loop's tasks with the mouse at the window point.
    void Frame(int x = kRestX, int y = kRestY, int64_t milliseconds = 10);
    void ClickOn(const GUIComponent& component);
    // The key pressed and released, each with a frame, while the modifiers are held.
    void Tap(const char* key, const std::vector<const char*>& held = {});

public:
    GameScreen& Screen() const { return *battle->gameScreen; }
    IntrusivePtr<GameUnit> Actor() const { return battle->unitManager->FindUnit(kActor); }
    IntrusivePtr<GameUnit> Mate() const { return battle->unitManager->FindUnit(kMate); }
    ClanFeatures& OwnFeatures() const { return battle->turnManager->FindPlayer(kOwnId)->clanFeatures; }
    static int64_t CoreNow();

    SceneGraph* graph { nullptr };
    BattleController* battle { BattleController::Instance() };
    // The floating texts asked for, with their positions.
    std::vector<std::pair<std::string, Vector3>> floated;
};
