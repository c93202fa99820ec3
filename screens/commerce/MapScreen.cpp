/*
 * Shows the world's areas in two grids and sends the player to the one double-clicked. Fill
 * collects the areas, sorts them with MapAreaLess and passes the same sorted list to FillGrid
 * twice, once for ordinary areas and once for blockposts. Execute repeats this at intervals so
 * that the times to battle stay current. Each row carries its area id, which OnRowDoubleClick
 * reads back to find the area, check it with MayEnterFromMap and send the request.
 */
#include "screens/commerce/MapScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/Application.h"
#include "gui/FormatText.h"
#include "gui/ScreenCallbacks.h"
#include "gui/TextBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"
#include "rules/PercProto.h"
#include "rules/PrototypeRepository.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kColumns = 1;
constexpr int32_t kAreaRows = 7;
constexpr float kAreaRowHeight = 18.0f;
constexpr int32_t kBlockpostRows = 10;
constexpr float kBlockpostRowHeight = 32.0f;
constexpr float kCellWidth = 600.0f;
constexpr float kMapGridX = -6.0f;
constexpr float kGridY = 10.0f;
constexpr float kMapGridZ = -1.0f;
constexpr uint32_t kSelectorColor = 0xFF999999;
constexpr float kTextInset = 3.0f;
constexpr float kAreaTextY = -8.0f;
constexpr float kBlockpostTextY = -17.0f;
constexpr float kTextZ = -0.2f;
constexpr int32_t kTextFont = 0;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
constexpr int32_t kTextShadowType = -1;
constexpr uint32_t kTextShadowColor = 0xFF000000;
// The placeholders of both row formats must match, in number and order, the values passed by
// FormatAreaRow and FormatBlockpostRow.
constexpr const char* kAreaRow = "%s#{^210}%d-%d#{^450}%d";
constexpr const char* kBlockpostRow = "%s%s#{^210}%d-%d#{^290}%02d:%02d#{^352}%s#{^380}%s#{^560}%s";
constexpr const char* kOwnClanColor = "#{!0xFF00FF00}";
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kMinutesPerHour = 60;

// An area without a blockpost has nothing to wait for and gives 0.
int64_t SecondsToStart(const LocationArea& area, int64_t serverTime)
{
    return area.blockpost ? area.blockpost->GetSecondsToTime(serverTime) : 0;
}

// A row node holding the text at the row's left edge.
IntrusivePtr<GUIGridItem> MakeRow(const std::string& text, float textY, int16_t areaId)
{
    auto textNode = MakeCounted<SceneNode>();
    BuildTextBlock(text, textNode, kTextFont, kTextColor, kTextShadowType, kTextShadowColor);
    // The x origin is the middle of the row, so the left edge is at -300 and the text starts at 3
    // - 600 * 1 / 2 = -297.
    textNode->SetPosition(kTextInset - kCellWidth * kColumns / 2, textY, kTextZ);
    auto row = MakeCounted<SceneNode>();
    row->Attach(textNode);
    // The id is stored as the low half of a 64-bit value and its sign fills the high half: id -5
    // gives -5 and -1, id 5 gives 5 and 0.
    return MakeCounted<GUIGridItem>(row, "", areaId, areaId < 0 ? -1 : 0);
}

void FillGrid(GUIGrid& grid, const std::vector<IntrusivePtr<LocationArea>>& areas, bool blockposts,
    int64_t serverTime)
{
    // Selection and scroll position are read before the grid is emptied and set again once the new
    // rows are in.
    const int32_t selected = grid.GetSelected();
    const int32_t scroll = grid.GetScrollPos();
    grid.BeginUpdate();
    grid.Clear();
    for (const IntrusivePtr<LocationArea>& area : areas) {
        // Each grid takes its own kind of area, so an area appears in one of the two lists.
        if (static_cast<bool>(area->blockpost) != blockposts)
            continue;
        const std::string text
            = blockposts ? MapScreen::FormatBlockpostRow(*area, serverTime) : MapScreen::FormatAreaRow(*area);
        grid.AddItem(MakeRow(text, blockposts ? kBlockpostTextY : kAreaTextY, area->id));
    }
    grid.SetScrollPos(scroll);
    grid.Select(selected);
    grid.EndUpdate();
}

}

bool MapAreaLess(const LocationArea& a, const LocationArea& b, int64_t serverTime)
{
    // When just one of the two is a blockpost, a comes first if it is the ordinary one.
    if (static_cast<bool>(a.blockpost) != static_cast<bool>(b.blockpost))
        return !a.blockpost;
    if (!a.blockpost) {
        if (a.requiredlevel_min != b.requiredlevel_min)
            return a.requiredlevel_min < b.requiredlevel_min;
    } else {
        const int64_t aStart = SecondsToStart(a, serverTime);
        const int64_t bStart = SecondsToStart(b, serverTime);
        if (aStart != bStart)
            return aStart < bStart;
    }
    // The id settles ties, so areas with equal levels or start times keep the same order from one
    // fill to the next.
    return a.id < b.id;
}

bool MayEnterFromMap(const LocationArea& area, const Player& player, int64_t serverTime)
{
    // Access is checked before the staff flags, so staff pass the level and time limits but not
    // this one.
    if (!area.IsAccessibleFor(player))
        return false;
    if ((player.flags & Player::kFlagsStaff) != 0)
        return true;
    if (player.level < area.requiredlevel_min || player.level > area.requiredlevel_max)
        return false;
    // The limit is inclusive: a blockpost starting in 3600 seconds may be entered, one starting in
    // 3601 may not.
    return !area.blockpost || SecondsToStart(area, serverTime) <= MapScreen::kEntrySeconds;
}

