#pragma once

#include <cstdint>
#include <string>

// The index of the kind in the bird kind table ("parrot" .. "owl"), -1 for any other word; case counts.
int32_t BirdKindFromName(const std::string& name);
