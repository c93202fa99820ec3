/*
 * Checks what the level-up screen shows for a step from one level to another, using a level table
 * written by the tests. Start builds a data folder that links to the project's files, with the
 * test's own files in place of some, and brings up the GUI and a lobby session on it. The screen
 * takes the old level from the client and the new one from the own player while it is constructed,
 * so both must be set before. The tests then read the captions of its named components, mostly
 * without pushing the screen or running a frame.
 */
#include "battle/view/LevelupScreen.h"
#include "client/NameTables.h"
#include "gui/PopupLayoutPaths.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/SceneGraphFolder.h"
#include "support/SceneGraphSetUp.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kLevelupWidth = 800;
constexpr int kLevelupHeight = 600;
constexpr int64_t kLevelupFrameMs = 20;
// Both paths are relative to data/ with forward slashes, because they are compared with the
// generic form of the paths found in the project's tree.
constexpr const char* kSkillPreset = "preset/skillactions.xml";
constexpr const char* kFirstLevelPerk = "prototype/perc/novice.xml";

// What reaching this one level adds, not the total up to it. Levels without a row add nothing, and
// a gain may be negative.
struct LevelRow {
    int32_t level;
    int32_t hp;
    int32_t force;
    int32_t perc;
    int32_t skill;
};

// Cumulative up to level 8: hp 120, force 2, perk points 1, skill points 6; the skill points reach 32767 at level 9
// and the force 2^31 - 1 at level 11.
const LevelRow kLevelupTable[] = {
    { 2, 100, 0, 0, 0 },
    { 3, 1, 0, 0, 0 },
    { 4, 10, 0, 1, 2 },
    { 5, 4, 0, 0, 0 },
    { 6, 0, 0, 0, 0 },
    { 7, 5, 2, 1, 4 },
    { 8, 0, 0, -1, 0 },
    { 9, 0, 0, 0, 32761 },
    { 10, 0, 0, 0, 1 },
    { 11, 0, 2147483645, 0, 0 },
    { 12, 0, 2, 0, 0 },
    { 99, 1000, 0, 0, 0 },
    { 100, 5, 0, 0, 0 },
};

std::string LevelupSkillPreset()
{
    std::string text = "<skills><version>3</version>";
    for (const LevelRow& row : kLevelupTable) {
        // The level number becomes part of the element's name: the row for level 4 is written as
        // level4 with hp 10, force 0, perc 1 and skill 2.
        const std::string name = "level" + std::to_string(row.level);
        text += "<" + name + "><hp>" + std::to_string(row.hp) + "</hp><force>" + std::to_string(row.force)
            + "</force><perc>" + std::to_string(row.perc) + "</perc><skill>" + std::to_string(row.skill) + "</skill></"
            + name + ">";
    }
    return text + "</skills>";
}

// The project's data tree under the working folder, file by file, with the given files (paths inside data/) in
// place of the tree's own or beside them.
std::string LinkDataWithOwnFiles(const std::map<std::string, std::string>& ownFiles)
{
    namespace fs = std::filesystem;
    const fs::path source = ProjectDataFolder();
    std::error_code error;
    fs::create_directories("data", error);
    for (fs::recursive_directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path relative = fs::relative(entry->path(), source, error);
        const fs::path target = fs::path("data") / relative;
        // Folders are made anew and only files are linked. A linked folder would lead into the
        // project's tree, and an own file put there would land in the project itself.
        if (entry->is_directory())
            fs::create_directories(target, error);
        else if (ownFiles.count(relative.generic_string()) == 0)
            fs::create_symlink(entry->path(), target, error);
    }
    // These paths were left out of the linking above. Had one been linked, opening it for writing
    // would follow the link and overwrite the project's file.
    for (const auto& [path, content] : ownFiles) {
        fs::create_directories((fs::path("data") / path).parent_path(), error);
        std::ofstream(fs::path("data") / path, std::ios::binary) << content;
    }
    return error ? error.message() : std::string();
}

// A session with the scripted peer in the lobby, the GUI on a window of the default size, and a data tree whose
// level table is the test's own.
class LevelupScreenTest : public LobbyPeerFixture {
protected:
    ~LevelupScreenTest() override
    {
        // The screens go first and the task manager runs once after them, while the player is
        // still set; only then are the client's fields cleared.
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
        client->ownPlayer = nullptr;
        client->previousLevel = 0;
    }

