/*
 * Tests the ordering, copying, stream form and texts of clan medals. A medal's order number
 * decides its place: negative orders are hidden, the others are shown, and a step of two between
 * shown medals is a visible gap. Renumber brings any list into that form, and the move, gap and
 * hide cases are checked against it through a compact "id:order" string. The later tests cover
 * lookup by time and id, taking orders from another list, reading and writing bytes, and the award
 * texts, which need language files and prototypes.
 */
#include "core/log/LogLevel.h"
#include "core/util/FileTime.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanMedalList.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using IdOrders = std::vector<std::pair<uint32_t, int16_t>>;

// Medals without prototypes, in the given list order.
ClanMedalList Medals(const IdOrders& medals)
{
    ClanMedalList list;
    // Prototype 0 is not looked up, so no prototype data is needed. The time is id * 100, which
    // gives the range test a distinct time for each medal.
    for (const auto& [id, order] : medals)
        list.medals.push_back(MakeCounted<ClanMedal>(id, 0, int64_t { id } * 100, order));
    return list;
}

// "id:order" of every medal in list order.
std::string Arrangement(const ClanMedalList& list)
{
    // Shows the position in the vector as well as the order number, so a list that is numbered but
    // not sorted is noticed.
    std::string text;
    for (const IntrusivePtr<ClanMedal>& medal : list.medals)
        text += (text.empty() ? "" : " ") + std::to_string(medal->id) + ":" + std::to_string(medal->order);
    return text;
}

// Two hidden medals, then three shown with a gap before the last.
const IdOrders kArranged = { { 1, -2 }, { 2, -1 }, { 3, 0 }, { 4, 1 }, { 5, 3 } };

TEST(ClanMedalOrder, RenumberSortsAndNumbersHiddenAndShownMedals)
{
    const struct {
        const char* name;
        IdOrders given;
        bool byIdOnly;
        std::string arranged;
    } cases[] = {
        { "wide gap", { { 1, -5 }, { 2, -1 }, { 3, 0 }, { 4, 1 }, { 5, 7 }, { 6, 8 } }, false, "1:-2 2:-1 3:0 4:1 5:3 6:4" },
        { "unsorted", { { 6, 8 }, { 5, 7 }, { 1, -5 }, { 4, 1 }, { 2, -1 }, { 3, 0 } }, false, "1:-2 2:-1 3:0 4:1 5:3 6:4" },
        { "equal orders", { { 1, 0 }, { 3, 0 }, { 2, 0 }, { 7, -4 }, { 9, -4 } }, false, "9:-2 7:-1 3:0 2:1 1:2" },
        { "first shown not at 0", { { 1, 40 }, { 2, 41 } }, false, "1:0 2:1" },
        { "sorted by id", { { 1, 0 }, { 5, 1 }, { 3, 2 } }, true, "5:0 3:1 1:2" },
        { "empty", {}, false, "" },
    };
    // Hidden medals are numbered up to -1 and shown ones from 0. In "wide gap" the jump from 1 to
    // 7 shrinks to a single gap, 1 to 3, and 8 becomes 4. Equal orders are sorted with the higher
    // id first and open no gap. Sorting by id alone runs from high to low and drops all gaps.
    for (const auto& c : cases) {
        ClanMedalList list = Medals(c.given);
        list.Renumber(c.byIdOnly);
        EXPECT_EQ(Arrangement(list), c.arranged) << c.name;
    }
}

TEST(ClanMedalOrder, RenumberStaysWithin16BitsForTheLargestList)
{
    // Pairs of equal orders two apart: every pair would open a gap.
    ClanMedalList list;
    for (size_t index = 0; index < ClanMedalList::kMaxMedals; ++index) {
        // Gives 0, 0, 2, 2, 4, 4 and so on. With a gap kept at each pair the numbers would run 0,
        // 1, 3, 4, 6, 7, three steps for two medals, and outgrow 16 bits in a long list.
        const auto order = static_cast<int16_t>(index / 2 * 2);
        // Ids start at 1 because MoveMedal refuses id 0.
        list.medals.push_back(MakeCounted<ClanMedal>(static_cast<uint32_t>(index + 1), 0, 0, order));
    }
    list.Renumber();
    for (size_t index = 1; index < list.medals.size(); ++index) {
        // A number that wrapped past the 16-bit maximum would turn negative and break the rising
        // order here.
        ASSERT_GT(list.medals[index]->order, list.medals[index - 1]->order) << index;
        ASSERT_LE(list.medals[index]->order, list.medals[index - 1]->order + 2) << index;
    }
    EXPECT_EQ(list.medals.front()->order, 0);
    // Moving the first medal behind the last puts it at the highest number. It must stay positive,
    // since a negative order would mean hidden.
    ASSERT_TRUE(list.MoveMedal(list.medals.front()->id, list.medals.back()->id, false));
    EXPECT_GT(list.medals.back()->order, 0);
}

