#pragma once

#include "core/object/BaseCounted.h"

// The offset between the server's clock and the local wall clock.
class TimeSynchronizer : public Object {
};