MapScreen::MapScreen()
{
    name = ScreenNames[kMapScreen];
    // Without the layout both grids stay null, which Fill tolerates when Execute calls it later.
    if (!Load(kLayoutPath))
        return;
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("cancelbutton", GUIComponent::kClick, &CloseOwnerScreen);
    m_areaGrid = MakeGrid("grid1", kAreaRows, kAreaRowHeight);
    m_blockpostGrid = MakeGrid("grid2", kBlockpostRows, kBlockpostRowHeight);
    Fill();
}

IntrusivePtr<GUIGrid> MapScreen::MakeGrid(const char* component, int32_t rows, float rowHeight)
{
    IntrusivePtr<GUIComponent> parent = GetComponent(component);
    if (!parent)
        return nullptr;
    auto grid = MakeCounted<GUIGrid>(*parent, kColumns, rows, kCellWidth, rowHeight);
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPosition(kMapGridX, kGridY, kMapGridZ);
    grid->SetSelectable(true);
    grid->SetBackgroundColor(0);
    grid->SetSelectorColor(kSelectorColor, 0);
    // The handler keeps a plain pointer to the screen, so the screen must be alive whenever the
    // grid calls it.
    grid->SetHandler(GUIComponent::kDoubleClick,
        [this](const IntrusivePtr<GUIGrid>& clicked, int32_t) { OnRowDoubleClick(clicked); });
    grid->SetCellColors(0, 0);
    grid->SetCellCursors(0, 0);
    return grid;
}

void MapScreen::Execute()
{
    GUIScreen::Execute();
    // After a fill at 5000 the next comes once the timer is past 65000.
    if (Application::Instance()->GetTimer()->GetTime() > m_lastFill + kRefillMs)
        Fill();
}

void MapScreen::Fill()
{
    m_lastFill = Application::Instance()->GetTimer()->GetTime();
    // One server time serves the sorting and both lists, so the order of blockposts agrees with
    // the times shown. The refill interval runs on the application timer instead.
    const int64_t serverTime = SessionState::Instance()->GetServerTime();
    std::vector<IntrusivePtr<LocationArea>> areas;
    for (const auto& [id, area] : LocationManager::Instance()->GetAreas()) {
        // The comparison dereferences both areas, so null entries are left out here.
        if (area)
            areas.push_back(area);
    }
    std::sort(areas.begin(), areas.end(),
        [serverTime](const IntrusivePtr<LocationArea>& a, const IntrusivePtr<LocationArea>& b) {
            return MapAreaLess(*a, *b, serverTime);
        });
    if (m_areaGrid)
        FillGrid(*m_areaGrid, areas, false, serverTime);
    if (m_blockpostGrid)
        FillGrid(*m_blockpostGrid, areas, true, serverTime);
}

std::string MapScreen::FormatAreaRow(const LocationArea& area)
{
    return FormatText(kAreaRow, { area.GetTitle(), int32_t { area.requiredlevel_min },
                                    int32_t { area.requiredlevel_max }, int32_t { area.onlineCount } });
}

std::string MapScreen::FormatBlockpostRow(const LocationArea& area, int64_t serverTime)
{
    if (!area.blockpost)
        return FormatAreaRow(area);
    const BlockpostSettings& blockpost = *area.blockpost;
    // The started minute counts as a whole one: 59 seconds show as 00:01, 3599 as 01:00 and 3600
    // as 01:01.
    const int64_t minutes = blockpost.GetSecondsToTime(serverTime) / kSecondsPerMinute + 1;
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    // Clan id 0 means nobody holds the area; without this test a player whose clan id is 0 would
    // see it marked as his own clan's.
    const bool ownClan = area.topClanId != 0 && player && area.topClanId == player->clanId;
    // A count of 3 gives "(x3)"; 1 or less gives no text.
    const std::string count = area.topClanCount > 1 ? "(x" + std::to_string(area.topClanCount) + ")" : "";
    const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
    IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(area.topClanId) : nullptr;
    IntrusivePtr<PercProto> bonus
        = PrototypeRepository::Instance()->FindPerk(PrototypeRepository::kClanPerks, blockpost.bonusid);
    return FormatText(kBlockpostRow,
        { ownClan ? kOwnClanColor : "", area.GetTitle(), int32_t { blockpost.levelmin },
            int32_t { blockpost.levelmax }, minutes / kMinutesPerHour, minutes % kMinutesPerHour, count,
            clan ? clan->GetNameMarkup() : std::string(), bonus ? bonus->GetIconMarkup(false) : std::string() });
}

void MapScreen::OnRowDoubleClick(const IntrusivePtr<GUIGrid>& grid)
{
    // The row comes from the grid's selection; the row number passed to the handler is not used.
    IntrusivePtr<GUIGridItem> item = grid ? grid->GetItem(grid->GetSelected()) : nullptr;
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    if (!item || !player)
        return;
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(static_cast<int16_t>(item->valueLow));
    // Ids are compared and sent as unsigned 16-bit values, so id -2 counts as 65534. The player's
    // present location is skipped.
    if (!area || static_cast<uint16_t>(area->id) == player->locationId)
        return;
    // The lists also show areas the player may not enter, and their times can be a minute old, so
    // entry is judged at the moment of the click.
    if (!MayEnterFromMap(*area, *player, SessionState::Instance()->GetServerTime()))
        return;
    SendEnterLocation(static_cast<uint16_t>(area->id));
    Close(nullptr);
}
