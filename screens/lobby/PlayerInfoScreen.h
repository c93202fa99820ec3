#pragma once

#include "battle/world/Unit.h"
#include "gui/Screen.h"
#include "lobby/Player.h"

#include <array>
#include <cstdint>
#include <string>

// Another player's profile as the server sends it.
struct PlayerInfoData {
    static constexpr uint8_t kPresenceOffline = 4;

    IntrusivePtr<Player> player;
    std::array<IntrusivePtr<Unit>, Player::kUnitCount> units;
    std::array<OutfitInfo, Player::kUnitCount> outfits {};
    uint8_t presence { 0 };
    // Empty when the player is in no game.
    std::string gameTitle;
    uint8_t attackVerdict { 0 };
};

// Another player's profile.
class PlayerInfoScreen : public Screen {
public:
    PlayerInfoScreen();

    void ProcessInput() override { }

    void Refresh(const PlayerInfoData& data);

    const IntrusivePtr<Player>& GetPlayer() const { return m_data.player; }
    const PlayerInfoData& GetData() const { return m_data; }

private:
    PlayerInfoData m_data;
};
