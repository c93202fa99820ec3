#pragma once

#include "core/object/BaseCounted.h"

// One area of the global map.
class LocationArea : public Object {
};
