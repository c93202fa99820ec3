/*
 * Builds the market screen and steers its three tabs. The constructor loads the layout, binds the
 * widgets and ends in RefreshTabs, which passes on to SelectTab; clicks and Ctrl+Tab arrive there
 * too. SelectTab stores the current tab and then calls all three page refreshes, which check it
 * themselves. ProcessInput adds the timed work, namely the deals refresh and the blinking tab.
 * Tab, filter and sort mode are static, so a reopened screen continues where the last one stopped.
 */
#include "screens/commerce/MarketScreen.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/app/ShellOpen.h"
#include "gui/GUIEditBox.h"
#include "gui/GUITab.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenCallbacks.h"
#include "gui/WidgetParts.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/Player.h"
#include "screens/commerce/MarketCells.h"
#include "screens/commerce/MarketCommands.h"
#include "sound/SoundRepository.h"

#include <algorithm>

namespace {

constexpr int32_t kEffectLayer = 50;
constexpr float kEffectLift = 10.0f;
constexpr float kGridCellHeight = 65.0f;
constexpr float kGridX = -5.0f;
constexpr float kGridZ = -10.0f;
constexpr float kBlinkHeight = 38.0f;
constexpr uint32_t kBlinkColor = 0xAA00FF00;
constexpr uint32_t kBlinkFadedColor = 0x0000FF00;
constexpr float kBlinkX = 2.0f;
constexpr float kBlinkY = -1.0f;
constexpr float kBlinkZ = -1.0f;
constexpr int32_t kMaxMarketTabSteps = 10;

// The highest searched level for a player of that level: the next multiple of 5 above it, at most 50.
uint8_t FirstHighestLevel(int16_t level)
{
    // Level 12 gives (2 + 1) * 5 = 15 and level 15 gives 20; level 50 would give 55 and is cut to
    // 50.
    const int32_t next = (level / MarketScreen::kSearchLevelStep + 1) * MarketScreen::kSearchLevelStep;
    return static_cast<uint8_t>(std::clamp<int32_t>(next, 0, MarketScreen::kHighestSearchLevel));
}

}

MarketScreen::MarketScreen()
{
    // Set before loading as well, so that a screen whose layout fails to load still has its name.
    name = ScreenNames[kMarketScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kMarketScreen];
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    // Only a maximum above the searched range is replaced, so a level chosen in an earlier opening
    // stays. Without a player, level 0 gives 5.
    if (searchFilter.levelMax > kHighestSearchLevel)
        searchFilter.levelMax = FirstHighestLevel(player ? player->level : 0);
    SetHandler("okbutton", GUIComponent::kClick, CloseOwnerScreen);
    SetHandler("cancelbutton", GUIComponent::kClick, CloseOwnerScreen);
    SetHandler("help", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnHelp(); });
    m_debug = player && (player->flags & Player::kFlagDebugPayment) != 0;
    // The order matters: BuildGrids needs the pages from BindTabs, the binding of the deals tab
    // needs its panel and grid, and RefreshTabs fills what the others have set up.
    BindTabs();
    FindComponents();
    BuildGrids();
    BindSearchTab();
    BindSellTab();
    BindDealsTab();
    BindFilterTab();
    RefreshTabs();
    // The results belong to the client and outlive the screen, so only an opening without any
    // sends a search by itself.
    if (!GameClient::Instance()->marketRecord)
        SendMarketQuery();
}

MarketScreen::~MarketScreen() = default;

// The values repeat the initialisers in the class, so both have to change together. An open screen
// is not rebuilt by this.
void MarketScreen::ResetSharedState()
{
    currentTab = kTabSearch;
    filterTab = 0;
    sortMode = 2;
    searchFilter = MarketFilter();
    lastBlinkTime = 0;
    lastKey = 0;
    shownFirst = 0;
    shownLast = 0;
    sentQuery = MarketFilter();
}

void MarketScreen::BindTabs()
{
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        // The layout counts from 1 and the code from 0: tab 0 is "tab1" with "page1". The tag
        // carries the index from 0 on to OnTab.
        const std::string number = std::to_string(tab + 1);
        m_tabs[static_cast<size_t>(tab)] = GetComponent("tab" + number);
        m_pages[static_cast<size_t>(tab)] = GetComponent("page" + number);
        if (const IntrusivePtr<GUIComponent>& button = m_tabs[static_cast<size_t>(tab)]) {
            button->SetTag(tab);
            button->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnTab(clicked); });
        }
    }
}

