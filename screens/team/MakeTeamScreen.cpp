/*
 * Builds a starting team unit by unit and sends it once the last one is confirmed. The constructor
 * loads the layout, collects the face options for the gender, makes a row with two arrows for each
 * choice that has options, and starts the first unit. The indices in m_choices drive the look: an
 * arrow or a random draw changes them, ApplyChoices turns them into face elements of the current
 * unit, and RebuildPreview redraws its figure. ConfirmUnit stores the name, moves m_unit on and
 * starts over through BeginUnit. SwitchToMakeTeamScreen holds incoming messages until the screen
 * has been pushed.
 */
#include "screens/team/MakeTeamScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "core/util/TextCase.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "gui/TransitionScreen.h"
#include "model/lobby/ChatWordFilter.h"
#include "rules/UnitFaceRepository.h"
#include "screens/lobby/MainMenuScreen.h"

#include <cstdlib>
#include <memory>

namespace {

// Bit 0 of the account flag byte: the account's units are male.
constexpr int8_t kMakeTeamMaleAccountFlag = 0x01;
constexpr int32_t kMakeTeamLabelType = 2;
constexpr uint32_t kMakeTeamRowColor = 0xFFFFFF00;
constexpr uint32_t kMakeTeamRowNameColor = 0xFFFFFFFF;
constexpr uint32_t kMakeTeamShadowColor = 0xFF000000;
constexpr float kMakeTeamRowX = 20.0f;
constexpr float kMakeTeamArrowX = 110.0f;
constexpr float kMakeTeamRowNameX = -150.0f;
constexpr int32_t kMakeTeamArrowWidth = 50;
constexpr int32_t kMakeTeamArrowHeight = 25;
// The marker sits right of and above the name of the unit being made.
constexpr float kMakeTeamMarkerX = 90.0f;
constexpr float kMakeTeamMarkerY = -40.0f;
constexpr float kMakeTeamMarkerZ = 1.0f;
// The face categories of rows 2 to 5; rows 0 and 1 are the hair and its colour.
constexpr int32_t kMakeTeamHairCategory = 6;
// Indexed by row - 2 in FillOptions, so raising kRows needs a further entry here.
constexpr std::array<int32_t, 4> kMakeTeamRowCategories { 0, 7, 10, 9 };

// A random index below size. An empty list gives 0, which avoids a modulo by zero; ApplyChoices
// skips such a row before the 0 could be used as an index.
int32_t MakeTeamDraw(size_t size)
{
    return size == 0 ? 0 : static_cast<int32_t>(static_cast<size_t>(std::rand()) % size);
}

}

MakeTeamScreen::MakeTeamScreen(bool male)
    : m_gender(male ? kGenderMale : kGenderFemale)
{
    name = ScreenNames[kMakeTeamScreen];
    GameClient::Instance()->playRequested = false;
    // A layout that does not load ends the setup here, with no rows, no handlers and no first
    // unit.
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kMakeTeamScreen];
    m_nameBox = GetObject<GUIEditBox>("editunitname");
    if (m_nameBox)
        m_nameBox->SetCharset(kNickCharacters);
    // The layout counts units from 1, the arrays from 0. A missing face component leaves its
    // preview null, and RebuildPreview then does nothing for that unit.
    for (size_t unit = 0; unit < StartingTeam::kUnits; ++unit) {
        if (IntrusivePtr<GUIComponent> face = GetComponent("unitface" + std::to_string(unit + 1)))
            m_previews[unit] = face->GetNode();
    }
    // The looks and the options must be ready before BuildRows: BuildArrow uses the looks, and a
    // row without options is not built.
    m_arrowLook = NodeTemplateCache::Instance()->Spawn(kArrowLookPath, 0);
    m_arrowHover = NodeTemplateCache::Instance()->Spawn(kArrowHoverPath, 0);
    FillOptions();
    BuildRows();
    // The marker at the current unit also carries the gender icon. The gender is the same for the
    // whole team, so the icon is set once here.
    m_arrow = GetComponent("arrow");
    if (m_arrow) {
        if (IntrusivePtr<GUIComponent> icon = m_arrow->FindChild("icon-male", true))
            icon->SetVisible(m_gender == kGenderMale);
        if (IntrusivePtr<GUIComponent> icon = m_arrow->FindChild("icon-female", true))
            icon->SetVisible(m_gender == kGenderFemale);
    }
    m_okButton = GetComponent("okbutton");
    BindButtons();
    // Comes last because it writes captions into the rows and moves the marker.
    BeginUnit();
}

