/*
 * Drives the team creation screen on the lobby stage with clicks and typed text, and checks what
 * it stores, shows and sends. The fixture opens the screen for one gender; its helpers click the
 * rows' arrows, replace the name and close popups while reading their text. Accepting a name leads
 * from one of three units to the next, and accepting the third sends message 101 with all of them.
 * The client and the face repository are shared state, so a test that wants other face elements
 * loads them before it opens the screen.
 */
#include "client/FindScreen.h"
#include "client/NameTables.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "gui/TextMarkup.h"
#include "gui/TransitionScreen.h"
#include "model/lobby/ChatWordFilter.h"
#include "rules/UnitFaceRepository.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/team/MakeTeamScreen.h"
#include "support/EngineEvents.h"
#include "support/LobbyScreenStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr size_t kMakeTeamHairRow = MakeTeamScreen::kHairRow;
constexpr size_t kMakeTeamHairColorRow = MakeTeamScreen::kHairColorRow;
// The data tree's male defaults: ids 100 + slot; hair styles 121, 131 and 141 in colours +0..+2.
constexpr std::array<uint16_t, UnitFaceSet::kPlaces> kMakeTeamMaleDefaults { 100, 101, 102, 103, 104, 105, 106, 107, 108,
    109, 110, 111, 112 };

// The team creation screen on the lobby stage.
class MakeTeamStage : public LobbyScreenStage {
protected:
    // A stage that fails to start ends the set-up at once. With the fixed seed, whatever is drawn
    // through std::rand repeats from run to run.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        std::srand(11);
    }

    IntrusivePtr<MakeTeamScreen> Open(bool male)
    {
        auto screen = MakeCounted<MakeTeamScreen>(male);
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    // Looks the component up by name. The using declaration above keeps the stage's own Click
    // overloads visible; this one would otherwise hide them, and its body calls one of them.
    void Click(const IntrusivePtr<MakeTeamScreen>& screen, const char* name) { Click(screen->GetComponent(name)); }

    // The row's left (step -1) or right (step 1) arrow.
    void Step(const IntrusivePtr<MakeTeamScreen>& screen, size_t row, int step)
    {
        IntrusivePtr<GUIComponent> line = screen->GetRow(row);
        ASSERT_TRUE(line);
        // Arrow tags hold row and direction in one number: row + 1, negative for left. Row 0 has
        // -1 and 1, row 1 has -2 and 2; without the + 1 both arrows of row 0 would have tag 0.
        const int64_t tag = step > 0 ? static_cast<int64_t>(row + 1) : -static_cast<int64_t>(row + 1);
        for (const IntrusivePtr<GUIComponent>& child : line->GetChildren()) {
            if (child->GetType() == GUIComponent::kTypeButton && child->GetTag() == tag)
                return Click(child);
        }
        ADD_FAILURE() << "no arrow " << tag;
    }

    // Clicks into the name box, selects its text and types over it.
    void TypeName(const IntrusivePtr<MakeTeamScreen>& screen, const char* utf8)
    {
        IntrusivePtr<GUIEditBox> box = screen->GetNameBox();
        ASSERT_TRUE(box);
        Click(box->GetComponent());
        // Both keys stay down for a whole frame and are released only after it, so the box handles
        // Ctrl+A while they are held. The old text is then selected and the next input replaces
        // it.
        engine_events::PressNamedKey("Left Ctrl");
        engine_events::PressNamedKey("A");
        Frame();
        engine_events::ReleaseNamedKey("A");
        engine_events::ReleaseNamedKey("Left Ctrl");
        Frame();
        // Typing an empty string would leave the selected text in place, so an empty name is made
        // by deleting the selection.
        if (*utf8 != 0)
            engine_events::TypeText(utf8);
        else
            engine_events::PressNamedKey("Backspace");
        Frame();
        if (*utf8 == 0) {
            engine_events::ReleaseNamedKey("Backspace");
            Frame();
        }
    }

    // Makes the unit's look the first choice of every row.
    void FirstChoices(const IntrusivePtr<MakeTeamScreen>& screen)
    {
        // Clicks left until the choice is 0; from choice 2 that takes two clicks. Rows that were
        // left out are skipped, and the guard gives up after five clicks on a row whose arrow has
        // no effect.
        for (size_t row = 0; row < MakeTeamScreen::kRows; ++row) {
            for (int guard = 0; screen->GetRow(row) && screen->GetChoice(row) != 0 && guard < 5; ++guard)
                Step(screen, row, -1);
        }
    }

    // The text of the information popup on top, closed with its button; "" without one.
    std::string TakePopup()
    {
        // Any other screen on top gives an empty string, so comparing with "" checks that no popup
        // came up. A popup without its message component gives "?", which keeps it apart from that
        // case.
        auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
        if (!popup)
            return "";
        IntrusivePtr<GUIComponent> message = popup->GetComponent("messagetext");
        const std::string text = message ? message->GetCaption() : "?";
        popup->Close(nullptr);
        for (int frame = 0; frame < 100 && ScreenManager::Instance()->Top().Get() == popup; ++frame)
            Frame();
        return text;
    }

    // A unit of message 101 with the base ids and no overrides.
    static Bytes UnitWire(const std::string& name, const std::array<uint16_t, UnitFaceSet::kPlaces>& bases)
    {
        // After the name comes one 16-bit id per place, low byte first: 121 goes out as the bytes
        // 79 00 in hex. Ten zero bytes per place close the unit.
        Bytes wire = WireText(name);
        for (uint16_t id : bases) {
            wire.push_back(static_cast<uint8_t>(id & 0xFF));
            wire.push_back(static_cast<uint8_t>(id >> 8));
        }
        wire.insert(wire.end(), UnitFaceSet::kPlaces * (2 + 8), 0);
        return wire;
    }

};

