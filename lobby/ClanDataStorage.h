#pragma once

#include "core/object/BaseCounted.h"

// The clan records of the clans taking part in a battle.
class ClanDataStorage : public Object {
public:
    ~ClanDataStorage() override = default;
};
