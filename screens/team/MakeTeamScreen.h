#pragma once

#include "gui/Action.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"
#include "model/world/StartingTeam.h"
#include "model/world/UnitFaceManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The screen on which a player without a team builds one: three units made in turn, each with a name and a look
// picked from six rows of choices; the third confirmed unit sends the team (101).
class MakeTeamScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/maketeamscreen.xml";
    static constexpr const char* kArrowLookPath = "/-gui/component/btn-small-create.xml";
    static constexpr const char* kArrowHoverPath = "/-gui/component/btn-small-mousein.xml";
    static constexpr size_t kRows = 6;
    static constexpr int32_t kHairRow = 0;
    static constexpr int32_t kHairColorRow = 1;
    static constexpr size_t kHairStyles = 3;
    static constexpr int32_t kHairColors = 3;
    static constexpr float kRowStep = 35.0f;
    static constexpr int32_t kGenderMale = 1;
    static constexpr int32_t kGenderFemale = 2;
    // Ten names per gender, male first.
    static constexpr size_t kNamesPerGender = 10;
    static constexpr const char* kBuiltInNames[2 * kNamesPerGender] = {
        "Brann", "Kestor", "Vallek", "Dorin", "Rusk", "Tavish", "Orlan", "Mikkel", "Haldor", "Jorvik",
        "Sela", "Mirra", "Kaelin", "Ysolde", "Tamsin", "Oriel", "Neva", "Liska", "Varda", "Elowen",
    };

    explicit MakeTeamScreen(bool male);
    ~MakeTeamScreen() override;

    // The name rules: only name characters, and in upper case no name of the units up to the current one.
    bool IsNameValid(const std::string& name) const;
    // The OK button: the unit's name checked and stored; the third unit sends the team.
    void ConfirmUnit();
    // One step of a row's choice, wrapping; the tag is ±(row + 1).
    void StepChoice(int64_t tag);
    void RandomizeFace();
    void SetRandomName();

    const StartingTeam& GetTeam() const { return m_team; }
    int32_t GetCurrentUnit() const { return m_unit; }
    int32_t GetGender() const { return m_gender; }
    const std::vector<uint16_t>& GetOptions(size_t row) const { return m_options[row]; }
    int32_t GetChoice(size_t row) const { return m_choices[row]; }
    // Null for a row that is not shown.
    IntrusivePtr<GUIComponent> GetRow(size_t row) const { return m_rows[row]; }
    IntrusivePtr<GUIEditBox> GetNameBox() const { return m_nameBox; }
    IntrusivePtr<UnitFaceManager> GetFaceManager() const { return m_faces; }

private:
    void FillOptions();
    void BuildRows();
    void BuildRow(size_t row, int32_t shown, GUIComponent& root);
    IntrusivePtr<GUIComponent> BuildArrow(GUIComponent& row, float x, const char* caption, int64_t tag);
    void BindButtons();
    void BeginUnit();
    void ApplyChoices();
    void RebuildPreview();
    void ShowError(const char* key);

    StartingTeam m_team;
    int32_t m_unit { 0 };
    int32_t m_gender { kGenderFemale };
    IntrusivePtr<GUIEditBox> m_nameBox;
    IntrusivePtr<GUIComponent> m_arrow;
    IntrusivePtr<GUIComponent> m_okButton;
    std::array<std::vector<uint16_t>, kRows> m_options;
    std::array<int32_t, kRows> m_choices {};
    std::array<IntrusivePtr<GUIComponent>, kRows> m_rows;
    std::array<IntrusivePtr<SceneNode>, StartingTeam::kUnits> m_previews;
    IntrusivePtr<SceneNode> m_arrowLook;
    IntrusivePtr<SceneNode> m_arrowHover;
    IntrusivePtr<UnitFaceManager> m_faces;
};

// Pushes a team creation screen for the account's gender and lets the held server messages through again.
class SwitchToMakeTeamAction : public Action {
public:
    void Execute() override;
};

// Holds the server's messages and fades to the team creation screen.
void SwitchToMakeTeamScreen();
