// A "globalmap" element read from the bytes, then a route asked between two cells that the last bytes name.
#include "FuzzSupport.h"

#include "core/util/xml/XMLLoader.h"
#include "model/lobby/GlobalMapStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Takes two bytes starting fromEnd bytes before the end, each reduced to 0 to 39; an input too
// short gives (0, 0). These bytes are also part of the XML: an input ending in "map>" asks for a
// route from (29, 17) to (32, 22).
CellPoint CellFrom(const uint8_t* data, size_t size, size_t fromEnd)
{
    if (size < fromEnd)
        return CellPoint(0, 0);
    return CellPoint(data[size - fromEnd] % 40, data[size - fromEnd + 1] % 40);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    XMLLoader loader(IntrusivePtr<BaseFile>(FuzzStream(data, size)));
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return 0;
    GlobalMapStorage* storage = GlobalMapStorage::Instance();
    storage->Load(root->children.front().second);
    // After loading, depth must be back at zero, and cells must exist exactly when the width is
    // positive.
    if (storage->depth || (storage->width > 0) != (storage->cells != nullptr))
        std::abort();

    const CellPoint from = CellFrom(data, size, 4);
    const CellPoint to = CellFrom(data, size, 2);
    const std::vector<CellPoint> route = storage->FindRoute(from, to);
    // An empty route is accepted; any other must begin at the start cell.
    if (!route.empty() && route.front() != from)
        std::abort();
    // Each further cell must lie on the map and at most one cell away on each axis, so diagonal
    // steps pass.
    for (size_t i = 1; i < route.size(); ++i) {
        if (!storage->IsInside(route[i]) || std::abs(route[i].x - route[i - 1].x) > 1
            || std::abs(route[i].y - route[i - 1].y) > 1)
            std::abort();
    }
    for (const auto& [sign, terrain] : storage->terrains) {
        if (!terrain->HasSign() || terrain->sign != sign)
            std::abort();
    }
    return 0;
}
