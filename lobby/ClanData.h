#pragma once

#include "core/object/BaseCounted.h"

// The full data of one clan.
class ClanData : public Object {
};
