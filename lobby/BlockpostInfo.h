#pragma once

#include "core/object/BaseCounted.h"

// The state of the blockposts.
class BlockpostInfo : public Object {
};