    void Start(const std::map<std::string, std::string>& ownFiles)
    {
        StartSceneGraph(folder, kLevelupWidth, kLevelupHeight);
        // The linking below uses paths relative to the working folder, so the change has to come
        // first. It holds for the whole process, not just for this fixture.
        std::filesystem::current_path(folder.Path());
        ASSERT_EQ(LinkDataWithOwnFiles(ownFiles), "");
        SceneGraphStoringIn(folder);
        graph = StartGuiScene(folder, kLevelupWidth, kLevelupHeight);
        ASSERT_TRUE(graph);
        SetStartupPopupLayouts();
        client->Reset();
        Connect();
        EnterLobby();
        Advance(100000);
    }

    // The test's level table and a unit perk learnable from level 1 (id 5) beside the data tree's perks.
    void Start()
    {
        Start({ { kSkillPreset, LevelupSkillPreset() },
            { kFirstLevelPerk,
                "<perc><id>5</id><name>perc.novice</name><icon>perc_novice</icon><category>1</category>"
                "<required_level>1</required_level></perc>" } });
    }

    IntrusivePtr<LevelupScreen> Open(uint16_t previousLevel, int16_t newLevel)
    {
        // The previous level is unsigned and the new one signed, as in the fields they go to. The
        // screen returned is complete but not on the screen stack.
        client->previousLevel = previousLevel;
        client->ownPlayer->level = newLevel;
        return MakeCounted<LevelupScreen>();
    }

    void Frame()
    {
        Advance(kLevelupFrameMs);
        // The mouse stays where the last click put it, so later frames do not move it off the
        // component.
        RunTasksAt(graph->GetEngine(), m_mouseX, m_mouseY);
    }

    void Click(const IntrusivePtr<GUIComponent>& component)
    {
        ASSERT_TRUE(component);
        const WindowPoint at = WindowPointOf(*component, kLevelupWidth, kLevelupHeight);
        // Stored before the click, because the click runs frames of its own through Frame, and
        // these must already have the mouse over the component.
        m_mouseX = at.x;
        m_mouseY = at.y;
        ClickWithFrames(at, [this](WindowPoint) { Frame(); });
    }

    // The four tiles in order: "caption|title" when shown, else "hidden".
    static std::vector<std::string> Tiles(LevelupScreen& screen)
    {
        std::vector<std::string> tiles;
        for (int i = 1; i <= 4; ++i) {
            IntrusivePtr<GUIComponent> tile = screen.GetComponent("gift" + std::to_string(i));
            if (!tile || !tile->IsVisible()) {
                tiles.push_back("hidden");
                continue;
            }
            IntrusivePtr<GUIComponent> title = tile->FindChild("gifttitle", true);
            // A missing title gives a question mark, which fails the comparison with a readable
            // text instead of reading through null.
            tiles.push_back(tile->GetCaption() + "|" + (title ? title->GetCaption() : "?"));
        }
        return tiles;
    }

    static std::string Centre(LevelupScreen& screen)
    {
        IntrusivePtr<GUIComponent> centre = screen.GetComponent("giftcenter");
        // The question mark keeps a missing component apart from an empty list, which some cases
        // expect.
        return centre ? centre->GetCaption() : "?";
    }

    SceneGraph* graph { nullptr };

private:
    int m_mouseX { 0 };
    int m_mouseY { 0 };
};

const std::vector<std::string> kNoTiles { "hidden", "hidden", "hidden", "hidden" };
// The heading ends in a line break because the entries follow it directly.
const std::string kNewPerks = "New perks can be learnt:\n";
const std::string kNewAreas = "New areas are open to you:\n";

TEST_F(LevelupScreenTest, GainsFillTheTilesInTheirOrder)
{
    Start();
    struct Case {
        uint16_t previous;
        int16_t next;
        std::vector<std::string> tiles;
    };
    // From 2 to 5 the rows 3, 4 and 5 add up: 1 + 10 + 4 = 15 hit points. Above level 100 each
    // level counts as row 100 again, so 99 to 102 gives 3 times 5. A gain of zero takes no tile
    // and the next one moves up, while the -1 of level 8 is shown. In the last two cases the
    // totals overflow 16 and 32 bits, yet the difference must come out as the row's own 1 and 2.
    const Case cases[] = {
        { 3, 4, { "10|Hit points", "1|Perk points", "2|Skill points", "hidden" } },
        { 6, 7, { "5|Hit points", "2|Carry weight", "1|Perk points", "4|Skill points" } },
        { 5, 6, kNoTiles },
        { 2, 5, { "15|Hit points", "1|Perk points", "2|Skill points", "hidden" } },
        { 99, 102, { "15|Hit points", "hidden", "hidden", "hidden" } },
        { 100, 102, { "10|Hit points", "hidden", "hidden", "hidden" } },
        { 7, 8, { "-1|Perk points", "hidden", "hidden", "hidden" } },
        // The sums wrap between the two levels.
        { 9, 10, { "1|Skill points", "hidden", "hidden", "hidden" } },
        { 11, 12, { "2|Carry weight", "hidden", "hidden", "hidden" } },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LevelupScreen> screen = Open(c.previous, c.next);
        EXPECT_EQ(Tiles(*screen), c.tiles) << c.previous << " to " << c.next;
        IntrusivePtr<GUIComponent> message = screen->GetComponent("levelmessage");
        ASSERT_TRUE(message);
        EXPECT_EQ(message->GetCaption(), "Level " + std::to_string(c.next) + " reached!");
    }
}

