#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"
#include "model/world/BlockpostSettings.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Player;

// A map setting offered in an area for one game type.
struct LocationSetting {
    int32_t gametype { 1 };
    int16_t settingid { 0 };
};

// One area of the global map.
class LocationArea : public Object {
public:
    static constexpr int16_t kMaxShownLevel = 50;
    static constexpr int8_t kMinPlayersInGame = 2;
    static constexpr int8_t kMaxPlayersInGame = 10;
    static constexpr uint32_t kColorLocked = 0xFFFF2200;
    static constexpr uint32_t kColorBlockpost = 0xFFFFFFFF;
    static constexpr uint32_t kColorOpen = 0xFFFFFF22;

    // Reads the children of an "area" element over the defaults, then clamps the game sizes.
    void Read(const XMLElement& element);

    // The translated title; "???" without one and above the shown levels.
    std::string GetTitle() const;
    bool IsAccessibleFor(const Player& player) const;
    void GetGameTypes(std::set<int64_t>& types) const;
    // The tooltip on the global map.
    std::string GetHint(const Player& player) const;
    // The clan perk that holding the blockpost grants, with its icon; empty without a blockpost or a known perk.
    std::string GetBonusText() const;

    int16_t id { 0 };
    int16_t requiredlevel_min { 1 };
    int16_t requiredlevel_max { 50 };
    float expfactor { 1.0f };
    int8_t max_players_in_game { kMaxPlayersInGame };
    int8_t max_teams_in_game { 5 };
    int32_t rankbonus { 1000 };
    IntrusivePtr<BlockpostSettings> blockpost;
    std::string title;
    std::vector<LocationSetting> settings;
    CellPoint position { -1, -1 };
    // Sound group started as battle music while this is the current area.
    std::string music;
    // The marker on the global map.
    IntrusivePtr<SceneNode> node;
    // From the server.
    int16_t onlineCount { 0 };
    // The clan that tops the area, from the server; 0 is none.
    uint16_t topClanId { 0 };
    uint16_t topClanCount { 0 };

private:
    void ReadChild(const std::string& name, const XMLElement& value);
    void ReadSetting(const XMLElement& element);
    void ClampGameSizes();
    std::string GetStartTimeText() const;
    std::string GetTopClanText() const;
};