TEST(ClanMedalOrder, MovePutsTheMedalBeforeOrAfterShownAndHiddenTargets)
{
    const struct {
        const char* name;
        uint32_t id;
        uint32_t target;
        bool before;
        std::string arranged;
    } cases[] = {
        { "shown before shown", 3, 5, true, "1:-2 2:-1 4:0 3:2 5:3" },
        { "shown after shown", 3, 4, false, "1:-2 2:-1 4:0 3:1 5:3" },
        { "shown before hidden", 5, 1, true, "5:-3 1:-2 2:-1 3:0 4:1" },
        { "shown after hidden", 5, 1, false, "1:-3 5:-2 2:-1 3:0 4:1" },
        { "hidden after shown", 1, 4, false, "2:-1 3:0 4:1 1:2 5:4" },
        { "hidden before hidden", 2, 1, true, "2:-2 1:-1 3:0 4:1 5:3" },
    };
    // The moved medal joins the side of its target, so a shown one next to a hidden one becomes
    // hidden, and the reverse. Gaps keep their place between the neighbours: moving 3 before 5
    // leaves 4 at 0, the gap, then 3 at 2 and 5 at 3.
    for (const auto& c : cases) {
        ClanMedalList list = Medals(kArranged);
        EXPECT_TRUE(list.MoveMedal(c.id, c.target, c.before)) << c.name;
        EXPECT_EQ(Arrangement(list), c.arranged) << c.name;
    }

    // A failed move leaves even an unnumbered list as it was.
    const IdOrders loose = { { 4, 9 }, { 3, 0 } };
    const struct {
        uint32_t id;
        uint32_t target;
    } refused[] = { { 3, 3 }, { 0, 3 }, { 3, 99 }, { 99, 3 } };
    // A medal onto itself, id 0, a missing target and a missing medal are refused. The order 9
    // before 0 would be rearranged if the list were renumbered before these checks.
    for (const auto& r : refused) {
        ClanMedalList list = Medals(loose);
        EXPECT_FALSE(list.MoveMedal(r.id, r.target, true)) << r.id << " " << r.target;
        EXPECT_EQ(Arrangement(list), "4:9 3:0");
    }
}

TEST(ClanMedalOrder, GapsOpenAndCloseOnlyBetweenTwoShownMedals)
{
    using Operation = bool (ClanMedalList::*)(uint32_t, bool);
    // Both operations share one signature, so the table can hold them as member pointers. The bool
    // picks the place before or after the medal.
    const Operation insert = &ClanMedalList::InsertGap;
    const Operation remove = &ClanMedalList::RemoveGap;
    const struct {
        const char* name;
        Operation operation;
        uint32_t id;
        bool before;
        bool done;
        std::string arranged;
    } cases[] = {
        { "insert after the first shown", insert, 3, false, true, "1:-2 2:-1 3:0 4:2 5:4" },
        { "insert before a shown one", insert, 4, true, true, "1:-2 2:-1 3:0 4:2 5:4" },
        { "insert before the first shown after hidden ones", insert, 3, true, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "insert where a gap is", insert, 4, false, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "insert after the last", insert, 5, false, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "insert before the first", insert, 1, true, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "insert between hidden ones", insert, 1, false, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "insert at a missing medal", insert, 99, true, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "remove the gap before", remove, 5, true, true, "1:-2 2:-1 3:0 4:1 5:2" },
        { "remove the gap after", remove, 4, false, true, "1:-2 2:-1 3:0 4:1 5:2" },
        { "remove where no gap is", remove, 4, true, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "remove before the first shown after hidden ones", remove, 3, true, false, "1:-2 2:-1 3:0 4:1 5:3" },
        { "remove after the last", remove, 5, false, false, "1:-2 2:-1 3:0 4:1 5:3" },
    };
    // Opening a gap after 3 shifts all later shown medals by one, so 4 goes from 1 to 2 and 5 from
    // 3 to 4, and the gap before 5 survives. The border between hidden and shown medals takes no
    // gap, nor do the ends of the list or a place that already has one.
    for (const auto& c : cases) {
        ClanMedalList list = Medals(kArranged);
        EXPECT_EQ((list.*c.operation)(c.id, c.before), c.done) << c.name;
        EXPECT_EQ(Arrangement(list), c.arranged) << c.name;
    }
}

