#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"

#include <cstdint>
#include <string>

class LocationArea;
class Player;

// The order of the map's rows at a server time: ordinary areas first, by minimum level, then blockposts, the next
// to start first; equal ones by id.
bool MapAreaLess(const LocationArea& a, const LocationArea& b, int64_t serverTime);

// Whether the player may go to the area from the map at the server time; the caller has left out the own area.
bool MayEnterFromMap(const LocationArea& area, const Player& player, int64_t serverTime);

// Every area of the global map in two lists, the ordinary areas with their levels and players and the blockposts
// with their levels, the time to their next battle, the holding clan and its bonus; a double click on a row goes
// to that area.
class MapScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/mapscreen.xml";
    static constexpr int64_t kRefillMs = 60000;
    // A blockpost is entered this close to its start.
    static constexpr int64_t kEntrySeconds = 3600;

    MapScreen();

    void Execute() override;
    // Both lists afresh, their selection and scroll position kept.
    void Fill();
    void OnRowDoubleClick(const IntrusivePtr<GUIGrid>& grid);

    static std::string FormatAreaRow(const LocationArea& area);
    static std::string FormatBlockpostRow(const LocationArea& area, int64_t serverTime);

    IntrusivePtr<GUIGrid> GetAreaGrid() const { return m_areaGrid; }
    IntrusivePtr<GUIGrid> GetBlockpostGrid() const { return m_blockpostGrid; }
    // The application timer's time of the last fill.
    int64_t GetLastFill() const { return m_lastFill; }

private:
    IntrusivePtr<GUIGrid> MakeGrid(const char* component, int32_t rows, float rowHeight);

    IntrusivePtr<GUIGrid> m_areaGrid;
    IntrusivePtr<GUIGrid> m_blockpostGrid;
    int64_t m_lastFill { 0 };
};
