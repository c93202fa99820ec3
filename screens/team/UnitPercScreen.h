#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/ExpirienceGauge.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "model/lobby/Player.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StatBonus.h"
#include "rules/StatManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PlayerInfoData;

// What the shown unit gained and lost against its saved copy. After a refresh perksRemoved counts the implants too.
struct UnitPercChanges {
    int16_t skillsAdded { 0 };
    int16_t perksAdded { 0 };
    int16_t implantsAdded { 0 };
    int16_t skillsRemoved { 0 };
    int16_t perksRemoved { 0 };
    int16_t implantsRemoved { 0 };
};

// Where the player spends the skill and perk points of a team's three units, one unit at a time: the own team, or
// for a moderator of the highest level another player's. Changes go into the unit's own stat manager and are
// measured against a copy saved when the unit was selected; they are sent only when the player confirms them.
class UnitPercScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/unitpercscreen.xml";
    static constexpr const char* kSwitchSound = "/sound/switchweapon.ogg";
    static constexpr const char* kDiscardSound = "/sound/exchange_failed.ogg";
    static constexpr const char* kApplySound = "/sound/exchange_complete.ogg";
    static constexpr const char* kSkillButtonLook = "/-gui/component/btn-small-create.xml";
    static constexpr const char* kSkillButtonDisabledLook = "/-gui/component/btn-small-disable.xml";
    static constexpr size_t kUnits = 3;
    // A selected unit that differs from every index: the next selection takes the unit anew.
    static constexpr int32_t kNoUnit = 4;
    static constexpr int32_t kChooseUnit = -1;
    static constexpr int16_t kGaugeMaxLevel = 50;
    static constexpr float kSelectorDepth = 2;
    static inline const Vector3 kGaugePosition { 185, -205, -20 };
    // The player's allowances among the abilities.
    static constexpr int32_t kAbilityBackSkill = 5;
    static constexpr int32_t kAbilityBackPerk = 6;
    static constexpr int32_t kAbilityDropUnitStats = 13;
    // Up to this level a unit's points drop without the allowance.
    static constexpr int16_t kFreeDropLevel = 5;
    // A unit carrying more items cannot drop its points.
    static constexpr int16_t kMaxDropItems = 12;
    // Shown rows, one under the other: stats from the first, skills from the second position.
    static inline const Vector3 kFirstStatRow { 70, 25, -2 };
    static constexpr float kStatRowStep = 20.5f;
    static inline const Vector3 kFirstSkillRow { 20, 27, -2 };
    static constexpr float kSkillRowStep = 29;
    // The perk grid: a cell per perk name, its highest owned rank.
    static constexpr int32_t kPerkColumns = 3;
    static constexpr int32_t kPerkRows = 4;
    static constexpr float kPerkCellSize = 66;
    static inline const Vector3 kPerkGridPosition { -15, 176, -2 };
    static constexpr uint32_t kPerkSelectorColour = 0xFFFFFFFF;

    // The unit to show once the change query is answered yes; -1 closes the screen instead.
    static inline int32_t pendingUnit { -1 };

    // Without player data the own team; with it, that player's units, which no update of the own team replaces.
    explicit UnitPercScreen(int32_t initialUnit = kChooseUnit, const PlayerInfoData* data = nullptr);
    ~UnitPercScreen() override;

    void ProcessInput() override;

    // Takes the own player, units and containers from the session; a foreign team keeps its units.
    void ReloadTeam();
    // -1 chooses the first unit with points to spend or overspent; false for an index or unit that cannot be shown.
    bool SelectUnit(int32_t index);
    // False for the shown unit; asks first while changes are unsaved.
    bool RequestSelectUnit(int32_t index);
    bool HasUnsavedChanges() const;
    void DiscardChanges();
    void ShowChangeQuery();
    // The counters of points, the stat and skill rows with their buttons, the OK button and the close button.
    void Refresh();
    // Sends the shown unit's skills and perks; the allowances are spent once it went. False when nothing was sent.
    bool ApplyChanges();
    // Shows the rows of the bonus's non-zero stats one under the other, coloured against the saved bonus.
    void ShowStatRows(const StatBonus& bonus);
    // A value label under the panel with the row's name to its left; hidden.
    IntrusivePtr<GUIComponent> CreateStatRow(GUIComponent& parent, const std::string& rowName);
    // The markup list of what else would have to go with the perk (0 for none) or one point of the skill (-1 for
    // none); empty when nothing else must go.
    std::string BuildRemovalList(int16_t perkId, int32_t skill) const;
    // Rebuilds the perk grid, keeping its scroll position and selection; the info panel stays as it is.
    void FillPerkGrid(const std::vector<PerkEntry>& perks);
    // The text over a cell's icon: green for a perk taken since the unit was selected, the rank from the second.
    std::string PerkCellText(const PerkEntry& entry) const;
    void OnPerkSelected();
    // The info panel takes the place of the experience gauge.
    void ShowPerkInfo(int16_t id);
    void UpdateDeletePerkButton();
    // Takes the perk when the unit can learn it and a perk point is free; refreshes in any case.
    void AddPerk(int16_t id);

    void OnFaceClick(const IntrusivePtr<GUIComponent>& face, int32_t x, int32_t y);
    void OnNextUnitClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnOkClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnCloseClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    static void OnChangeQueryYes(GUIScreen& popup);
    void OnIncSkillClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnDecSkillClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnResetStatsClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    static void OnDropSkillsConfirmed(GUIScreen& popup);
    void OnAddPerkClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    void OnDeletePerkClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    // The perk picker's choice, for the skills screen on the stack.
    static void OnPerkChosen(int16_t id);

    // The handlers of the server's updates set the index before they select again.
    int32_t GetSelectedUnit() const { return m_selectedUnit; }
    void SetSelectedUnit(int32_t index) { m_selectedUnit = index; }
    bool IsForeignTeam() const { return m_foreignTeam; }
    bool IsModerator() const { return m_moderator; }
    const IntrusivePtr<Player>& GetPlayer() const { return m_player; }
    const IntrusivePtr<Unit>& GetUnit(int32_t index) const { return m_units[static_cast<size_t>(index)]; }
    const IntrusivePtr<GameContainer>& GetContainer(int32_t index) const
    {
        return m_containers[static_cast<size_t>(index)];
    }
    const IntrusivePtr<StatManager>& GetSavedManager() const { return m_savedManager; }
    const StatBonus& GetSavedBonus() const { return m_savedBonus; }
    const UnitPercChanges& GetChanges() const { return m_changes; }
    const IntrusivePtr<GUIComponent>& GetStatRow(int32_t stat) const { return m_statRows[static_cast<size_t>(stat)]; }
    const IntrusivePtr<GUIComponent>& GetSkillRow(int32_t skill) const
    {
        return m_skillRows[static_cast<size_t>(skill)];
    }
    const IntrusivePtr<ExpirienceGauge>& GetGauge() const { return m_gauge; }
    const IntrusivePtr<SceneNode>& GetFaceNode(int32_t index) const { return m_faceNodes[static_cast<size_t>(index)]; }
    const IntrusivePtr<GUIGrid>& GetPerkGrid() const { return m_perkGrid; }
    // The perk of the selected cell; 0 for none.
    int16_t GetSelectedPerk() const;
    int16_t GetFreePerkPoints() const { return m_freePerkPoints; }

