#pragma once

#include "battle/view/GameScreen.h"
#include "core/util/Vector3.h"
#include "media/SceneGraph.h"
#include "model/lobby/ClanData.h"
#include "support/LobbyPeerFixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The battle screen taking the mouse and keys on a window of the given size, the session connected to the scripted
// peer: the own actor and mate against a rival unit. The floating texts are kept instead of shown.
class ScreenOnPeer : public LobbyPeerFixture {
protected:
    static constexpr int64_t kOwnId = 700;
    static constexpr int64_t kRivalId = 701;
    static constexpr int64_t kActor = 7001;
    static constexpr int64_t kMate = 7002;
    static constexpr int64_t kRivalUnit = 7011;

    explicit ScreenOnPeer(int width = 800, int height = 600) : m_width(width), m_height(height) { }

    void SetUp() override;
    void TearDown() override;

    void Frame(int x, int y, int64_t milliseconds = 10);
    // Presses and releases the left button over the component's middle.
    void ClickOn(const GUIComponent& component);
    // The own turn with the actor selected; actor and mate with 40 hit points, the actor with 10 main points.
    void ArrangeOwnTurn();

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

private:
    int m_width;
    int m_height;
};
