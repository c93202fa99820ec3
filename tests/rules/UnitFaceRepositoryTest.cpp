/*
 * Checks how outfit elements are read from a listed set of XML files, looked up by id, category
 * and gender, and turned into a hint text and a preview. Some cases run on the prototype data that
 * the fixture sets up; the others write a folder of their own and pass it to Load. The log counts
 * as a result too: the fixture attaches a capture before the case body runs, so load counts and
 * warnings can be compared afterwards. The first case needs a repository that nothing has loaded
 * yet, as it checks the state before Preload.
 */
#include "core/app/Application.h"
#include "rules/UnitFaceRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Categories run from 0 to 12.
constexpr int32_t kCategories = 13;
// Genders to look up; in an element's forgender, 0 means that it fits both.
constexpr int32_t kMale = 1;
constexpr int32_t kFemale = 2;

std::string Element(const std::string& children)
{
    return "<unitfaceelement>" + children + "</unitfaceelement>";
}

// The type is a plain number here, so a case can also write values that the reader has to drop,
// such as -1 or 27.
std::string Part(int32_t type, const std::string& visual)
{
    return "<part><type>" + std::to_string(type) + "</type><visual>" + visual + "</visual></part>";
}

// Gives the captured warnings as one text, so comparing it with "" proves that there was none.
std::string Warnings(const LogCapture& capture)
{
    return capture.TextsFromLevel(LogLevelWarning.value);
}

class UnitFaces : public testing::Test {
protected:
    // The capture is attached last but still before the case body, so it covers what the
    // repository logs while it loads.
    UnitFaces()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        m_log = LogCapture::AttachToMainLog();
    }

    // An outfit folder of the test's own with the files in list order.
    std::string OwnFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string list = "<list>";
        for (const auto& [name, content] : files) {
            list += "<file>" + name + "</file>";
            // An empty content lists the name without writing the file, which is how a case gets a
            // missing file. A file that exists but holds no element needs some text, such as a
            // lone XML comment.
            if (!content.empty())
                m_folder.WriteFile(name, content);
        }
        m_folder.WriteFile("filelist.xml", list + "</list>");
        return m_folder.Path() + "/";
    }

    // Used for the prototypes and by OwnFolder alike. A second OwnFolder call in one case replaces
    // the list, but files written by the first call stay on disk.
    TempFolder m_folder;
    IntrusivePtr<LogCapture> m_log;
};

TEST_F(UnitFaces, TheOutfitTreeLoadsCleanlyWithDefaultsForEveryCategoryAndGender)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    // These three checks must come before Preload: the layer order is there without any element,
    // and asking for id 0 must not start a load.
    EXPECT_FALSE(repository->GetLayerOrder().empty());
    EXPECT_EQ(repository->FindElement(0), nullptr);
    EXPECT_FALSE(repository->IsLoaded()) << "id 0 loads nothing";

    repository->Preload();
    EXPECT_TRUE(m_log->Contains("UnitFaceRepository: element loaded: 68"));
    EXPECT_EQ(Warnings(*m_log), "");
    // 13 categories times 2 genders: each of the 26 pairs needs at least one default, or a unit
    // could be left with nothing to show there.
    for (int32_t category = 0; category < kCategories; ++category) {
        for (int32_t gender : { kMale, kFemale }) {
            std::vector<uint16_t> ids = repository->FindAllMatching(category, gender);
            ASSERT_FALSE(ids.empty()) << category << " " << gender;
            IntrusivePtr<UnitFaceElement> element = repository->FindElement(ids.front());
            EXPECT_TRUE(element->permanent);
            EXPECT_FALSE(element->parts.empty());
            // The first part's visual must lead to a node set, so a wrong path in the data fails
            // here.
            EXPECT_NE(repository->GetNodes().GetSet(element->parts.front().visual, 0), nullptr);
        }
    }
    for (uint16_t id = 14; id <= 19; ++id)
        EXPECT_NE(repository->FindElement(id), nullptr) << id;
    std::set<uint8_t> colors;
    // Collects the colours of the whole group that element 301 belongs to, not just its own
    // colour.
    repository->ListGroupColors(301, colors);
    EXPECT_EQ(colors, (std::set<uint8_t> { 1, 2, 3 }));
    ASSERT_NE(repository->FindElement(400), nullptr);
    EXPECT_TRUE(repository->FindElement(400)->remover);
    EXPECT_EQ(repository->FindFirstMatching(7, 2)->id, 301);
    EXPECT_EQ(repository->FindFirstMatching(0, 0)->id, 14) << "the smallest id";
}

