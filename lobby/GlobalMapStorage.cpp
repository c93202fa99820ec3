/*
 * Derives the size of the world map from the first "map" layer of its XML element: the number of
 * rows left after trimming is the height, the first row's length the width.
 */
#include "lobby/GlobalMapStorage.h"

#include "core/log/LogLine.h"
#include "core/util/xml/TextHelpers.h"

#include <string>
#include <vector>

namespace {

// The rows of a map layer without the short rows at its start and end.
std::vector<std::string> MapRows(const std::string& text)
{
    std::vector<std::string> rows;
    SplitLines(text, rows);
    // Short rows between two long ones stay and count towards the height.
    while (!rows.empty() && rows.front().size() < GlobalMapStorage::kMinRowLength)
        rows.erase(rows.begin());
    while (!rows.empty() && rows.back().size() < GlobalMapStorage::kMinRowLength)
        rows.pop_back();
    return rows;
}

}

void GlobalMapStorage::Load(const IntrusivePtr<XMLElement>& element)
{
    if (!element)
        return;
    // Reset before the search, so an element without a "map" child leaves a 0 x 0 map with no cell
    // inside.
    width = 0;
    height = 0;
    for (const XMLElement::Child& child : element->children) {
        if (child.first != "map")
            continue;
        const std::vector<std::string> rows = MapRows(child.second->text);
        height = static_cast<int16_t>(rows.size());
        width = rows.empty() ? 0 : static_cast<int16_t>(rows.front().size());
        LogLine(LogLevelInfo) << "GlobalMapStorage size: " << static_cast<int64_t>(width) << "x"
                              << static_cast<int64_t>(height);
        return;
    }
}