void MarketScreen::OnTab(const IntrusivePtr<GUIComponent>& button)
{
    if (button)
        SelectTab(static_cast<int32_t>(button->GetTag()));
}

void MarketScreen::FindComponents()
{
    m_sellFrame = GetComponent("sellframe");
    m_sellPanel = GetComponent("sellpanel");
    m_sellButton = GetComponent("sellbutton");
    m_sellRemovePanel = GetComponent("sellremovepanel");
    m_sellRemoveButton = GetComponent("sellremovebutton");
    if (m_sellPanel) {
        // Each pair joins the address of a member with the name of its holder. The holder is found
        // first because both check boxes are called "value" inside their own group.
        for (auto [box, holder] : { std::pair { &m_auctionCheck, "auctionmsg" }, { &m_passwordCheck, "sellpassw" } }) {
            IntrusivePtr<GUIComponent> group = m_sellPanel->FindChild(holder, true);
            *box = group ? group->FindChild("value", false) : nullptr;
        }
    }
    m_sellPrice = GetObject<GUIEditBox>("sellprice");
    m_sellPassword = GetObject<GUIEditBox>("sellpassword");
    m_offerPrice = GetObject<GUIEditBox>("offerprice");
    m_filterPassword = GetObject<GUIEditBox>("filterpassw");
    m_filterPublic = GetComponent("filterpublic");
    m_filterPrivate = GetComponent("filterprivate");
    m_searchButton = GetComponent("searchbutton");
    m_infoPanel = GetComponent("infopanel");
    m_navPanel = GetComponent("navpanel");
    m_dealPanel = GetComponent("buypanel");
}

IntrusivePtr<GUIGrid> MarketScreen::MakeGrid(
    const IntrusivePtr<GUIComponent>& page, const char* holder, int32_t columns, int32_t rows, float cellWidth)
{
    // A page or holder missing from the layout gives a null grid, so users of the grids have to
    // test for it.
    IntrusivePtr<GUIComponent> parent = page ? page->FindChild(holder, true) : nullptr;
    if (!parent)
        return nullptr;
    auto grid = MakeCounted<GUIGrid>(*parent, columns, rows, cellWidth, kGridCellHeight);
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPosition(kGridX, 0, kGridZ);
    grid->SetSelectable(true);
    return grid;
}

void MarketScreen::BuildGrids()
{
    // The numbers are columns, rows and cell width; the cell height is the same for all four
    // grids.
    m_storageGrid = MakeGrid(m_pages[kTabSell], "storage", 2, 7, 130);
    m_ownOfferGrid = MakeGrid(m_pages[kTabSell], "sellgrid", 2, 4, 215);
    m_browseGrid = MakeGrid(m_pages[kTabSearch], "grid", 4, 7, 130);
    m_dealGrid = MakeGrid(m_pages[kTabDeals], "buylist", 1, 7, 255);
}

void MarketScreen::BindFilterTab()
{
    m_filterTab = GetObject<GUITab>("filtertab");
    if (!m_filterTab)
        return;
    // The kept choice is selected before the handler is set, so the handler does not run for it;
    // the panel is refreshed directly below instead.
    m_filterTab->Select(filterTab);
    m_filterTab->SetHandler(GUIComponent::kChange, &MarketScreen::OnFilterTab);
    RefreshFilterPanel();
}

void MarketScreen::OnFilterTab(const IntrusivePtr<GUITab>& tab, int32_t)
{
    // The handler is static and finds its screen through the tab; a null tab or a screen of
    // another class is ignored.
    if (auto* screen = dynamic_cast<MarketScreen*>(tab ? tab->GetScreen() : nullptr))
        screen->RefreshFilterPanel();
}

void MarketScreen::OnHelp()
{
    ShellOpen(guideAddress);
}

IntrusivePtr<GUIComponent> MarketScreen::GetTab(int32_t tab) const
{
    return tab >= 0 && tab < kTabCount ? m_tabs[static_cast<size_t>(tab)] : nullptr;
}

IntrusivePtr<GUIComponent> MarketScreen::GetPage(int32_t tab) const
{
    return tab >= 0 && tab < kTabCount ? m_pages[static_cast<size_t>(tab)] : nullptr;
}