TEST_F(UnitFaces, ReadsFlagsPartsAndLogsWhatItSkips)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    std::string folder = OwnFolder({
        { "a.xml", Element("<id>500</id><category>2</category><remover>no</remover>"
                           + Part(3, "/x.xml") + Part(-1, "/a.xml") + Part(27, "/b.xml")
                           + "<part><visual>/c.xml</visual></part>") },
        { "missing.xml", "" },
        { "empty.xml", "<!-- nothing -->" },
        { "zero.xml", Element("<category>1</category>") },
        { "group.xml", "<group><note/>" + Element("<id>501</id><default/><group>4</group><color>260</color>")
                           + Element("<vip/>") + "</group>" },
        { "b.xml", Element("<id>500</id><category>5</category><permanent/>") },
        { "other.xml", "<stuff><id>9</id></stuff>" },
    });
    repository->Load(folder);

    EXPECT_TRUE(m_log->Contains("UnitFaceRepository: element loaded: 3"));
    EXPECT_TRUE(m_log->Contains("FaceElement file not found: missing.xml"));
    EXPECT_TRUE(m_log->Contains("Empty UnitFaceElement file: empty.xml"));
    EXPECT_TRUE(m_log->Contains("UnitFaceRepository: invalid face element: zero.xml"));
    EXPECT_TRUE(m_log->Contains("UnitFaceRepository: invalid face element in file: group.xml"));
    EXPECT_TRUE(m_log->Contains("Invalid Face element: "));

    IntrusivePtr<UnitFaceElement> later = repository->FindElement(500);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->category, 5) << "the later file wins";
    EXPECT_TRUE(later->permanent);
    EXPECT_EQ(repository->FindElement(9), nullptr);

    IntrusivePtr<UnitFaceElement> grouped = repository->FindElement(501);
    ASSERT_NE(grouped, nullptr);
    EXPECT_TRUE(grouped->permanent) << "a default is permanent";
    // The colour is kept in 8 bits, so 260 wraps to 260 - 256 = 4.
    EXPECT_EQ(grouped->color, 4);
    std::set<uint8_t> colors;
    // Element 500 now comes from b.xml, which names no group; group 0 means no group and yields no
    // colours.
    repository->ListGroupColors(500, colors);
    EXPECT_TRUE(colors.empty()) << "group 0";

    // This is the same folder as before, so a.xml still has its earlier text although its content
    // is empty here. a2.xml comes later in the list with the same id 500, so its element is the
    // one checked below.
    repository->Load(OwnFolder({ { "a.xml", "" }, { "a2.xml", Element("<id>500</id><category>2</category>"
        "<remover>no</remover>" + Part(3, "/x.xml") + Part(-1, "/a.xml") + Part(27, "/b.xml")) } }));
    IntrusivePtr<UnitFaceElement> first = repository->FindElement(500);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->remover) << "presence alone sets the flag";
    ASSERT_EQ(first->parts.size(), 1u) << "types outside 0 to 26 are dropped";
    EXPECT_EQ(first->parts[0].type, 3);
    // A part without a swaptype reads as -1, which keeps it apart from type 0.
    EXPECT_EQ(first->parts[0].swaptype, -1);
}

// For category 3, id 13 drops out because permanent alone does not make a default, and id 14
// because of its category. Id 9 stands last in the file but first in the result, so the order is
// by id and not by file.
TEST_F(UnitFaces, FindAllMatchingKeepsDefaultsOfTheCategoryForTheGenderOrBoth)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    repository->Load(OwnFolder({ { "all.xml", "<group>"
        + Element("<id>10</id><category>3</category><forgender>0</forgender><default/>")
        + Element("<id>11</id><category>3</category><forgender>1</forgender><default/>")
        + Element("<id>12</id><category>3</category><forgender>2</forgender><default/>")
        + Element("<id>13</id><category>3</category><forgender>2</forgender><permanent/>")
        + Element("<id>14</id><category>4</category><forgender>2</forgender><default/>")
        + Element("<id>9</id><category>3</category><forgender>2</forgender><default/>") + "</group>" } }));
    EXPECT_EQ(repository->FindAllMatching(3, kFemale), (std::vector<uint16_t> { 9, 10, 12 }));
    EXPECT_EQ(repository->FindAllMatching(3, kMale), (std::vector<uint16_t> { 10, 11 }));
}

TEST_F(UnitFaces, HintsShowTheExpiryOnlyForTimeLimitedElementsWithinTheRange)
{
    UnitFaceElement element;
    element.id = 300;
    // Only the id is set on the element, so the name has to come from the prototype data for id
    // 300.
    const std::string name = "Red hat";
    struct Case {
        int32_t days;
        bool permanent;
        std::string expected;
    };
    // The expiry line shows for 3 and 9999 days, but not for 0, negative values or 10000, and a
    // permanent element leaves it out whatever the days are.
    const Case cases[] = {
        { 0, false, name },
        { 10000, false, name },
        { -5, false, name },
        { 3, true, name },
        { 3, false, name + "\n#{!0xFFFF4040}Expires in 3 days#{!}" },
        { 9999, false, name + "\n#{!0xFFFF4040}Expires in 9999 days#{!}" },
    };
    for (const Case& test : cases) {
        element.permanent = test.permanent;
        EXPECT_EQ(element.BuildHint(test.days), test.expected) << test.days;
    }
}

TEST_F(UnitFaces, PreviewsDrawTheElementsLayersAndAHeadUnderHeadwear)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    IntrusivePtr<SceneNode> body = repository->FindElement(100)->CreatePreview();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetChildren()->Size(), 1u) << "category 0 has no head dummy";
    IntrusivePtr<SceneNode> hat = repository->FindElement(300)->CreatePreview();
    // The hat has one child more than the body: the head dummy. The first child is the frame that
    // holds the drawn layer.
    ASSERT_EQ(hat->GetChildren()->Size(), 2u);
    auto* frame = dynamic_cast<SceneNode*>(hat->GetChildren()->Nodes().front().Get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetChildren()->Size(), 1u) << "one layer drawn";
    EXPECT_EQ(frame->GetPosition().y, -13.0f);
}

}
