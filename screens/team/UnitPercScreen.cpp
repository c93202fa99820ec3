#include "screens/team/UnitPercScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/log/LogLine.h"
#include "core/object/Singleton.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "rules/GameRules.h"
#include "screens/DescriptionHint.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kPercTitleKey = "Screen.Perc.TitleUnit";
constexpr const char* kPercForeignNickEnd = ":   ";
constexpr const char* kPercQueryKey = "Screen.Perc.ChangeUnitQuery";
constexpr const char* kPercDescriptionKey = "hintpopup.stats";
constexpr const char* kPercCancelKey = "cancel";
constexpr const char* kPercCloseKey = "close";
constexpr size_t kPercDescriptionFlag = 3;
static_assert(std::string_view(UserSettings::DescriptionKeys[kPercDescriptionFlag]) == "screen_description_stats");

IntrusivePtr<UnitPercScreen> FindPercScreen()
{
    if (Singleton<ScreenManager>::IsDestroyed())
        return nullptr;
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kUnitPercScreen]);
    return IntrusivePtr<UnitPercScreen>(dynamic_cast<UnitPercScreen*>(found.Get()));
}

bool HasAllPerksOf(const StatManager& manager, const StatManager& other)
{
    for (int16_t id : manager.GetPerks()) {
        if (!other.HasPerk(id))
            return false;
    }
    return true;
}

std::string ChangeQueryPart(const char* key, int16_t count)
{
    return count == 0 ? std::string() : Text(key) + " x " + std::to_string(count);
}

}

UnitPercScreen::UnitPercScreen(int32_t initialUnit, const PlayerInfoData* data)
{
    name = ScreenNames[kUnitPercScreen];
    m_foreignTeam = data != nullptr;
    if (data) {
        m_player = data->player;
        for (size_t i = 0; i < kUnits; ++i)
            m_units[i] = data->units[i];
    } else {
        ReloadTeam();
    }
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    m_moderator = own && (own->flags & Player::kFlagTopModerator) != 0;
    if (!m_player)
        LogLine(LogLevelWarning) << "UnitPercScreen: no player record";
    if (!Load(kLayoutPath))
        return;
    m_savedManager = MakeCounted<StatManager>(StatManager::kOwnerUnit);
    ShowTitle();
    BuildGauge();
    m_selector = GetComponent("unitselector");
    m_okButton = GetComponent("okbutton");
    m_closeButton = GetComponent("closebutton");
    auto bind = [this](void (UnitPercScreen::*method)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)) {
        return [this, method](const IntrusivePtr<GUIComponent>& c, int32_t x, int32_t y) { (this->*method)(c, x, y); };
    };
    SetHandler("closebutton", GUIComponent::kClick, bind(&UnitPercScreen::OnCloseClick));
    SetHandler("okbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnOkClick));
    SetHandler("nextunitbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnNextUnitClick));
    BuildFaces();
    SelectUnit(initialUnit);
}

UnitPercScreen::~UnitPercScreen()
{
    if (Singleton<ScreenManager>::IsDestroyed())
        return;
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]);
    if (auto* location = dynamic_cast<LocationScreen*>(found.Get()))
        location->UpdatePlayerInfo();
}

void UnitPercScreen::ReloadTeam()
{
    if (m_foreignTeam)
        return;
    const GameClient& client = *GameClient::Instance();
    m_player = client.ownPlayer;
    m_units = client.units;
    m_containers = client.unitContainers;
}

void UnitPercScreen::ShowTitle()
{
    IntrusivePtr<GUIComponent> title = GetComponent("title");
    if (!title || !m_player)
        return;
    std::string text = FormatText(Text(kPercTitleKey), { m_player->level });
    if (m_foreignTeam)
        text = EscapeMarkup(m_player->GetNick()) + kPercForeignNickEnd + text;
    title->SetCaption(text);
}

void UnitPercScreen::BuildGauge()
{
    IntrusivePtr<GUIComponent> root = GetRootComponent();
    if (!root || !m_player)
        return;
    m_gauge = MakeCounted<ExpirienceGauge>(root);
    m_gauge->SetPosition(kGaugePosition);
    m_gauge->playEffects = false;
    const GameRules& rules = *GameRules::Instance();
    const int32_t experience = m_player->counters[Player::kCounterExperience];
    const int16_t level = LevelForExp(experience, rules.e_base, rules.e_factor, kGaugeMaxLevel);
    m_gauge->SetValues(experience, ExpForLevel(level, rules.e_base, rules.e_factor),
        ExpForLevel(static_cast<int16_t>(level + 1), rules.e_base, rules.e_factor), level);
}

void UnitPercScreen::BuildFaces()
{
    const bool male = m_player && (m_player->flags & Player::kFlagMale) != 0;
    for (size_t i = 0; i < kUnits; ++i) {
        IntrusivePtr<GUIComponent>& face = m_faces[i];
        face = GetComponent("face" + std::to_string(i + 1));
        if (!face)
            continue;
        face->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t x, int32_t y) { OnFaceClick(c, x, y); });
        const IntrusivePtr<Unit>& unit = m_units[i];
        if (!unit)
            continue;
        face->SetHint(unit->name);
        m_faceManagers[i] = MakeUnitFace(*unit, male, m_containers[i], m_faceNodes[i]);
        AttachToComponent(face, m_faceNodes[i]);
    }
}

int16_t UnitPercScreen::Level() const
{
    return m_player ? m_player->level : int16_t { 1 };
}

const IntrusivePtr<Unit>& UnitPercScreen::ShownUnit() const
{
    static const IntrusivePtr<Unit> none;
    if (m_selectedUnit < 0 || m_selectedUnit >= static_cast<int32_t>(kUnits))
        return none;
    return m_units[static_cast<size_t>(m_selectedUnit)];
}