private:
    void ShowTitle();
    void BuildGauge();
    void BuildFaces();
    // The shown unit, null while none is selected.
    const IntrusivePtr<Unit>& ShownUnit() const;
    bool HasPointsToSpend(const Unit& unit) const;
    int16_t Level() const;
    void BuildRows();
    void AddSkillButtons(GUIComponent& row, int32_t skill);
    // Fits a skill row's name into the room between its icon and its value: a longer name in the smaller font,
    // wrapped where it needs two lines.
    void FitSkillName(GUIComponent& row);
    // The six counters of the shown unit against its saved copy, perks removed counting the implants too.
    void CountChanges();
    int32_t Allowance(int32_t ability) const;
    void ShowSkillRows(const StatBonus& bonus);
    void ShowSkillButtons(GUIComponent& row, int32_t skill);
    void UpdateResetButton();
    void BuildPerkGrid();
    IntrusivePtr<SceneNode> MakePerkCell(const PerkEntry& entry) const;

    int32_t m_selectedUnit { kChooseUnit };
    IntrusivePtr<StatManager> m_savedManager;
    // The unit record the saved copy belongs to.
    IntrusivePtr<Unit> m_savedUnit;
    StatBonus m_savedBonus {};
    UnitPercChanges m_changes;
    int16_t m_freePerkPoints { 0 };
    int16_t m_freeSkillPoints { 0 };
    IntrusivePtr<GUIComponent> m_selector;
    IntrusivePtr<GUIComponent> m_resetButton;
    IntrusivePtr<GUIComponent> m_okButton;
    IntrusivePtr<GUIComponent> m_closeButton;
    IntrusivePtr<GUIComponent> m_infoPanel;
    std::array<IntrusivePtr<GUIComponent>, kStatCount> m_statRows;
    std::array<IntrusivePtr<GUIComponent>, kSkillCount> m_skillRows;
    IntrusivePtr<GUIGrid> m_perkGrid;
    // Set while the grid is refilled: its changes are not selections.
    bool m_fillingPerkGrid { false };
    IntrusivePtr<GUIComponent> m_addPerkButton;
    IntrusivePtr<GUIComponent> m_deletePerkButton;
    std::array<IntrusivePtr<GUIComponent>, kUnits> m_faces;
    std::array<IntrusivePtr<UnitFaceManager>, kUnits> m_faceManagers;
    std::array<IntrusivePtr<SceneNode>, kUnits> m_faceNodes;
    IntrusivePtr<Player> m_player;
    std::array<IntrusivePtr<Unit>, kUnits> m_units;
    std::array<IntrusivePtr<GameContainer>, kUnits> m_containers;
    bool m_foreignTeam { false };
    bool m_moderator { false };
    IntrusivePtr<ExpirienceGauge> m_gauge;
};
