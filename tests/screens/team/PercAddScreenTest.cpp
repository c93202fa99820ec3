/*
 * Exercises the perk picker, a list from which a new perk is taken for a unit or a clan. A
 * StatManager holds the perks already owned; from it, the level and the free points the picker
 * works out which rows to show and which of them can be taken. Clicks select a row, move the
 * selection or press OK, and a chosen id reaches the fixture through the callback. The scroll
 * position outlives a picker in a static, which the set-up resets so that the tests do not depend
 * on their order.
 */
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "rules/PrototypeRepository.h"
#include "screens/team/PercAddScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace perc_add_screen_test {

// Perks of the data tree: the sharpshooter's three ranks, the strongman, the gunslinger, the runner (category 1); the
// sapper and the porter (category 3); the medic and the scout, who needs the sharpshooter (category 4).
constexpr int16_t kSharpshooter = 1;
constexpr int16_t kSharpshooter2 = 2;
constexpr int16_t kSharpshooter3 = 3;
constexpr int16_t kSapper = 20;
constexpr int16_t kStrongman = 30;
constexpr int16_t kGunslinger = 40;
constexpr int16_t kMedic = 50;
constexpr int16_t kRunner = 60;
constexpr int16_t kScout = 70;
constexpr int16_t kPorter = 501;

// Searches the node and its subtree, depth first, for one that has a texture and this colour at
// its first vertex. An untextured node with the colour does not count, but its children are still
// searched.
bool HasColour(const SceneNode& node, uint32_t colour)
{
    if (node.GetGeometry().colors[0] == colour && node.GetTexture())
        return true;
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        if (child && HasColour(*child, colour))
            return true;
    }
    return false;
}

// Looks at the row's direct children only; a separator deeper down would not be found.
bool HasSeparator(const SceneNode& row)
{
    for (const IntrusivePtr<SceneNode>& child : Children(row)) {
        if (child && child->GetTextureName() == PercAddScreen::kSeparatorTexture)
            return true;
    }
    return false;
}

// The picker over the lobby, on a session with the scripted peer.
class PercAddStage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        // A position left by an earlier test would shift the first row here. Flags of 0 make the
        // own player an ordinary one; a test that needs a moderator sets the flag before it opens
        // the picker.
        PercAddScreen::scrollMemory = 0;
        client->ownPlayer->flags = 0;
    }

    static IntrusivePtr<StatManager> Owning(const std::vector<int16_t>& perks)
    {
        auto manager = MakeCounted<StatManager>(StatManager::kOwnerUnit);
        for (int16_t id : perks)
            manager->AddPerk(id);
        return manager;
    }

    IntrusivePtr<PercAddScreen> Open(const IntrusivePtr<StatManager>& manager, uint16_t level, int16_t freePoints)
    {
        auto picker = MakeCounted<PercAddScreen>(manager, level, freePoints);
        EXPECT_TRUE(picker->IsLoaded());
        // Set before the picker is shown, so that no choice is missed. Ids are only ever appended
        // by this callback, which lets an empty vector prove that nothing was handed over.
        picker->SetCallback([this](int16_t id) { chosen.push_back(id); });
        Show(picker);
        return picker;
    }

    // Each list item carries its perk id in valueLow; the ids come back in row order.
    static std::vector<int16_t> RowIds(const PercAddScreen& picker)
    {
        std::vector<int16_t> ids;
        for (int32_t i = 0; i < picker.GetList()->GetItemCount(); ++i)
            ids.push_back(static_cast<int16_t>(picker.GetList()->GetItem(i)->valueLow));
        return ids;
    }

    static bool Shown(const PercAddScreen& picker, const char* name)
    {
        IntrusivePtr<GUIComponent> component = picker.GetComponent(name);
        return component && component->IsVisible();
    }

    static std::string CaptionOf(const PercAddScreen& picker, const char* name)
    {
        // A missing component gives "?" instead of a null access, so the comparison in the test
        // fails with a readable value.
        IntrusivePtr<GUIComponent> component = picker.GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    bool RunUntilGone(const IntrusivePtr<Screen>& screen)
    {
        // Closing takes some frames, so up to 30 are run; the result is false if the screen is
        // still on the stack after them.
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        return !OnStack(screen);
    }

    std::vector<int16_t> chosen;
};