MakeTeamScreen::~MakeTeamScreen() = default;

void MakeTeamScreen::FillOptions()
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    // A hair id includes its colour: the id ending in 1 stands for the style, and ApplyChoices
    // adds the colour to it. From the ids 11, 12, 13 and 21 the row would get 11 and 21, and it
    // stops at kHairStyles entries.
    for (uint16_t id : repository->FindAllMatching(kMakeTeamHairCategory, m_gender)) {
        if (id % 10 == 1 && m_options[kHairRow].size() < kHairStyles)
            m_options[kHairRow].push_back(id);
    }
    // The colours are the offsets 0 to 2, so option and index are the same number; ApplyChoices
    // relies on this when it adds the index to the hair id.
    for (int32_t color = 0; color < kHairColors; ++color)
        m_options[kHairColorRow].push_back(static_cast<uint16_t>(color));
    for (size_t row = 2; row < kRows; ++row)
        m_options[row] = repository->FindAllMatching(kMakeTeamRowCategories[row - 2], m_gender);
}

void MakeTeamScreen::BuildRows()
{
    IntrusivePtr<GUIComponent> root = GetComponent("switchroot");
    if (!root)
        return;
    // Counts only the rows that are built, so an empty one leaves no gap: if only row 3 is empty,
    // row 4 is placed at 3 * 35 = 105.
    int32_t shown = 0;
    for (size_t row = 0; row < kRows; ++row) {
        if (m_options[row].empty())
            continue;
        BuildRow(row, shown++, *root);
    }
}

void MakeTeamScreen::BuildRow(size_t row, int32_t shown, GUIComponent& root)
{
    IntrusivePtr<GUIComponent> line = GUIComponent::ConstructChild(root, nullptr, kMakeTeamLabelType);
    line->SetCursor(0);
    line->SetPosition(kMakeTeamRowX, kRowStep * static_cast<float>(shown), -0.5f);
    line->SetCaptionColor(kMakeTeamRowColor, false);
    line->SetCaptionShadow(0, kMakeTeamShadowColor, false);
    m_rows[row] = line;

    // One is added because a 0 for the first row could not carry a direction in its sign. Row 2
    // gets -3 on the left arrow and 3 on the right.
    const auto tag = static_cast<int64_t>(row + 1);
    BuildArrow(*line, -kMakeTeamArrowX, "#{btn_arrow_l}", -tag);
    BuildArrow(*line, kMakeTeamArrowX, "#{btn_arrow_r}", tag);

    IntrusivePtr<GUIComponent> title = GUIComponent::ConstructChild(*line, nullptr, kMakeTeamLabelType);
    title->SetCursor(0);
    title->SetPosition(kMakeTeamRowNameX, 0, -1);
    CaptionStyle& style = title->GetCaptionStyle();
    style.font = 1;
    // Right-aligned at -150, so a longer title grows to the left, away from the arrow at -110.
    style.horizontalAlign = SceneNode::kAlignRight;
    title->SetCaptionColor(kMakeTeamRowNameColor, false);
    title->SetCaptionShadow(0, kMakeTeamShadowColor, false);
    title->SetCaption(Text("Screen.MakeTeam.switcher" + std::to_string(row)));
}

