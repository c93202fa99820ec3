#pragma once

#include "core/object/BaseCounted.h"

// The shop's assortment.
class ShopAssortment : public Object {
};
