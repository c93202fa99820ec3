#include "screens/team/UnitPercScreen.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "core/log/LogLine.h"
#include "core/object/Singleton.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "screens/DescriptionHint.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/PercAddScreen.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kPercTitleKey = "Screen.Perc.TitleUnit";
constexpr const char* kPercForeignNickEnd = ":   ";
constexpr const char* kPercQueryKey = "Screen.Perc.ChangeUnitQuery";
constexpr const char* kPercDescriptionKey = "hintpopup.stats";
constexpr const char* kPercCancelKey = "cancel";
constexpr const char* kPercCloseKey = "close";
constexpr size_t kPercDescriptionFlag = 3;
static_assert(std::string_view(UserSettings::DescriptionKeys[kPercDescriptionFlag]) == "screen_description_stats");
constexpr const char* kPercLowerValue = "#{!0xFFFF2200}";
constexpr const char* kPercHigherValue = "#{!0xFF22FF22}";
constexpr const char* kPercDropCommand = "/dropskill ";

// The rows: a value label with its name to the left, skill rows with an icon and a plus and a minus button.
constexpr int32_t kPercLabelType = 2;
constexpr uint32_t kPercRowColour = 0xFFFFFFFF;
constexpr uint32_t kPercRowShadow = 0xFF000000;
constexpr int32_t kPercRowShadowType = 0;
constexpr int32_t kPercRowWidth = 120;
constexpr int32_t kPercRowHeight = 10;
constexpr int32_t kPercRowCentreX = -50;
constexpr const char* kPercRowPlaceholder = "123%";
const Vector3 kPercRowNamePosition { -5, 0, -0.1f };
const Vector3 kPercSkillIconPosition { -143, 0, -0.1f };
// A skill's name keeps this far from its icon; a name too long for the room between them is drawn smaller.
constexpr float kPercSkillNameGap = 6;
constexpr int32_t kPercLongNameFont = 0;
const Vector3 kPercIncPosition { 45, 0, -0.1f };
const Vector3 kPercDecPosition { 75, 0, -0.1f };
constexpr int32_t kPercIncSize = 24;
constexpr int32_t kPercDecSize = 25;
// Stats from this index on are shown as percents.
constexpr int32_t kPercFirstPercentStat = 8;
// Taking these perks away warns about the items a unit carries beyond the usual capacity.
constexpr int16_t kPercCapacityPerks[] = { 501, 4201 };
// A perk cell: the icon, and over its lower right corner the rank from the second on.
const Vector3 kPercCellIconPosition { -1, -1, -1 };
const Vector3 kPercCellRankPosition { 20, 15, -2 };
const Vector2 kPercCellRankCorner { 26, 28 };
constexpr int32_t kPercCellFont = 1;

// The texts of a button that takes a skill point or a perk back.
struct TakeBackKeys {
    const char* refused;
    const char* needBack;
    const char* allowed;
};
constexpr TakeBackKeys kSkillTakeBack { "Screen.Perc.cannotremoveskill", "Screen.Perc.needskillback",
    "Screen.Perc.DelSkill" };
constexpr TakeBackKeys kPerkTakeBack { "Screen.Perc.cannotremoveperk", "Screen.Perc.needperkback",
    "Screen.Perc.DelPerk" };

// Off with the list of what else would go; otherwise on while taking back is allowed.
void ShowTakeBack(GUIComponent& button, const std::string& removal, bool allowed, const TakeBackKeys& keys)
{
    if (!removal.empty()) {
        button.SetEnabled(false);
        button.SetHint(Text(keys.refused) + Text("Screen.Perc.shouldremove") + removal);
        return;
    }
    button.SetEnabled(allowed);
    button.SetHint(allowed ? Text(keys.allowed) : Text(keys.refused) + Text(keys.needBack));
}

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

template<class Value>
const char* ValueColour(Value value, Value saved)
{
    if (value < saved)
        return kPercLowerValue;
    return value > saved ? kPercHigherValue : "";
}