bool MarketScreen::IsTabShown(int32_t tab) const
{
    const IntrusivePtr<GUIComponent> button = GetTab(tab);
    return button && button->IsOwnVisible();
}

int64_t MarketScreen::GetSelectedItemId(const GUIGrid& grid)
{
    IntrusivePtr<GUIGridItem> item = grid.GetItem(grid.GetSelected());
    return item ? item->GetValue() : 0;
}

void MarketScreen::SendForAskedItem(GUIScreen& popup, bool (*send)(int64_t itemId))
{
    // A popup of another class, or an answer that comes after the market has closed, sends
    // nothing.
    const auto* question = dynamic_cast<PopupScreen*>(&popup);
    if (question && FindScreen<MarketScreen>(kMarketScreen))
        send(question->userValue);
}

void MarketScreen::FillOfferGrid(GUIGrid& grid, const std::vector<IntrusivePtr<MarketItem>>& offers, CellMaker makeCell,
    bool followSelection) const
{
    // Scroll and selection are read before Clear empties the grid. An id of 0 means that there is
    // no selection to follow.
    const int32_t scroll = grid.GetScrollPos();
    const int64_t selectedId = followSelection && grid.IsValidIndex(grid.GetSelected()) ? GetSelectedItemId(grid) : 0;
    grid.BeginUpdate();
    grid.Clear();
    int32_t select = -1;
    for (const IntrusivePtr<MarketItem>& offer : offers) {
        // The count before the cell is added is the index that it will get. If the selected lot is
        // no longer listed, select stays -1.
        if (selectedId != 0 && offer->GetItemId() == selectedId)
            select = grid.GetItemCount();
        // The cell is drawn while it shows.
        IntrusivePtr<GUIGridItem> cell = MakeMarketCell(nullptr, offer->stuff);
        // The copied pointer keeps the lot alive even if its page is replaced before the cell is
        // drawn. The screen is held as a plain pointer, so the cell must not be drawn after the
        // screen is gone.
        cell->makeNode = [this, makeCell, offer] { return (this->*makeCell)(*offer); };
        grid.AddItem(cell);
    }
    grid.SetScrollPos(scroll);
    grid.Select(select);
    grid.EndUpdate();
}

void MarketScreen::RefreshTabs()
{
    if (!IsLoaded())
        return;
    if (m_searchButton)
        m_searchButton->SetEnabled(true);
    if (const IntrusivePtr<GUIComponent>& deals = m_tabs[kTabDeals]) {
        // Read before the visibility changes, so the effect plays only when the tab goes from
        // hidden to shown and not at each refresh.
        const bool wasShown = deals->IsOwnVisible();
        const IntrusivePtr<MarketPage>& page = GameClient::Instance()->marketPage2;
        const bool shown = page && page->GetCount() > 0;
        deals->SetVisible(shown);
        if (shown && !wasShown)
            ShowSheetAppears(*deals);
    }
    // Run even if the tab stays the same, to rebuild its page. If the deals tab was current and
    // has just been hidden, the search goes on from 2 to 0 and the search tab takes over.
    SelectTab(currentTab);
}

void MarketScreen::ShowSheetAppears(const GUIComponent& button)
{
    m_dealsTabEffect = NodeTemplateCache::Instance()->Spawn(kSheetAppearsPath, 0);
    if (!m_dealsTabEffect)
        return;
    m_dealsTabEffect->SetLayer(kEffectLayer, true);
    // The effect is registered with the scene graph instead of being attached to the button, so it
    // takes the button's world position once, lifted in front of it.
    m_dealsTabEffect->SetPositionVec(button.GetWorldPosition() + Vector3(0, 0, kEffectLift), true);
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(m_dealsTabEffect, true, true);
    m_dealsTabEffect->TriggerSpawn(0, true);
}