TEST_F(LevelupScreenTest, CentreListsTheOpenedAreasAndTheNewPerks)
{
    Start();
    const std::string ashFields = "#[*0]#{!0xFFFFFF22}Ash Fields#{!}\n";
    // In the order the screen lists them. The cases starting at 3 and 2 show that strongman comes
    // with level 4 and sapper with level 3; novice is the perk that Start adds for level 1.
    const std::string allPerks = "#{perc_sharpshooter}#{perc_novice}#{perc_sapper}#{perc_strongman}";
    struct Case {
        uint16_t previous;
        int16_t next;
        std::string centre;
    };
    // A heading stands only above entries of its own, and the areas come before the perks. A step
    // down, as from 8 to 1, lists nothing.
    const Case cases[] = {
        { 3, 4, kNewPerks + "#{perc_strongman}" },
        // From level 1 the perks of level 1 are new as well; from level 2 they are not.
        { 1, 4, kNewPerks + allPerks },
        { 2, 4, kNewPerks + "#{perc_sapper}#{perc_strongman}" },
        { 7, 8, kNewAreas + ashFields },
        { 1, 20, kNewAreas + ashFields + "#[*0]#{!0xFFFFFF22}North Blockpost#{!}\n" + kNewPerks + allPerks },
        // Above the levels the map names, the title is still the area's own.
        { 50, 51, kNewAreas + "#[*0]#{!0xFFFFFF22}Dead Zone#{!}\n" },
        { 8, 1, "" },
        { 5, 6, "" },
    };
    // The screen is a temporary that lives to the end of the whole expression, long enough for
    // Centre to copy the caption.
    for (const Case& c : cases)
        EXPECT_EQ(Centre(*Open(c.previous, c.next)), c.centre) << c.previous << " to " << c.next;
}

TEST_F(LevelupScreenTest, OkButtonClosesTheScreen)
{
    Start();
    client->previousLevel = 3;
    client->ownPlayer->level = 4;
    auto screen = MakeCounted<LevelupScreen>();
    ASSERT_TRUE(screen->IsLoaded());
    // Here the screen must be on the stack, since the click goes through the window and closing
    // means leaving the stack.
    ScreenManager::Instance()->Push(screen, 0, true);
    Frame();
    EXPECT_EQ(ScreenManager::Instance()->FindByName(ScreenNames[kLevelupScreen]), screen);
    Click(screen->GetComponent("okbutton"));
    // Closing may take some frames; 50 of them, one second of test time, are the limit.
    for (int i = 0; i < 50 && ScreenManager::Instance()->FindByName(ScreenNames[kLevelupScreen]); ++i)
        Frame();
    EXPECT_FALSE(ScreenManager::Instance()->FindByName(ScreenNames[kLevelupScreen]));
    EXPECT_TRUE(client->IsConnected());
    // Closing is a local matter: the session stays connected and the server is told nothing.
    ExpectNothingMoreSent();
}

TEST_F(LevelupScreenTest, DamagedLayoutLeavesAnEmptyScreen)
{
    std::ifstream in(std::string(ProjectDataFolder()) + "/-gui/levelupscreen.xml", std::ios::binary);
    const std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cut layout must still name gift1, or its absence later would prove nothing. This also
    // catches a layout that could not be read: the text is then empty and the search result is not
    // below 0.
    ASSERT_LT(layout.find("gift1"), layout.size() / 2);
    // Only the layout is replaced here, so the level table is the project's own.
    Start({ { "-gui/levelupscreen.xml", layout.substr(0, layout.size() / 2) } });
    client->previousLevel = 3;
    client->ownPlayer->level = 4;
    auto screen = MakeCounted<LevelupScreen>();
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_EQ(screen->name, ScreenNames[kLevelupScreen]);
    for (const char* name : { "levelmessage", "gift1" }) {
        // Either outcome will do, a component that was never made or one without text; what must
        // not appear is a half-filled screen.
        if (IntrusivePtr<GUIComponent> component = screen->GetComponent(name)) {
            EXPECT_EQ(component->GetCaption(), "") << name;
        }
    }
}

}
