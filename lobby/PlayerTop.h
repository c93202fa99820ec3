#pragma once

#include "core/object/BaseCounted.h"

// The player rating: the tagged players and their ranked lists.
class PlayerTop : public Object {
};