IntrusivePtr<GUIComponent> MakeTeamScreen::BuildArrow(GUIComponent& row, float x, const char* caption, int64_t tag)
{
    IntrusivePtr<GUIComponent> arrow = GUIComponent::ConstructChild(row, m_arrowLook, GUIComponent::kTypeButton);
    arrow->SetPosition(x, 0, -0.5f);
    // All arrows share the two looks spawned in the constructor; these events switch between them
    // as the mouse enters and leaves.
    arrow->BindEvent(GUIComponent::kMouseIn, MakeCounted<EventData>(nullptr, nullptr, m_arrowHover));
    arrow->BindEvent(GUIComponent::kMouseOut, MakeCounted<EventData>(nullptr, nullptr, m_arrowLook));
    arrow->SetCaption(caption);
    arrow->SetTag(tag);
    arrow->SetWidth(kMakeTeamArrowWidth);
    arrow->SetHeight(kMakeTeamArrowHeight);
    arrow->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
        if (clicked)
            StepChoice(clicked->GetTag());
    });
    return arrow;
}

void MakeTeamScreen::BindButtons()
{
    SetHandler("okbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { ConfirmUnit(); });
    SetHandler("exitbutton", GUIComponent::kClick,
        [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { SwitchToMainMenuScreen(); });
    SetHandler("randomnamebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { SetRandomName(); });
    SetHandler("randomfacebutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { RandomizeFace(); });
}

// Starts the unit at m_unit, so ConfirmUnit must raise m_unit before the call. The choices, name
// box and marker of the previous unit are reset, and the new unit gets a random face and name that
// the player can still change.
void MakeTeamScreen::BeginUnit()
{
    m_choices.fill(0);
    if (m_nameBox)
        m_nameBox->SetText("");
    IntrusivePtr<GUIComponent> unit = GetComponent("unit" + std::to_string(m_unit + 1));
    if (m_arrow && unit) {
        const Vector3 at = unit->GetPosition();
        m_arrow->SetPosition(at.x + kMakeTeamMarkerX, at.y + kMakeTeamMarkerY, at.z + kMakeTeamMarkerZ);
    }
    m_team.FixDefaults(m_unit, m_gender == kGenderMale);
    ApplyChoices();
    RandomizeFace();
    SetRandomName();
}

void MakeTeamScreen::ApplyChoices()
{
    UnitFaceSet& faces = m_team.faces[static_cast<size_t>(m_unit)];
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    for (size_t row = 0; row < kRows; ++row) {
        const IntrusivePtr<GUIComponent>& line = m_rows[row];
        if (!line || m_options[row].empty())
            continue;
        const uint16_t option = m_options[row][static_cast<size_t>(m_choices[row])];
        if (row == kHairColorRow) {
            line->SetCaption(Text("Screen.MakeTeam.haircolor") + std::to_string(option + 1));
            continue;
        }
        // Only the hair is shifted by the colour: style 21 with colour index 2 gives element 23.
        // The colour row sets no element itself, so a new colour takes effect through the hair row
        // in the same pass.
        const auto shift = row == kHairRow ? static_cast<uint16_t>(m_choices[kHairColorRow]) : uint16_t { 0 };
        const auto id = static_cast<uint16_t>(option + shift);
        IntrusivePtr<UnitFaceElement> element = repository->FindElement(id);
        // An id without an element leaves the unit's face and the row's caption as they were.
        if (!element)
            continue;
        faces.SetElement(id, 0);
        line->SetCaption(element->BuildHint(0));
    }
    RebuildPreview();
}

void MakeTeamScreen::RebuildPreview()
{
    const IntrusivePtr<SceneNode>& preview = m_previews[static_cast<size_t>(m_unit)];
    if (!preview)
        return;
    // The old figure is taken out first so that the new one does not join it. Only the current
    // unit's node is cleared.
    preview->DetachAll();
    m_faces = MakeCounted<UnitFaceManager>(m_team.faces[static_cast<size_t>(m_unit)], m_gender == kGenderMale);
    m_faces->SetTargetNode(preview);
    m_faces->Update(true);
}

void MakeTeamScreen::StepChoice(int64_t tag)
{
    // A tag of 0 gives row -1 and is ignored.
    const int64_t row = (tag < 0 ? -tag : tag) - 1;
    if (row < 0 || row >= static_cast<int64_t>(kRows))
        return;
    const std::vector<uint16_t>& options = m_options[static_cast<size_t>(row)];
    if (options.empty())
        return;
    int32_t& choice = m_choices[static_cast<size_t>(row)];
    const auto last = static_cast<int32_t>(options.size()) - 1;
    // With three options, a step left from 0 reaches -1 and becomes 2, and a step right from 2
    // reaches 3 and becomes 0.
    choice += tag > 0 ? 1 : -1;
    if (choice < 0)
        choice = last;
    else if (choice > last)
        choice = 0;
    ApplyChoices();
}

void MakeTeamScreen::RandomizeFace()
{
    for (size_t row = 0; row < kRows; ++row)
        m_choices[row] = MakeTeamDraw(m_options[row].size());
    ApplyChoices();
}

// Male names have the indices 0 to 9, female names 10 to 19. Drawing repeats until IsNameValid
// accepts; at most three stored names can clash, so some of the ten stay free as long as the
// built-in names consist of name characters.
void MakeTeamScreen::SetRandomName()
{
    const size_t first = m_gender == kGenderMale ? 0 : kNamesPerGender;
    std::string drawn;
    do {
        drawn = kBuiltInNames[first + static_cast<size_t>(MakeTeamDraw(kNamesPerGender))];
    } while (!IsNameValid(drawn));
    if (m_nameBox)
        m_nameBox->SetText(drawn);
}

bool MakeTeamScreen::IsNameValid(const std::string& text) const
{
    if (!ContainsOnlyChars(text, kNickCharacters))
        return false;
    const std::string upper = ToUpper(text);
    // The current unit is included, so a name already stored for it is refused too. While that
    // entry is empty, an empty name is refused as well.
    for (int32_t unit = 0; unit <= m_unit; ++unit) {
        if (ToUpper(m_team.names[static_cast<size_t>(unit)]) == upper)
            return false;
    }
    return true;
}

// Both checks come before anything is stored, so a refused name leaves the team and m_unit
// unchanged.
void MakeTeamScreen::ConfirmUnit()
{
    const std::string text = m_nameBox ? m_nameBox->GetText() : std::string();
    if (!IsNameValid(text)) {
        ShowError("Screen.MakeTeam.nexterror");
        return;
    }
    if (ContainsBannedWord(text)) {
        ShowError("Screen.MakeTeam.badnameerr");
        return;
    }
    m_team.names[static_cast<size_t>(m_unit)] = text;
    if (IntrusivePtr<GUIComponent> unit = GetComponent("unit" + std::to_string(m_unit + 1)))
        unit->SetCaption(text);
    if (m_unit + 1 < static_cast<int32_t>(StartingTeam::kUnits)) {
        ++m_unit;
        BeginUnit();
        return;
    }
    // m_unit stays on the last unit, so another click on OK with the same name meets the stored
    // one in IsNameValid and does not send again.
    SendCreateTeam(m_team);
    GameClient::Instance()->playRequested = true;
}

void MakeTeamScreen::ShowError(const char* key)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(Text(key), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void SwitchToMakeTeamAction::Execute()
{
    const bool male = (GameClient::Instance()->account.flags & kMakeTeamMaleAccountFlag) != 0;
    ScreenManager::Instance()->Push(MakeCounted<MakeTeamScreen>(male), 0, true);
    // Released only after the push, so the held messages find the new screen in place.
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToMakeTeamScreen()
{
    // Held from before the fade; SwitchToMakeTeamAction releases them, so a transition without
    // that action would leave them held.
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToMakeTeamAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
