#pragma once

#include "core/object/BaseCounted.h"

// The clans known to the lobby.
class ClanTagBlock : public Object {
};

// Clan battle records.
class ClanBattleTagBlock : public Object {
};

// The own clan's relations to other clans.
class ClanDiplomacyTagBlock : public Object {
};

// The clan rating.
class ClanTop : public Object {
};
