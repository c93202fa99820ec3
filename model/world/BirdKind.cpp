/*
 * Maps a bird's name to an index and that index to its flight and sound data, using two parallel
 * tables in the same order.
 */
#include "model/world/BirdKind.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> kBirdKindNames = { "parrot", "raven", "gull", "eagle", "firefly", "owl" };

// Entry i belongs to name i, so "gull" gives 2 and the third row here. The shared size does not
// catch a missing row, which would be filled with defaults.
constexpr std::array<BirdKind, kBirdKindNames.size()> kBirdKinds = {
    BirdKind { 80, -150, 1000, 4000, 1, false, "/sound/bird_parrot.xml" },
    BirdKind { 70, -170, 4000, 15000, 2, true, "/sound/bird_raven.xml" },
    BirdKind { 90, -210, 2000, 6000, 3, false, "/sound/bird_gull.xml" },
    BirdKind { 50, -230, 8000, 20000, 4, true, "/sound/bird_eagle.xml" },
    BirdKind { 100, -100, 1000, 2000, 4, false, "/sound/bird_cricket.xml" },
    BirdKind { 70, -150, 2000, 10000, 1, false, "/sound/bird_owl.xml" },
};

}

int32_t BirdKindFromName(const std::string& name)
{
    for (size_t i = 0; i < kBirdKindNames.size(); ++i) {
        if (name == kBirdKindNames[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

const BirdKind* GetBirdKind(int32_t kind)
{
    if (kind < 0 || static_cast<size_t>(kind) >= kBirdKinds.size())
        return nullptr;
    return &kBirdKinds[static_cast<size_t>(kind)];
}