TEST(ClanMedalOrder, HidingMovesAShownMedalAmongTheHiddenOnce)
{
    ClanMedalList list = Medals(kArranged);
    ASSERT_TRUE(list.HideMedal(4));
    // The hidden medal gets -10000 and keeps its position in the vector, while 5 closes up from 3
    // to 2. The list is out of order until the next Renumber, which sorts the medal first and
    // numbers it -3.
    EXPECT_EQ(Arrangement(list), "1:-2 2:-1 3:0 4:-10000 5:2");
    list.Renumber();
    EXPECT_EQ(Arrangement(list), "4:-3 1:-2 2:-1 3:0 5:2");
    EXPECT_EQ(list.CountHidden(), 3);
    // A second call must not move the medal again, so the arrangement is compared once more.
    EXPECT_FALSE(list.HideMedal(4)) << "already hidden";
    EXPECT_EQ(Arrangement(list), "4:-3 1:-2 2:-1 3:0 5:2");
    EXPECT_FALSE(list.HideMedal(99));
}

TEST(ClanMedalList, RangeCountsCopiesAndOrdersFromAnotherList)
{
    ClanMedalList list = Medals(kArranged);
    std::vector<IntrusivePtr<ClanMedal>> found;
    // Both ends are included: times 200, 300 and 400 give three medals. The output vector is
    // optional, as the next calls show.
    EXPECT_EQ(list.CountInRange(200, 400, &found), 3);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->id, 2u);
    EXPECT_EQ(list.CountInRange(400, 200), 0) << "from after to";
    EXPECT_EQ(list.CountInRange(500, 500), 1);
    EXPECT_EQ(list.FindById(4)->order, 1);
    EXPECT_EQ(list.FindById(99), nullptr);

    ClanMedalList copy;
    copy.CopyFrom(list);
    EXPECT_TRUE(copy.changed);
    EXPECT_EQ(Arrangement(copy), Arrangement(list));
    // Different pointers show that the medals themselves are copied, so changing one list leaves
    // the other alone.
    EXPECT_NE(copy.medals[0], list.medals[0]);
    EXPECT_EQ(copy.GetCount(), 5);

    ClanMedalList orders = Medals({ { 4, 1 }, { 5, 6 }, { 77, 0 } });
    // Orders are matched by id. Medal 5 takes 6, medal 4 already has 1 and stays unmarked, the
    // unknown 77 is ignored, and medals not named keep their order. The result is not renumbered,
    // so the wide step from 1 to 6 remains.
    EXPECT_TRUE(list.ApplyOrders(orders));
    EXPECT_TRUE(list.changed);
    EXPECT_EQ(Arrangement(list), "1:-2 2:-1 3:0 4:1 5:6");
    EXPECT_TRUE(list.FindById(5)->changed);
    EXPECT_FALSE(list.FindById(4)->changed);
    ClanMedalList same = Medals(kArranged);
    EXPECT_FALSE(same.ApplyOrders(Medals(kArranged)));
    EXPECT_FALSE(same.changed);
}