TEST_F(PercAddStage, RowsGoByCategoryTakeableFirstWithALineBetweenCategories)
{
    const IntrusivePtr<StatManager> manager = Owning({});
    IntrusivePtr<PercAddScreen> picker = Open(manager, 30, 2);
    EXPECT_EQ(CaptionOf(*picker, "title"), FormatText(Text("Screen.Perc.TitleUnit"), { 30 }));
    // Within a category the takeable perks come first, so runner 60 stands before strongman 30.
    // The separator belongs to the first row of a category, except at the top of the list. Of the
    // sharpshooter's ranks only the first is listed, as none is owned yet.
    const struct {
        int16_t id;
        bool takeable;
        bool separated;
    } rows[] = {
        { kSharpshooter, true, false },
        { kRunner, true, false },
        { kStrongman, false, false },
        { kGunslinger, false, false },
        { kSapper, true, true },
        { kPorter, true, false },
        { kMedic, false, true },
        { kScout, false, false },
    };
    std::vector<int16_t> ids;
    for (const auto& row : rows)
        ids.push_back(row.id);
    ASSERT_EQ(RowIds(*picker), ids);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(rows)); ++i) {
        const auto& row = rows[i];
        IntrusivePtr<GUIGridItem> item = picker->GetList()->GetItem(i);
        EXPECT_EQ(picker->CanTake(row.id), row.takeable) << row.id;
        EXPECT_TRUE(HasColour(*item->node, row.takeable ? PercAddScreen::kTakeableColour : PercAddScreen::kOtherColour))
            << row.id;
        EXPECT_EQ(HasSeparator(*item->node), row.separated) << row.id;
        EXPECT_EQ(item->caption, manager->BuildPerkText(row.id, 30, true, true)) << row.id;
    }
    IntrusivePtr<GUIComponent> list = picker->GetList()->GetRoot();
    EXPECT_EQ(list->GetPosition(), PercAddScreen::kListPosition);
    // Seven cells show at once, one fewer than the eight rows, so this list can scroll by a single
    // row.
    EXPECT_EQ(picker->GetList()->GetCellCount(), 7);
    EXPECT_EQ(picker->GetList()->GetCellWidth(), 290);
    EXPECT_EQ(picker->GetList()->GetCellHeight(), 64);

    // The first row is selected: its details, OK for a perk that can be taken.
    EXPECT_EQ(picker->GetList()->GetSelected(), 0);
    EXPECT_TRUE(Shown(*picker, "percinfopanel"));
    EXPECT_EQ(CaptionOf(*picker, "name"), Text("perc.sharpshooter") + "\n");
    EXPECT_EQ(picker->GetComponent("name")->GetCaptionStyle().color, PercAddScreen::kTakeableColour);
    EXPECT_EQ(CaptionOf(*picker, "description"), Text("perc.sharpshooter_description"));
    EXPECT_EQ(CaptionOf(*picker, "icon"), "#{perc_sharpshooter}");
    EXPECT_TRUE(Shown(*picker, "action"));
    EXPECT_FALSE(Shown(*picker, "required"));
    EXPECT_TRUE(picker->GetComponent("okbutton")->IsEnabled());

    // A perk whose skill requirement is unmet: its requirement shows, OK is off.
    Click(picker->GetList()->GetCells()[2]);
    EXPECT_EQ(picker->GetSelectedPerk(), kStrongman);
    EXPECT_TRUE(Shown(*picker, "required"));
    EXPECT_EQ(CaptionOf(*picker, "requiredtext"), manager->BuildMissingRequirementsText(kStrongman, 30, true));
    EXPECT_FALSE(picker->GetComponent("okbutton")->IsEnabled());
}