// Empty for 0; integers up to the first percent stat, then signed percents.
std::string StatText(int32_t stat, float value)
{
    if (value == 0)
        return std::string();
    if (stat < kPercFirstPercentStat)
        return std::to_string(RoundStatValue(value));
    const int32_t percent = RoundStatValue(value * 100);
    return (percent >= 0 ? "+" : "") + std::to_string(percent) + "%";
}

void StyleRowLabel(GUIComponent& label, int32_t align)
{
    CaptionStyle& style = label.GetCaptionStyle();
    style.color = kPercRowColour;
    style.shadowType = kPercRowShadowType;
    style.shadowColor = kPercRowShadow;
    style.horizontalAlign = align;
}

void ShowCaption(const IntrusivePtr<GUIComponent>& component, const std::string& text, bool shown)
{
    if (!component)
        return;
    component->SetCaption(text);
    component->SetVisible(shown);
}

bool IsCapacityPerk(int16_t id)
{
    return std::find(std::begin(kPercCapacityPerks), std::end(kPercCapacityPerks), id) != std::end(kPercCapacityPerks);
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
    auto bind = [this](void (UnitPercScreen::*method)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)) {
        return [this, method](const IntrusivePtr<GUIComponent>& c, int32_t x, int32_t y) { (this->*method)(c, x, y); };
    };
    m_selector = GetComponent("unitselector");
    m_resetButton = GetComponent("resetstats");
    if (m_resetButton) {
        m_resetButton->SetForceHint(true);
        m_resetButton->SetHandler(GUIComponent::kClick, bind(&UnitPercScreen::OnResetStatsClick));
    }
    BuildRows();
    BuildPerkGrid();
    m_okButton = GetComponent("okbutton");
    m_closeButton = GetComponent("closebutton");
    SetHandler("closebutton", GUIComponent::kClick, bind(&UnitPercScreen::OnCloseClick));
    SetHandler("okbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnOkClick));
    SetHandler("nextunitbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnNextUnitClick));
    m_infoPanel = GetComponent("percinfopanel");
    m_addPerkButton = GetComponent("addperkbutton");
    m_deletePerkButton = GetComponent("delperkbutton");
    SetHandler("addperkbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnAddPerkClick));
    SetHandler("delperkbutton", GUIComponent::kClick, bind(&UnitPercScreen::OnDeletePerkClick));
    if (m_deletePerkButton)
        m_deletePerkButton->SetForceHint(true);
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
    UpdateResetButton();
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

void UnitPercScreen::CountChanges()
{
    m_changes = UnitPercChanges {};
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!unit || !m_savedManager)
        return;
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

int32_t UnitPercScreen::Allowance(int32_t ability) const
{
    return m_player ? m_player->abilities->GetValue(ability) : 0;
}

void UnitPercScreen::Refresh()
{
    CountChanges();
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (unit && m_savedManager) {
        const GameRules& rules = *GameRules::Instance();
        const int16_t level = Level();
        const int32_t backSkill = Allowance(kAbilityBackSkill);
        const int32_t backPerk = Allowance(kAbilityBackPerk);
        const int32_t skillsTaken = m_moderator ? 0 : m_changes.skillsRemoved;
        const int32_t perksTaken = m_moderator ? 0 : m_changes.perksRemoved;
        ShowCaption(GetComponent("freeskillbackvalue"), std::to_string(backSkill - skillsTaken), backSkill > 0);
        ShowCaption(GetComponent("freeperkbackvalue"), std::to_string(backPerk - perksTaken), backPerk > 0);
        m_freeSkillPoints = static_cast<int16_t>(rules.TotalSkillPoints(level) - m_savedManager->CountSkillPoints()
            + m_changes.skillsRemoved - m_changes.skillsAdded);
        m_freePerkPoints = static_cast<int16_t>(rules.TotalPerkPoints(level) - m_savedManager->CountPerks()
            + m_changes.perksRemoved - m_changes.perksAdded);
        ShowCaption(GetComponent("freeskillvalue"), std::to_string(m_freeSkillPoints), true);
        ShowCaption(GetComponent("freefeaturevalue"), std::to_string(m_freePerkPoints), true);
        StatBonus bonus;
        unit->stats->ComputeBonus(bonus, level);
        ShowStatRows(bonus);
        ShowSkillRows(bonus);
        std::vector<PerkEntry> perks;
        unit->stats->GetSortedPerks(perks);
        FillPerkGrid(perks);
        if (m_addPerkButton)
            m_addPerkButton->SetVisible(m_freePerkPoints > 0 || m_moderator);
    }
    const bool changed = HasUnsavedChanges();
    if (m_okButton)
        m_okButton->SetVisible(changed);
    if (m_closeButton)
        m_closeButton->SetCaption(Text(changed ? kPercCancelKey : kPercCloseKey));
    UpdateDeletePerkButton();
}

void UnitPercScreen::BuildRows()
{
    if (IntrusivePtr<GUIComponent> panel = GetComponent("statpanel")) {
        for (int32_t i = 0; i < kStatCount; ++i)
            m_statRows[static_cast<size_t>(i)] = CreateStatRow(*panel, StatNames[static_cast<size_t>(i)]);
    }
    if (IntrusivePtr<GUIComponent> panel = GetComponent("skillpanel")) {
        for (int32_t i = 0; i < kSkillCount; ++i) {
            IntrusivePtr<GUIComponent> row
                = CreateStatRow(*panel, std::string("skill_") + SkillNames[static_cast<size_t>(i)]);
            AddSkillButtons(*row, i);
            FitSkillName(*row);
            m_skillRows[static_cast<size_t>(i)] = row;
        }
    }
}

IntrusivePtr<GUIComponent> UnitPercScreen::CreateStatRow(GUIComponent& parent, const std::string& rowName)
{
    IntrusivePtr<GUIComponent> row = GUIComponent::ConstructChild(parent, nullptr, kPercLabelType);
    row->name = rowName;
    StyleRowLabel(*row, SceneNode::kAlignLeft);
    row->SetWidth(kPercRowWidth);
    row->SetHeight(kPercRowHeight);
    row->SetCenter(kPercRowCentreX, 0);
    row->SetHotkey(0);
    row->SetCaption(kPercRowPlaceholder);
    IntrusivePtr<GUIComponent> label = GUIComponent::ConstructChild(*row, nullptr, kPercLabelType);
    StyleRowLabel(*label, SceneNode::kAlignRight);
    label->SetPositionVec(kPercRowNamePosition);
    label->SetCaption(Text("Stat." + rowName) + ":");
    row->SetVisible(false);
    return row;
}

void UnitPercScreen::FitSkillName(GUIComponent& row)
{
    const GUIComponent::List& children = row.GetChildren();
    if (children.size() < 2)
        return;
    GUIComponent& name = *children[0];
    GUIComponent& icon = *children[1];
    const LanguageResources& language = *LanguageResources::Instance();
    const IntrusivePtr<Font> iconFont = language.GetFont(icon.GetCaptionStyle().font);
    CaptionStyle& style = name.GetCaptionStyle();
    const IntrusivePtr<Font> nameFont = language.GetFont(style.font);
    if (!iconFont || !nameFont)
        return;
    const float iconRight = icon.GetPosition().x + MeasureText(iconFont, icon.GetCaption()).x / 2;
    const float room = kPercRowNamePosition.x - iconRight - kPercSkillNameGap;
    if (MeasureText(nameFont, name.GetCaption()).x <= room)
        return;
    // A longer name takes the smaller font, on a second line where one is not enough.
    style.font = kPercLongNameFont;
    style.width = room;
    style.height = kSkillRowStep - 1;
    style.wordWrap = true;
    name.SetCaption(name.GetCaption());
}

void UnitPercScreen::AddSkillButtons(GUIComponent& row, int32_t skill)
{
    const std::string skillName = SkillNames[static_cast<size_t>(skill)];
    IntrusivePtr<GUIComponent> icon = GUIComponent::ConstructChild(row, nullptr, kPercLabelType);
    icon->SetPositionVec(kPercSkillIconPosition);
    icon->SetCaption("#{s_" + skillName + "}");
    NodeTemplateCache& templates = *NodeTemplateCache::Instance();
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        int32_t size;
        const Vector3& position;
        void (UnitPercScreen::*handler)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t);
    } buttons[] = {
        { "incbtn", "#{btn_inc}", "Screen.Perc.AddSkill", kPercIncSize, kPercIncPosition,
            &UnitPercScreen::OnIncSkillClick },
        { "decbtn", "#{btn_dec}", "Screen.Perc.DelSkill", kPercDecSize, kPercDecPosition,
            &UnitPercScreen::OnDecSkillClick },
    };
    for (const auto& spec : buttons) {
        IntrusivePtr<GUIComponent> button
            = GUIComponent::ConstructChild(row, templates.CreateNode(kSkillButtonLook), GUIComponent::kTypeButton);
        button->name = spec.name;
        button->BindEvent(
            GUIComponent::kOnEnable, MakeCounted<EventData>(nullptr, nullptr, templates.CreateNode(kSkillButtonLook)));
        button->BindEvent(GUIComponent::kOnDisable,
            MakeCounted<EventData>(nullptr, nullptr, templates.CreateNode(kSkillButtonDisabledLook)));
        button->SetHint(Text(spec.hint));
        button->SetCaption(spec.caption);
        button->SetWidth(spec.size);
        button->SetHeight(spec.size);
        button->SetPositionVec(spec.position);
        button->SetTag(skill);
        button->SetForceHint(true);
        const auto handler = [this, method = spec.handler](const IntrusivePtr<GUIComponent>& c, int32_t x, int32_t y) {
            (this->*method)(c, x, y);
        };
        button->SetHandler(GUIComponent::kClick, handler);
        button->SetHandler(GUIComponent::kHoldRepeat, handler);
    }
}

void UnitPercScreen::ShowStatRows(const StatBonus& bonus)
{
    int32_t shown = 0;
    for (int32_t i = 0; i < kStatCount; ++i) {
        const IntrusivePtr<GUIComponent>& row = m_statRows[static_cast<size_t>(i)];
        if (!row)
            continue;
        const float value = bonus.stats[static_cast<size_t>(i)];
        const std::string text = StatText(i, value);
        row->SetVisible(!text.empty());
        row->SetPositionVec(kFirstStatRow + Vector3(0, kStatRowStep * static_cast<float>(shown), 0));
        if (text.empty())
            continue;
        row->SetCaption(ValueColour(value, m_savedBonus.stats[static_cast<size_t>(i)]) + text);
        ++shown;
    }
}

void UnitPercScreen::ShowSkillRows(const StatBonus& bonus)
{
    const GameRules& rules = *GameRules::Instance();
    float y = 0;
    for (int32_t i = 0; i < kSkillCount; ++i) {
        const IntrusivePtr<GUIComponent>& row = m_skillRows[static_cast<size_t>(i)];
        if (!row)
            continue;
        const int16_t value = bonus.skills[static_cast<size_t>(i)];
        row->SetCaption(ValueColour(value, m_savedBonus.skills[static_cast<size_t>(i)]) + std::to_string(value));
        row->SetHint(m_moderator ? rules.BuildSkillText(i, &bonus, false) : rules.BuildSkillText(i, nullptr, true));
        ShowSkillButtons(*row, i);
        row->SetVisible(value >= 0);
        if (value < 0)
            continue;
        row->SetPositionVec(kFirstSkillRow + Vector3(0, y, 0));
        y += kSkillRowStep;
    }
}

void UnitPercScreen::ShowSkillButtons(GUIComponent& row, int32_t skill)
{
    const GameRules& rules = *GameRules::Instance();
    const size_t k = static_cast<size_t>(skill);
    const int16_t points = ShownUnit()->stats->skills[k];
    if (IntrusivePtr<GUIComponent> plus = row.FindChild("incbtn", false)) {
        plus->SetVisible(m_freeSkillPoints > 0);
        const bool belowCap = points < rules.GetSkillPercent(skill, Level());
        plus->SetEnabled(belowCap);
        if (!belowCap)
            plus->SetHint(Text("Stat.skilldisablehint"));
        else
            plus->SetHint(m_moderator ? rules.BuildSkillText(skill, nullptr, false) : std::string());
    }
    IntrusivePtr<GUIComponent> minus = row.FindChild("decbtn", false);
    if (!minus)
        return;
    const int32_t backSkill = Allowance(kAbilityBackSkill);
    const bool added = points > m_savedManager->skills[k];
    const bool shown = added || (points > 0 && (backSkill > 0 || m_moderator));
    minus->SetVisible(shown);
    if (!shown)
        return;
    ShowTakeBack(*minus, BuildRemovalList(0, skill), added || m_changes.skillsRemoved < backSkill || m_moderator,
        kSkillTakeBack);
}

std::string UnitPercScreen::BuildRemovalList(int16_t perkId, int32_t skill) const
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!unit)
        return std::string();
    StatManager lost(StatManager::kOwnerUnit);
    unit->stats->ValidatePerks(perkId, skill, lost);
    std::string text;
    for (int32_t k = 0; k < kSkillCount; ++k) {
        const int16_t points = lost.skills[static_cast<size_t>(k)];
        if (points <= 0)
            continue;
        const std::string name = SkillNames[static_cast<size_t>(k)];
        text += "\n  #{s_" + name + "} " + Text("Stat.skill_" + name) + " x " + std::to_string(points);
    }
    std::vector<PerkEntry> perks;
    lost.GetSortedPerks(perks);
    for (const PerkEntry& entry : perks) {
        IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, entry.id);
        text += "\n   " + Text("Stat.feature") + " " + (perk ? perk->GetTitle() : entry.name);
        if (entry.grade > 1)
            text += " x " + std::to_string(entry.grade);
    }
    const IntrusivePtr<GameContainer>& container = m_containers[static_cast<size_t>(m_selectedUnit)];
    if (container && container->GetCount() > kMaxDropItems && IsCapacityPerk(perkId))
        text += Text("Screen.Perc.extraitems");
    return text;
}