TEST_F(MakeTeamStage, BuildsTheRowsForTheGenderAndStartsEachUnitWithARandomLookAndName)
{
    client->playRequested = true;
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "MakeTeamScreen");
    EXPECT_FALSE(client->playRequested) << "cleared at construction";
    // Only the first colour of a style counts as an option here; the others are reached through
    // the colour row, whose options are the offsets 0 to 2.
    EXPECT_EQ(screen->GetOptions(kMakeTeamHairRow), (std::vector<uint16_t> { 121, 131, 141 }));
    EXPECT_EQ(screen->GetOptions(kMakeTeamHairColorRow), (std::vector<uint16_t> { 0, 1, 2 }));
    for (size_t row = 2; row < MakeTeamScreen::kRows; ++row) {
        ASSERT_EQ(screen->GetOptions(row).size(), 1u) << row;
        ASSERT_TRUE(screen->GetRow(row));
        EXPECT_FLOAT_EQ(screen->GetRow(row)->GetPosition().y, 35.0f * static_cast<float>(row)) << row;
    }
    EXPECT_TRUE(screen->GetComponent("icon-male")->IsOwnVisible());
    EXPECT_FALSE(screen->GetComponent("icon-female")->IsOwnVisible());
    const std::string name = screen->GetNameBox()->GetText();
    EXPECT_TRUE(screen->IsNameValid(name)) << name;
    const std::set<std::string> males(std::begin(MakeTeamScreen::kBuiltInNames),
        std::begin(MakeTeamScreen::kBuiltInNames) + MakeTeamScreen::kNamesPerGender);
    EXPECT_TRUE(males.contains(name)) << name;
    const UnitFaceSet& face = screen->GetTeam().faces[0];
    // The hair place stores the style plus the colour offset: style 131 with colour choice 2 gives
    // 133. The random choices are read back from the screen, so the check holds for whatever was
    // drawn.
    EXPECT_EQ(face.baseIds[6], screen->GetOptions(kMakeTeamHairRow)[static_cast<size_t>(screen->GetChoice(kMakeTeamHairRow))]
            + screen->GetChoice(kMakeTeamHairColorRow));
    EXPECT_EQ(face.baseIds[0], 100);
    ASSERT_TRUE(screen->GetFaceManager());
    EXPECT_TRUE(screen->GetFaceManager()->IsMale());
    const Vector3 marker = screen->GetComponent("arrow")->GetPosition();
    const Vector3 unit = screen->GetComponent("unit1")->GetPosition();
    EXPECT_FLOAT_EQ(marker.x, unit.x + 90);
    EXPECT_FLOAT_EQ(marker.y, unit.y - 40);

    // This screen is never put on the stage: options, icons and face manager are ready from
    // construction alone.
    IntrusivePtr<MakeTeamScreen> female = MakeCounted<MakeTeamScreen>(false);
    EXPECT_EQ(female->GetOptions(kMakeTeamHairRow), (std::vector<uint16_t> { 221, 231, 241 }));
    EXPECT_EQ(female->GetOptions(2), (std::vector<uint16_t> { 200 }));
    EXPECT_FALSE(female->GetComponent("icon-male")->IsOwnVisible());
    EXPECT_FALSE(female->GetFaceManager()->IsMale());
}