bool UnitPercScreen::HasPointsToSpend(const Unit& unit) const
{
    const GameRules& rules = *GameRules::Instance();
    return rules.TotalSkillPoints(Level()) != unit.stats->CountSkillPoints()
        || rules.TotalPerkPoints(Level()) != unit.stats->CountPerks();
}

bool UnitPercScreen::SelectUnit(int32_t index)
{
    if (index == m_selectedUnit && index >= 0)
        return true;
    if (index == kChooseUnit) {
        index = 0;
        for (size_t i = 0; i < kUnits; ++i) {
            if (m_units[i] && HasPointsToSpend(*m_units[i])) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (index < 0 || index >= static_cast<int32_t>(kUnits) || !m_units[static_cast<size_t>(index)]) {
        LogLine(LogLevelWarning) << "UnitPercScreen: no unit " << index << " to show";
        return false;
    }
    if (m_selectedUnit >= 0 && m_selectedUnit != index)
        PlaySound(kSwitchSound);
    m_selectedUnit = index;
    const IntrusivePtr<GUIComponent>& face = m_faces[static_cast<size_t>(index)];
    if (m_selector && face)
        m_selector->SetPositionVec(face->GetPosition() - Vector3(0, 0, kSelectorDepth));
    if (!m_savedManager)
        m_savedManager = MakeCounted<StatManager>(StatManager::kOwnerUnit);
    // The record the saved copy was taken from, selected again, still holds the server's state in that copy.
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (unit != m_savedUnit)
        m_savedManager->Assign(*unit->stats);
    m_savedUnit = unit;
    m_savedManager->ComputeBonus(m_savedBonus, Level());
    Refresh();
    return true;
}

bool UnitPercScreen::RequestSelectUnit(int32_t index)
{
    if (index == m_selectedUnit)
        return false;
    if (!HasUnsavedChanges()) {
        SelectUnit(index);
        return true;
    }
    pendingUnit = index;
    ShowChangeQuery();
    return true;
}

bool UnitPercScreen::HasUnsavedChanges() const
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!unit || !m_savedManager)
        return false;
    const StatManager& shown = *unit->stats;
    return shown.skills != m_savedManager->skills || shown.GetPerks().size() != m_savedManager->GetPerks().size()
        || !HasAllPerksOf(shown, *m_savedManager);
}

void UnitPercScreen::DiscardChanges()
{
    if (!HasUnsavedChanges())
        return;
    PlaySound(kDiscardSound);
    ShownUnit()->stats->Assign(*m_savedManager);
    Refresh();
}

void UnitPercScreen::Refresh()
{
    m_changes = UnitPercChanges {};
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (unit && m_savedManager) {
        int32_t skillsAdded = 0;
        int32_t perksAdded = 0;
        int32_t implantsAdded = 0;
        int32_t skillsRemoved = 0;
        int32_t perksRemoved = 0;
        int32_t implantsRemoved = 0;
        m_savedManager->CountChanges(
            *unit->stats, skillsAdded, perksAdded, implantsAdded, skillsRemoved, perksRemoved, implantsRemoved);
        m_changes.skillsAdded = static_cast<int16_t>(skillsAdded);
        m_changes.perksAdded = static_cast<int16_t>(perksAdded);
        m_changes.implantsAdded = static_cast<int16_t>(implantsAdded);
        m_changes.skillsRemoved = static_cast<int16_t>(skillsRemoved);
        m_changes.perksRemoved = static_cast<int16_t>(perksRemoved + implantsRemoved);
        m_changes.implantsRemoved = static_cast<int16_t>(implantsRemoved);
    }
    const bool changed = HasUnsavedChanges();
    if (m_okButton)
        m_okButton->SetVisible(changed);
    if (m_closeButton)
        m_closeButton->SetCaption(Text(changed ? kPercCancelKey : kPercCloseKey));
}

void UnitPercScreen::ShowChangeQuery()
{
    const std::string text = Text(kPercQueryKey) + ChangeQueryPart("Screen.Perc.skillscore", m_changes.skillsAdded)
        + ChangeQueryPart("Screen.Perc.perkscore", m_changes.perksAdded)
        + ChangeQueryPart("Screen.Perc.backskillscore", m_changes.skillsRemoved)
        + ChangeQueryPart("Screen.Perc.backperkscore", m_changes.perksRemoved);
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->SetYesCallback(&UnitPercScreen::OnChangeQueryYes);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void UnitPercScreen::OnChangeQueryYes(GUIScreen&)
{
    IntrusivePtr<UnitPercScreen> screen = FindPercScreen();
    if (!screen)
        return;
    if (screen->ShownUnit()) {
        screen->ApplyChanges();
        PlaySound(kSwitchSound);
    }
    if (pendingUnit < 0)
        screen->Close();
    else
        screen->SelectUnit(pendingUnit);
}

void UnitPercScreen::OnFaceClick(const IntrusivePtr<GUIComponent>& face, int32_t, int32_t)
{
    if (face)
        RequestSelectUnit(static_cast<int32_t>(face->GetTag()));
}

void UnitPercScreen::OnNextUnitClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    RequestSelectUnit((m_selectedUnit + 1) % static_cast<int32_t>(kUnits));
}

void UnitPercScreen::OnOkClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    if (!HasUnsavedChanges()) {
        Close();
        return;
    }
    pendingUnit = -1;
    ShowChangeQuery();
}

void UnitPercScreen::OnCloseClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    if (HasUnsavedChanges())
        DiscardChanges();
    else
        Close();
}

void UnitPercScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    ShowDescriptionOnce(kPercDescriptionFlag, kPercDescriptionKey);
}