void UnitPercScreen::BuildPerkGrid()
{
    IntrusivePtr<GUIComponent> place = GetComponent("featurelisttitle");
    if (!place)
        return;
    m_perkGrid = MakeCounted<GUIGrid>(*place, kPerkColumns, kPerkRows, kPerkCellSize, kPerkCellSize);
    m_perkGrid->SetScreen(this);
    m_perkGrid->SetBackgroundColor(0);
    m_perkGrid->SetCellColors(0, 0);
    m_perkGrid->SetSelectorColor(kPerkSelectorColour, 0);
    m_perkGrid->SetSelectable(true);
    if (IntrusivePtr<GUIComponent> root = m_perkGrid->GetRoot())
        root->SetPositionVec(kPerkGridPosition);
    m_perkGrid->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIGrid>&, int32_t) {
        if (!m_fillingPerkGrid)
            OnPerkSelected();
    });
}

IntrusivePtr<SceneNode> UnitPercScreen::MakePerkCell(const PerkEntry& entry) const
{
    auto cell = MakeCounted<SceneNode>();
    IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, entry.id);
    if (IntrusivePtr<SceneNode> picture = perk ? CreatePerkIconNode(*perk) : nullptr) {
        picture->SetPositionVec(kPercCellIconPosition, true);
        cell->Attach(picture);
    }
    auto rank = MakeCounted<SceneNode>();
    if (BuildTextBlock(PerkCellText(entry), rank, kPercCellFont, kPercRowColour, kPercRowShadowType, kPercRowShadow)) {
        rank->SetPositionVec(kPercCellRankPosition, true);
        rank->AlignAt(kPercCellRankCorner, SceneNode::kAlignRight, SceneNode::kAlignBottom, false);
        cell->Attach(rank);
    }
    return cell;
}