TEST_F(MakeTeamStage, BuiltInNamesPassTheRulesAndDifferPerGender)
{
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    // Runs over both parts of the list, from 0 and from kNamesPerGender. The set starts anew for
    // each part, so names have to be unique within a gender only.
    for (size_t first : { size_t { 0 }, MakeTeamScreen::kNamesPerGender }) {
        std::set<std::string> upper;
        for (size_t i = first; i < first + MakeTeamScreen::kNamesPerGender; ++i) {
            std::string name = MakeTeamScreen::kBuiltInNames[i];
            EXPECT_TRUE(ContainsOnlyChars(name, kNickCharacters)) << name;
            EXPECT_FALSE(ContainsBannedWord(name)) << name;
            // The screen treats ALPHA and Alpha as the same name, so two entries differing in case
            // alone have to fall together here and leave the set too small. The cast keeps a
            // negative char away from std::toupper, for which it would be undefined.
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            upper.insert(name);
        }
        EXPECT_EQ(upper.size(), MakeTeamScreen::kNamesPerGender);
    }
}

TEST_F(MakeTeamStage, NameRulesRefuseWithTheirPopupAndChangeNothing)
{
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    TypeName(screen, "Alpha");
    Click(screen, "okbutton");
    ASSERT_EQ(screen->GetCurrentUnit(), 1);
    EXPECT_EQ(screen->GetComponent("unit1")->GetCaption(), "Alpha");

    // The name goes straight to IsNameValid in a one-byte encoding, while typed passes through the
    // box as UTF-8: E9 and C3 A9 are the same letter. Idiot passes IsNameValid and is stopped only
    // on OK, with a different popup. A null typed text limits the case to the direct check.
    const struct {
        const char* name;
        bool valid;
        const char* typed;
        const char* key;
    } cases[] = {
        { "", false, "", "Screen.MakeTeam.nexterror" },
        { "Al pha", false, " ", "Screen.MakeTeam.nexterror" },
        { "Caf\xE9", false, "\xC3\xA9", "Screen.MakeTeam.nexterror" },
        { "ALPHA", false, "aLpHa", "Screen.MakeTeam.nexterror" },
        { "Idiot", true, "Idiot", "Screen.MakeTeam.badnameerr" },
        { "Bravo_2-x", true, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen->IsNameValid(c.name), c.valid) << c.name;
        if (!c.typed)
            continue;
        const UnitFaceSet before = screen->GetTeam().faces[1];
        TypeName(screen, c.typed);
        Click(screen, "okbutton");
        EXPECT_EQ(TakePopup(), Text(c.key)) << c.name;
        EXPECT_EQ(screen->GetCurrentUnit(), 1) << c.name;
        // A refused name is not stored and the unit stays current, so the next case starts from
        // the same state.
        EXPECT_EQ(screen->GetTeam().names[1], "") << c.name;
        EXPECT_EQ(screen->GetTeam().faces[1].baseIds, before.baseIds) << c.name;
    }
    ExpectNothingMoreSent();
}

