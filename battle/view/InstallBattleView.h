#pragma once

// Makes the battle view what the battle's records draw on: the map view, and the visual units and traps they
// make; and the unit looks that player lists draw of a player's outfit. Run at start-up, before a battle is built;
// running it again changes nothing.
void InstallBattleView();