std::string UnitPercScreen::PerkCellText(const PerkEntry& entry) const
{
    std::string text = m_savedManager && m_savedManager->HasPerk(entry.id) ? "" : kPercHigherValue;
    if (entry.grade >= 2)
        text += std::to_string(entry.grade);
    return text;
}

void UnitPercScreen::FillPerkGrid(const std::vector<PerkEntry>& perks)
{
    if (!m_perkGrid || !m_savedManager)
        return;
    m_fillingPerkGrid = true;
    const int32_t scroll = m_perkGrid->GetScrollPos();
    const int32_t selected = m_perkGrid->GetSelected();
    m_perkGrid->Clear();
    m_perkGrid->BeginUpdate();
    for (const PerkEntry& entry : perks) {
        const std::string hint = m_savedManager->BuildPerkText(entry.id, Level(), true, true);
        m_perkGrid->AddItem(MakeCounted<GUIGridItem>(MakePerkCell(entry), hint, entry.id, 0));
    }
    m_perkGrid->SetScrollPos(scroll);
    m_perkGrid->Select(selected);
    m_perkGrid->EndUpdate();
    m_fillingPerkGrid = false;
}

int16_t UnitPercScreen::GetSelectedPerk() const
{
    IntrusivePtr<GUIGridItem> item = m_perkGrid ? m_perkGrid->GetItem(m_perkGrid->GetSelected()) : nullptr;
    return item ? static_cast<int16_t>(item->valueLow) : int16_t { 0 };
}