TEST_F(MakeTeamStage, ArrowsWrapBothWaysAndTheHairColourShiftsTheHair)
{
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    FirstChoices(screen);
    ASSERT_EQ(screen->GetChoice(kMakeTeamHairRow), 0);
    Step(screen, kMakeTeamHairRow, -1);
    EXPECT_EQ(screen->GetChoice(kMakeTeamHairRow), 2) << "left from the first goes to the last";
    EXPECT_EQ(screen->GetTeam().faces[0].baseIds[6], 141);
    EXPECT_EQ(screen->GetRow(kMakeTeamHairRow)->GetCaption(), Text("faceelement.id141"));
    Step(screen, kMakeTeamHairRow, 1);
    EXPECT_EQ(screen->GetChoice(kMakeTeamHairRow), 0) << "right from the last goes to the first";
    Step(screen, 2, 1);
    EXPECT_EQ(screen->GetChoice(2), 0) << "a single option stays";

    // The caption counts colours from 1, the choice and the id offset from 0: caption 3 goes with
    // id 123. The third step wraps, which is why the choice is 0 again after the loop.
    for (int colour = 1; colour <= 3; ++colour) {
        EXPECT_EQ(screen->GetRow(kMakeTeamHairColorRow)->GetCaption(), Text("Screen.MakeTeam.haircolor") + std::to_string(colour));
        EXPECT_EQ(screen->GetTeam().faces[0].baseIds[6], 121 + colour - 1);
        EXPECT_EQ(screen->GetRow(kMakeTeamHairRow)->GetCaption(), Text("faceelement.id" + std::to_string(121 + colour - 1)));
        Step(screen, kMakeTeamHairColorRow, 1);
    }
    EXPECT_EQ(screen->GetChoice(kMakeTeamHairColorRow), 0);
}

TEST_F(MakeTeamStage, ARowWithoutDefaultsIsLeftOutAndAnUnknownElementChangesNothing)
{
    const std::string outfit = folder.Path() + "/outfit/";
    std::filesystem::create_directory(outfit);
    std::string elements;
    // Pairs of id and category. Style 121 has its first and third colour but not the second, 122;
    // style 131 has the first only. The categories missing here are what leaves a row without
    // options.
    for (const auto& [id, category] : std::vector<std::pair<int, int>> { { 121, 6 }, { 123, 6 }, { 131, 6 },
             { 100, 0 }, { 107, 7 }, { 109, 9 } }) {
        elements += "<unitfaceelement><id>" + std::to_string(id) + "</id><forgender>1</forgender><category>"
            + std::to_string(category) + "</category><default/></unitfaceelement>";
    }
    folder.WriteFile("outfit/few.xml", "<group>" + elements + "</group>");
    folder.WriteFile("outfit/filelist.xml", "<list><file>few.xml</file></list>");
    UnitFaceRepository::Instance()->Load(outfit);

    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    EXPECT_EQ(screen->GetOptions(kMakeTeamHairRow), (std::vector<uint16_t> { 121, 131 }));
    EXPECT_TRUE(screen->GetOptions(4).empty());
    EXPECT_FALSE(screen->GetRow(4));
    ASSERT_TRUE(screen->GetRow(5));
    // Row numbers stay fixed while the positions close the gap: row 3 keeps 3 * 35 = 105, and row
    // 5 stands at 4 * 35 = 140 instead of 175.
    EXPECT_FLOAT_EQ(screen->GetRow(3)->GetPosition().y, 105.0f);
    EXPECT_FLOAT_EQ(screen->GetRow(5)->GetPosition().y, 140.0f) << "moved up by one row";

    FirstChoices(screen);
    ASSERT_EQ(screen->GetTeam().faces[0].baseIds[6], 121);
    const std::string caption = screen->GetRow(kMakeTeamHairRow)->GetCaption();
    // The colour choice moves on although id 121 + 1 does not exist; only the stored id and the
    // hair caption keep their values. That is why one more step lands on 121 + 2 = 123.
    Step(screen, kMakeTeamHairColorRow, 1);
    EXPECT_EQ(screen->GetTeam().faces[0].baseIds[6], 121) << "122 is unknown";
    EXPECT_EQ(screen->GetRow(kMakeTeamHairRow)->GetCaption(), caption);
    Step(screen, kMakeTeamHairColorRow, 1);
    EXPECT_EQ(screen->GetTeam().faces[0].baseIds[6], 123);
}