TEST_F(PercAddStage, WithoutAFreePointEveryRowIsGreyAndNothingCanBeTaken)
{
    // Level and owned perks are those of the test above and only the points drop to 0, so the rows
    // that were takeable there turn grey for want of a point.
    IntrusivePtr<PercAddScreen> picker = Open(Owning({}), 30, 0);
    ASSERT_EQ(picker->GetList()->GetItemCount(), 8);
    const std::string freePoint = Text("Stat.freefeaturescore");
    for (int32_t i = 0; i < picker->GetList()->GetItemCount(); ++i) {
        IntrusivePtr<GUIGridItem> item = picker->GetList()->GetItem(i);
        EXPECT_TRUE(HasColour(*item->node, PercAddScreen::kOtherColour)) << i;
        EXPECT_FALSE(HasColour(*item->node, PercAddScreen::kTakeableColour)) << i;
        EXPECT_NE(item->caption.find(freePoint), std::string::npos) << i;
    }
    EXPECT_FALSE(picker->GetComponent("okbutton")->IsEnabled());
    EXPECT_TRUE(Shown(*picker, "required"));
    EXPECT_NE(CaptionOf(*picker, "requiredtext").find(freePoint), std::string::npos);
    Click(picker->GetComponent("okbutton"));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PercAddStage, AModeratorSeesEveryNextRankButTakesOnlyWhatTheLevelAllows)
{
    const IntrusivePtr<StatManager> manager = Owning({ kSharpshooter, kSharpshooter2 });
    // At level 5 an ordinary player with two sharpshooter ranks gets two rows, the moderator below
    // eight from the same manager. The flag widens what is listed, not what can be taken.
    IntrusivePtr<PercAddScreen> player = Open(manager, 5, 2);
    EXPECT_EQ(RowIds(*player), (std::vector<int16_t> { kStrongman, kSapper }));
    ScreenManager::Instance()->RemoveAll();

    client->ownPlayer->flags = Player::kFlagTopModerator;
    IntrusivePtr<PercAddScreen> moderator = Open(manager, 5, 2);
    EXPECT_EQ(RowIds(*moderator),
        (std::vector<int16_t> { kSharpshooter3, kStrongman, kGunslinger, kRunner, kSapper, kPorter, kMedic, kScout }));
    // The third rank needs level 8: grey, its level in the requirements, OK off.
    ASSERT_EQ(moderator->GetSelectedPerk(), kSharpshooter3);
    EXPECT_FALSE(moderator->CanTake(kSharpshooter3));
    EXPECT_TRUE(HasColour(*moderator->GetList()->GetItem(0)->node, PercAddScreen::kOtherColour));
    EXPECT_NE(CaptionOf(*moderator, "requiredtext").find(Text("Stat.level") + " 8"), std::string::npos);
    EXPECT_FALSE(moderator->GetComponent("okbutton")->IsEnabled());
    // OK on it closes the picker and hands nothing over.
    EXPECT_FALSE(moderator->ChooseSelected());
    // Calls the handler directly, because the button is disabled and a click on it would not get
    // this far.
    moderator->OnOkClick(moderator->GetComponent("okbutton"), 0, 0);
    EXPECT_TRUE(RunUntilGone(moderator));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PercAddStage, OkHandsATakeablePerkToTheCallbackAndCloses)
{
    IntrusivePtr<PercAddScreen> picker = Open(Owning({}), 30, 2);
    Click(picker->GetList()->GetCells()[1]);
    ASSERT_EQ(picker->GetSelectedPerk(), kRunner);
    Click(picker->GetComponent("okbutton"));
    EXPECT_TRUE(RunUntilGone(picker));
    EXPECT_EQ(chosen, std::vector<int16_t> { kRunner });

    // The close button hands nothing over.
    IntrusivePtr<PercAddScreen> other = Open(Owning({}), 30, 2);
    Click(other->GetComponent("closebutton"));
    EXPECT_TRUE(RunUntilGone(other));
    // The vector still holds the id from the first picker, so a size of 1 means that closing added
    // nothing.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(PercAddStage, TheArrowsMoveTheSelectionWithinTheListAndKeepItInView)
{
    client->ownPlayer->flags = Player::kFlagTopModerator;
    IntrusivePtr<PercAddScreen> picker = Open(Owning({}), 5, 2);
    ASSERT_EQ(picker->GetList()->GetItemCount(), 8);
    EXPECT_EQ(picker->GetComponent("upbutton")->GetTag(), 0);
    EXPECT_NE(picker->GetComponent("downbutton")->GetTag(), 0);
    // Seven of the eight rows are in view. Six steps down from row 0 reach row 6, the last visible
    // one; the next selects row 7 and shifts the first row to 1. On the way back row 1 is still in
    // view, and only the step to row 0 shifts the list again. Steps past either end change
    // nothing.
    const struct {
        const char* button;
        int times;
        int32_t selected;
        int32_t firstRow;
    } steps[] = {
        { "upbutton", 1, 0, 0 },
        { "downbutton", 6, 6, 0 },
        { "downbutton", 1, 7, 1 },
        { "downbutton", 1, 7, 1 },
        { "upbutton", 6, 1, 1 },
        { "upbutton", 1, 0, 0 },
        { "upbutton", 1, 0, 0 },
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.times; ++i)
            Click(picker->GetComponent(step.button));
        EXPECT_EQ(picker->GetList()->GetSelected(), step.selected) << step.button << " to " << step.selected;
        EXPECT_EQ(picker->GetFirstRow(), step.firstRow) << step.button << " to " << step.selected;
    }
}