void UnitPercScreen::OnPerkSelected()
{
    if (m_infoPanel)
        m_infoPanel->SetVisible(false);
    if (m_gauge)
        m_gauge->SetVisible(true);
    if (const int16_t id = GetSelectedPerk(); id != 0)
        ShowPerkInfo(id);
    UpdateDeletePerkButton();
}

void UnitPercScreen::ShowPerkInfo(int16_t id)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!m_infoPanel || !unit)
        return;
    m_infoPanel->SetVisible(true);
    if (m_gauge)
        m_gauge->SetVisible(false);
    IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerUnit, id);
    if (!perk)
        return;
    SetCaptionOf(m_infoPanel->FindChild("icon", true), perk->GetIconMarkup(false));
    m_infoPanel->SetCaption(perk->GetTitle());
    SetCaptionOf(m_infoPanel->FindChild("description", true), unit->stats->BuildPerkText(id, Level(), true, false));
}

void UnitPercScreen::UpdateDeletePerkButton()
{
    if (!m_deletePerkButton)
        return;
    m_deletePerkButton->SetVisible(false);
    const int16_t id = GetSelectedPerk();
    if (id == 0 || !m_savedManager)
        return;
    const int32_t backPerk = Allowance(kAbilityBackPerk);
    const bool taken = !m_savedManager->HasPerk(id);
    if (backPerk <= 0 && !taken && !m_moderator)
        return;
    m_deletePerkButton->SetVisible(true);
    ShowTakeBack(*m_deletePerkButton, BuildRemovalList(id, -1),
        taken || m_changes.perksRemoved < backPerk || m_moderator, kPerkTakeBack);
}