TEST_F(MakeTeamStage, ThreeUnitsSendTheTeamAndTheScreenStaysForAnotherTry)
{
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    const char* names[] = { "Alpha", "Bravo", "Charlie" };
    for (int unit = 0; unit < 3; ++unit) {
        FirstChoices(screen);
        // The third unit gets a look of its own: two steps right reach style 141, and one step
        // left from colour 0 wraps to 2, together 143.
        if (unit == 2) {
            Step(screen, kMakeTeamHairRow, 1);
            Step(screen, kMakeTeamHairRow, 1);
            Step(screen, kMakeTeamHairColorRow, -1);
        }
        TypeName(screen, names[unit]);
        Click(screen, "okbutton");
        EXPECT_EQ(TakePopup(), "") << unit;
    }
    std::array<uint16_t, UnitFaceSet::kPlaces> first = kMakeTeamMaleDefaults;
    first[6] = 121;
    std::array<uint16_t, UnitFaceSet::kPlaces> third = kMakeTeamMaleDefaults;
    third[6] = 143;
    const Bytes team = Concat({ UnitWire("Alpha", first), UnitWire("Bravo", first), UnitWire("Charlie", third) });
    // The body is the three units one after another with no count before them, and nothing is sent
    // for the first two names alone.
    ExpectReceived(101, team);
    EXPECT_TRUE(client->playRequested);
    EXPECT_EQ(screen->GetComponent("unit3")->GetCaption(), "Charlie");
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen) << "the screen stays open";

    client->playRequested = false;
    // The box still holds Charlie, which now counts as a name in use, so a plain second OK is
    // refused until another name is typed.
    Click(screen, "okbutton");
    EXPECT_EQ(TakePopup(), Text("Screen.MakeTeam.nexterror")) << "the third name is stored now";
    ExpectNothingMoreSent();
    TypeName(screen, "Delta");
    Click(screen, "okbutton");
    ExpectReceived(101, Concat({ UnitWire("Alpha", first), UnitWire("Bravo", first), UnitWire("Delta", third) }));
    EXPECT_TRUE(client->playRequested);
}

TEST_F(MakeTeamStage, TheRandomButtonsDrawANewLookAndAnotherName)
{
    IntrusivePtr<MakeTeamScreen> screen = Open(true);
    TypeName(screen, "Kestor");
    Click(screen, "okbutton");
    std::set<std::string> drawn;
    // A single draw could miss Kestor by chance, so forty are made; the number of distinct names
    // shows that the button does not keep to a few.
    for (int click = 0; click < 40; ++click) {
        Click(screen, "randomnamebutton");
        drawn.insert(screen->GetNameBox()->GetText());
    }
    EXPECT_FALSE(drawn.contains("Kestor")) << "never an earlier unit's name";
    EXPECT_GT(drawn.size(), 3u);
    // Three styles and three colours give nine pairs, and twenty draws have to reach at least
    // four. The id is read from faces[1] because the second unit is being edited.
    std::set<std::pair<int32_t, int32_t>> looks;
    for (int click = 0; click < 20; ++click) {
        Click(screen, "randomfacebutton");
        looks.insert({ screen->GetChoice(kMakeTeamHairRow), screen->GetChoice(kMakeTeamHairColorRow) });
        EXPECT_EQ(screen->GetTeam().faces[1].baseIds[6],
            screen->GetOptions(kMakeTeamHairRow)[static_cast<size_t>(screen->GetChoice(kMakeTeamHairRow))] + screen->GetChoice(kMakeTeamHairColorRow));
    }
    EXPECT_GT(looks.size(), 3u);
}

TEST_F(MakeTeamStage, TheMenuSwitchTakesTheGenderFromTheAccountAndExitLeadsBack)
{
    for (int8_t flags : { int8_t { 1 }, int8_t { 0 } }) {
        client->account.flags = flags;
        // The switch pauses incoming messages and brings the screen in over several frames; the
        // pause has to be over once the screen can be found.
        SwitchToMakeTeamScreen();
        EXPECT_TRUE(client->IsIncomingPaused());
        for (int frame = 0; frame < 200 && !FindScreen<MakeTeamScreen>(kMakeTeamScreen); ++frame)
            Frame();
        IntrusivePtr<MakeTeamScreen> screen = FindScreen<MakeTeamScreen>(kMakeTeamScreen);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->GetGender(), flags != 0 ? 1 : 2);
        EXPECT_FALSE(client->IsIncomingPaused());
        // The screen can be found before it is on top, so the click waits until nothing lies above
        // it.
        for (int frame = 0; frame < 100 && !screen->IsTop(); ++frame)
            Frame();
        Click(screen, "exitbutton");
        for (int frame = 0; frame < 200 && !MainMenuScreen::Find(); ++frame)
            Frame();
        EXPECT_TRUE(MainMenuScreen::Find());
        // The second round needs an empty stack, or FindScreen could return the screen of the
        // first.
        ScreenManager::Instance()->RemoveAll();
        Frame();
    }
}

}