void MarketScreen::SelectTab(int32_t start)
{
    if (!IsLoaded())
        return;
    // The remainder of a negative number is negative in C++, so 3 is added before the second one:
    // -1 becomes 2. If no tab is shown, this start value stays.
    int32_t tab = ((start % kTabCount) + kTabCount) % kTabCount;
    for (int32_t step = 0; step < kTabCount; ++step) {
        const int32_t candidate = (tab + step) % kTabCount;
        if (IsTabShown(candidate)) {
            tab = candidate;
            break;
        }
    }
    // Refreshes come through here with an unchanged tab and must stay silent.
    if (tab != currentTab) {
        if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kTabSound))
            sound->Play();
    }
    // Has to be stored before the refreshes below, since each page compares it with its own tab.
    currentTab = tab;
    for (int32_t index = 0; index < kTabCount; ++index) {
        // The current tab's button is disabled, so it cannot be clicked again.
        if (const IntrusivePtr<GUIComponent>& button = m_tabs[static_cast<size_t>(index)])
            button->SetEnabled(index != tab);
        SetShown(m_pages[static_cast<size_t>(index)], index == tab);
    }
    RefreshBrowsePage();
    RefreshSellPage();
    RefreshDealsPage();
}

void MarketScreen::ProcessInput()
{
    // Input handlers may close the screen; this reference keeps the object alive until the
    // function has finished using its members.
    IntrusivePtr<MarketScreen> self(this);
    GUIScreen::ProcessInput();
    if (!IsLoaded() || !TakesInput())
        return;
    const int64_t now = GameNow();
    // The regular rebuild also brings the shown time left up to date, as that is computed only
    // when the panel is refreshed.
    if (currentTab == kTabDeals && now - m_lastDealsRefresh > kDealsRefreshMs)
        RefreshDealsPage();
    BlinkDealsTab(now);
    CycleTabsByKeyboard();
}

void MarketScreen::BlinkDealsTab(int64_t now)
{
    const IntrusivePtr<GUIComponent>& button = m_tabs[kTabDeals];
    // Besides the interval, only odd seconds may flash: 5400 ms passes and 6400 ms does not, so
    // flashes come about every two seconds. The node is tested here because the flash is attached
    // to it below.
    if (now - lastBlinkTime <= kBlinkIntervalMs || (now / 1000) % 2 == 0 || currentTab == kTabDeals || !button
        || !button->IsOwnVisible() || !button->GetNode())
        return;
    const IntrusivePtr<MarketPage>& deals = GameClient::Instance()->marketPage2;
    // Running auctions alone do not blink; at least one deal must be concluded.
    if (!deals || !deals->FindConcluded())
        return;
    lastBlinkTime = now;
    IntrusivePtr<SceneNode> flash
        = MakeColorQuad(static_cast<float>(button->GetWidth()), kBlinkHeight, kBlinkColor, false);
    flash->SetTimer(Application::Instance()->GetGameTimer(), true, false);
    flash->SetLifetime(kBlinkLifetimeMs);
    flash->SetPosition(kBlinkX, kBlinkY, kBlinkZ);
    flash->SetLayer(button->GetNode()->GetLayer(), true);
    // The fade ends together with the lifetime, measured on the flash's own clock, so the quad has
    // turned fully transparent when it expires.
    auto fade = MakeCounted<Keyframe>(flash->Now() + kBlinkLifetimeMs);
    fade->SetColor(kBlinkFadedColor);
    flash->AddKeyframe(fade);
    button->GetNode()->Attach(flash);
}

void MarketScreen::CycleTabsByKeyboard()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    if (!keyboard)
        return;
    int modifier = 0;
    const int32_t key = keyboard->ScanKeys(modifier);
    // Only the change to TAB counts, so holding the key moves one tab and not one per frame.
    const bool tabPressed = key == KEY_TAB && lastKey != KEY_TAB;
    // Stored before the Ctrl test, so pressing Ctrl while TAB is already held does not switch.
    lastKey = key;
    const bool ctrl = keyboard->IsKeyDown(KEY_LCONTROL) || keyboard->IsKeyDown(KEY_RCONTROL);
    if (!tabPressed || !ctrl)
        return;
    const int32_t step = keyboard->IsKeyDown(KEY_LSHIFT) || keyboard->IsKeyDown(KEY_RSHIFT) ? -1 : 1;
    int32_t tab = currentTab;
    // The step limit ends the loop when no tab is shown. Adding the count keeps a backward step in
    // range: from 0 it gives (0 - 1 + 3) % 3 = 2. With a single shown tab the loop comes back to
    // it.
    for (int32_t count = 0; count < kMaxMarketTabSteps; ++count) {
        tab = (tab + step + kTabCount) % kTabCount;
        if (IsTabShown(tab))
            break;
    }
    SelectTab(tab);
}