TEST_F(PercAddStage, TheNextPickerStartsAtTheRowTheLastOneShowed)
{
    client->ownPlayer->flags = Player::kFlagTopModerator;
    IntrusivePtr<PercAddScreen> first = Open(Owning({}), 5, 2);
    for (int i = 0; i < 7; ++i)
        Click(first->GetComponent("downbutton"));
    ASSERT_EQ(first->GetFirstRow(), 1);
    Click(first->GetComponent("closebutton"));
    ASSERT_TRUE(RunUntilGone(first));
    // The closed picker has to be let go by the test and, a frame later, by the task list before
    // the remembered row is read.
    first = nullptr;
    // The task list lets go of the closed screen.
    Frame();
    EXPECT_EQ(PercAddScreen::scrollMemory, 1);

    IntrusivePtr<PercAddScreen> second = Open(Owning({}), 5, 2);
    // Only the scroll position is remembered, not the selection: row 0 is selected although the
    // view starts at row 1.
    EXPECT_EQ(second->GetFirstRow(), 1);
    EXPECT_EQ(second->GetList()->GetSelected(), 0);
    ScreenManager::Instance()->RemoveAll();
    second = nullptr;

    // A shorter list shows from its top.
    client->ownPlayer->flags = 0;
    // Without the moderator flag three rows remain. They fit into the seven cells, so a remembered
    // row has no effect.
    IntrusivePtr<PercAddScreen> shorter = Open(Owning({}), 5, 2);
    EXPECT_EQ(shorter->GetList()->GetItemCount(), 3);
    EXPECT_EQ(shorter->GetFirstRow(), 0);
}

TEST_F(PercAddStage, AnEmptyListLeavesTheArrowsWithoutEffect)
{
    // A remembered row beyond the end of the empty list must not carry over, and the selection
    // stays at -1 because there is no row to select.
    PercAddScreen::scrollMemory = 5;
    IntrusivePtr<PercAddScreen> picker = Open(Owning({}), 1, 2);
    ASSERT_EQ(picker->GetList()->GetItemCount(), 0);
    EXPECT_EQ(picker->GetFirstRow(), 0);
    for (const char* button : { "upbutton", "downbutton" }) {
        Click(picker->GetComponent(button));
        EXPECT_EQ(picker->GetList()->GetSelected(), -1) << button;
        EXPECT_EQ(picker->GetList()->GetScrollPos(), 0) << button;
    }
    EXPECT_FALSE(Shown(*picker, "percinfopanel"));
    EXPECT_FALSE(picker->GetComponent("okbutton")->IsEnabled());
    EXPECT_FALSE(picker->ChooseSelected());
}

TEST_F(PercAddStage, AClanManagerTakesTheClanTitleAndPerks)
{
    // The manager's owner kind decides both the title and the set of perks, so an id means
    // something else here: 1 is the clan banner, while for a unit it is the sharpshooter.
    auto clan = MakeCounted<StatManager>(StatManager::kOwnerClan);
    IntrusivePtr<PercAddScreen> picker = Open(clan, 3, 1);
    EXPECT_EQ(CaptionOf(*picker, "title"), FormatText(Text("Screen.Perc.TitleClan"), { 3 }));
    ASSERT_EQ(RowIds(*picker), (std::vector<int16_t> { 1, 2 }));
    EXPECT_EQ(CaptionOf(*picker, "name"), Text("perc.clan_banner") + "\n");
}

}
