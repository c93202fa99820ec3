/*
 * Builds the message bodies for one fixed lobby scene, and the nick list a client should show once
 * the arrival and the leaver are applied. Both sides use the same nicks, so a change to the entry
 * must be matched in LobbyListAfterChanges.
 */
#include "support/LoginRoadLobby.h"

#include "support/LobbyTagWire.h"

#include <algorithm>

namespace LoginRoad {

Bytes LobbyEntryWire(const std::string& ownNick, bool history)
{
    Wire wire;
    wire << kLobbyArea;
    wire << TagsWire({ { ownNick, 3 }, { "Ann", 12 }, { kIconNick, 8 }, { kColourNick, 6 }, { kLeavingNick, 4 },
        { "Cid", 9, 0, 0, 0, 1, static_cast<int16_t>(kLobbyArea), "Duel #{:nick|Cid}" } });
    if (!history) {
        wire << uint8_t { 0 };
        return wire.Get();
    }
    // The count must equal the number of time, nick and text groups that follow.
    wire << uint8_t { 2 };
    wire << kServerTime << WireText("Ann") << WireText(kFirstHistoryLine);
    wire << kServerTime << WireText(kIconNick) << WireText("Who took my boat?");
    return wire.Get();
}

Bytes LobbyOnlineWire()
{
    Wire wire;
    wire << int16_t { 2 } << static_cast<int16_t>(kLobbyArea) << kAreaOnline << uint16_t { 0 } << int16_t { 2 }
         << kOtherAreaOnline << uint16_t { 0 };
    return wire.Get();
}

Bytes LobbyArrivalWire()
{
    return TagsWire({ { kArrivingNick, 15 } });
}

Bytes LobbyLeaverWire()
{
    return WireText(kLeavingNick);
}

std::vector<std::string> LobbyListAfterChanges(const std::string& ownNick)
{
    // In the area by name, the one starting with "#" first; then the player in a battle.
    std::vector<std::string> nicks = { "Ann", ownNick, kColourNick, kArrivingNick };
    // Compares bytes, so capitals come before small letters. With "Hero" as the own nick the
    // result is the "#" nick, Ann, Hero, the "Vex" nick, Zoe, Cid.
    std::sort(nicks.begin(), nicks.end());
    nicks.insert(nicks.begin(), kIconNick);
    nicks.push_back("Cid");
    return nicks;
}

}