void UnitPercScreen::OnDeletePerkClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    const int16_t id = GetSelectedPerk();
    if (!unit || id == 0)
        return;
    StatManager lost(StatManager::kOwnerUnit);
    if (unit->stats->ValidatePerks(id, -1, lost))
        return;
    unit->stats->RemovePerk(id);
    Refresh();
}

void UnitPercScreen::OnAddPerkClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!unit)
        return;
    const int16_t level = Level();
    const auto free
        = static_cast<int16_t>(GameRules::Instance()->TotalPerkPoints(level) - unit->stats->CountPerks());
    auto picker = MakeCounted<PercAddScreen>(unit->stats, static_cast<uint16_t>(level), free);
    picker->SetCallback(&UnitPercScreen::OnPerkChosen);
    ScreenManager::Instance()->Push(picker, 0, true);
}

void UnitPercScreen::OnPerkChosen(int16_t id)
{
    if (IntrusivePtr<UnitPercScreen> screen = FindPercScreen())
        screen->AddPerk(id);
}

void UnitPercScreen::AddPerk(int16_t id)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (unit && unit->stats->CanLearnPerk(id, Level(), false) && m_freePerkPoints > 0)
        unit->stats->AddPerk(id);
    Refresh();
}

void UnitPercScreen::OnIncSkillClick(const IntrusivePtr<GUIComponent>& button, int32_t, int32_t)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    const int32_t skill = button ? static_cast<int32_t>(button->GetTag()) : -1;
    if (!unit || !IsSkill(skill))
        return;
    if (m_freeSkillPoints > 0)
        ++unit->stats->skills[static_cast<size_t>(skill)];
    Refresh();
}