TEST(ClanMedalList, StreamFormAndRefusedCounts)
{
    BaseFile::ShortStringLengths = true;
    IntrusivePtr<MemoryFile> empty = MakeCounted<MemoryFile>();
    ClanMedalList().Write(*empty);
    // An empty list is just its 16-bit count of zero.
    EXPECT_EQ(Content(empty), (Bytes { 0, 0 }));

    // The count is followed by 16 bytes for each medal, low byte first: a 4-byte id, two bytes
    // that are 0 here, a 2-byte order and an 8-byte time. 0D 0C 0B 0A reads as 0x0A0B0C0D =
    // 168496141, and FF FF as order -1.
    const Bytes two = { 2, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1,
        2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    ClanMedalList list;
    IntrusivePtr<MemoryFile> input = Stream(two);
    input->Seek(0, BaseFile::kSeekBegin);
    ASSERT_TRUE(list.Read(*input));
    EXPECT_EQ(Arrangement(list), "168496141:-1 2:4");
    EXPECT_EQ(list.medals[0]->time, 0x0102030405060708LL);
    IntrusivePtr<MemoryFile> output = MakeCounted<MemoryFile>();
    list.Write(*output);
    EXPECT_EQ(Content(output), two);

    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The body is long enough for all 0x8000 medals, so only the count can be the reason for
    // refusing it.
    Bytes tooLarge(2 + 0x8000 * 16, 0);
    tooLarge[1] = 0x80;
    // These are a last medal short by one byte, a count of 3 with no body, and the count that is
    // too large.
    const Bytes refused[] = { Bytes(two.begin(), two.end() - 1), { 3, 0 }, tooLarge };
    for (const Bytes& bytes : refused) {
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        stream->Seek(0, BaseFile::kSeekBegin);
        EXPECT_FALSE(list.Read(*stream)) << bytes.size();
        // A failed read leaves the list empty and does not bring back the earlier medals.
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_TRUE(capture->ContainsAtLevel("ClanMedalList: 32768 medals refused", LogLevelWarning.value));
}

TEST(ClanAwardHint, TextsByPrototypeId)
{
    ASSERT_EQ(LinkProjectData({ "language" }), "");
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(0));
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        { 101, "Took 1st place in the clans' weekly fame rating." },
        { 110, "Took 10th place in the clans' weekly fame rating." },
        { 123, "Stayed among the top 3 clans of the fame rating for a month." },
        { 305, "Held 6 blockposts at the same time." },
        { 503, "Took 3rd place in a tournament of at least 5 clans." },
        { 510, "Took 10th place in a tournament of at least 100 clans." },
        { 621, "Among the top 10 clans with at least 250000 coins paid." },
        { 634, "Paid 400000 coins within 3 days." },
        { 901, "Founded in the first season." },
        { 1002, "Won 3 battles in a row, 10 times." },
        { 1003, "Won 5 battles in a row, 5 times." },
        { 100, "" },
        { 111, "" },
        { 1004, "" },
        { -101, "" },
    };
    // The texts depend on the prototype id alone. Ids 100 and 111 lie just outside the range 101
    // to 110 and give nothing, as does -101, so the sign is not dropped.
    for (const auto& c : cases)
        EXPECT_EQ(FormatClanAwardHint(c.id), c.text) << c.id;
}

TEST(ClanAwardHint, MedalLooksUpItsPrototypeAndDescribesItself)
{
    TempFolder folder;
    // A medal looks up its prototype when it is constructed, so the prototypes must be in place
    // before the first one is made.
    UseDataPrototypes(folder);
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(0));
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    EXPECT_EQ(MakeCounted<ClanMedal>(1, 0, 0, 0)->proto, nullptr);
    // Must come before the medal with prototype 77, whose warning holds the same text.
    EXPECT_FALSE(capture->Contains("Clan Award prototype not found!")) << "prototype 0 is not looked up";
    EXPECT_EQ(MakeCounted<ClanMedal>(1, 77, 0, 0)->proto, nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Clan Award prototype not found! ID: 77", LogLevelWarning.value));

    // The id is above the signed 32-bit maximum, so a signed conversion would show as a negative
    // number in the diagnostic line below.
    auto medal = MakeCounted<ClanMedal>(4000000000u, 1, MakeFileTime(2026, 3, 14, 9, 5, 7), -3);
    ASSERT_NE(medal->proto, nullptr);
    EXPECT_EQ(medal->proto->id, 1);
    EXPECT_EQ(medal->GetIconMarkup(false), "#{clanaward1s}");
    const std::string hint = "#[*0]#{clanaward1}\n#[*0]#[@1]First of the week\n#[*0]#[@0]\n"
                             "#[*0]#[@0]#{!0xFF33FFFF}(14/03/2026 09:05:07)";
    EXPECT_EQ(medal->GetHint(), hint);

    IntrusivePtr<Player> player = MakeCounted<Player>();
    // This flag on the session's player adds the line with prototype, id and order; the rest of
    // the hint stays the same.
    player->flags = Player::kFlagDiagnostics;
    SessionState::Instance()->AttachStores({ &player, nullptr, nullptr, nullptr, nullptr });
    EXPECT_EQ(medal->GetHint(), hint + "\n#{!0xFF999999}ProtoID: 1, ID: 4000000000, Order: -3");
    // The session holds the address of the local pointer, so it is detached before that goes out
    // of scope.
    SessionState::Instance()->DetachStores();

    // Setting the order it already has must not mark the medal as changed; only a different value
    // does.
    medal->SetOrder(-3);
    EXPECT_FALSE(medal->changed);
    medal->SetOrder(2);
    EXPECT_TRUE(medal->changed);
}

}