void UnitPercScreen::OnDecSkillClick(const IntrusivePtr<GUIComponent>& button, int32_t, int32_t)
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    const int32_t skill = button ? static_cast<int32_t>(button->GetTag()) : -1;
    if (!unit || !IsSkill(skill) || !BuildRemovalList(0, skill).empty())
        return;
    int16_t& points = unit->stats->skills[static_cast<size_t>(skill)];
    const bool added = points > m_savedManager->skills[static_cast<size_t>(skill)];
    // Never below 0: a negative value would mark a skill the unit does not have.
    if (points > 0 && (added || m_changes.skillsRemoved < Allowance(kAbilityBackSkill) || m_moderator))
        --points;
    Refresh();
}

bool UnitPercScreen::ApplyChanges()
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!unit || !HasUnsavedChanges() || (m_foreignTeam && !m_moderator))
        return false;
    CountChanges();
    const bool allowed = m_moderator
        || (Allowance(kAbilityBackPerk) >= m_changes.perksRemoved
            && Allowance(kAbilityBackSkill) >= m_changes.skillsRemoved);
    if (!unit->stats->AllPerksValid(Level()) || !allowed) {
        DiscardChanges();
        return false;
    }
    const int64_t playerId = m_foreignTeam && m_player ? m_player->id : 0;
    if (!SendUnitUpdate(static_cast<int8_t>(m_selectedUnit), playerId, *unit->stats))
        return false;
    // Spent only once the server has the change: a failed send leaves them as they were.
    if (m_player) {
        m_player->AddAbility(kAbilityBackPerk, static_cast<int16_t>(-m_changes.perksRemoved));
        m_player->AddAbility(kAbilityBackSkill, static_cast<int16_t>(-m_changes.skillsRemoved));
    }
    PlaySound(kApplySound);
    return true;
}

void UnitPercScreen::UpdateResetButton()
{
    const IntrusivePtr<Unit>& unit = ShownUnit();
    if (!m_resetButton || !unit)
        return;
    const StatManager& stats = *unit->stats;
    m_resetButton->SetVisible(
        (m_moderator || !m_foreignTeam) && (stats.CountPerks() != 0 || stats.CountSkillPoints() != 0));
    const int32_t drops = Allowance(kAbilityDropUnitStats);
    const bool lowLevel = Level() <= kFreeDropLevel;
    const IntrusivePtr<GameContainer>& container = m_containers[static_cast<size_t>(m_selectedUnit)];
    const bool light = !container || container->GetCount() <= kMaxDropItems;
    m_resetButton->SetEnabled((m_moderator || drops != 0 || lowLevel) && light);
    if (lowLevel)
        m_resetButton->SetHint(Text("Screen.Perc.dropskills_hint2"));
    else if (drops != 0 || m_moderator)
        m_resetButton->SetHint(FormatText(Text("Screen.Perc.dropskills_hint"), { drops }));
    else
        m_resetButton->SetHint(Text("Screen.Perc.dropskills_disable_hint"));
}

void UnitPercScreen::OnResetStatsClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Screen.Perc.dropskills_query"), 0, 0);
    popup->SetYesCallback(&UnitPercScreen::OnDropSkillsConfirmed);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void UnitPercScreen::OnDropSkillsConfirmed(GUIScreen&)
{
    IntrusivePtr<UnitPercScreen> screen = FindPercScreen();
    if (!screen || !screen->m_player || !screen->ShownUnit())
        return;
    const std::string& nick = screen->m_player->GetNick();
    // The nick becomes part of a command: anything but the nick characters could change what it says.
    if (!ContainsOnlyChars(nick, kNickCharacters))
        LogLine(LogLevelWarning) << "UnitPercScreen: points not dropped: the nick has other than nick characters";
    else
        SendChatText("", kPercDropCommand + nick + " " + std::to_string(screen->m_selectedUnit + 1), true);
    if (screen->m_foreignTeam)
        screen->Close();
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
