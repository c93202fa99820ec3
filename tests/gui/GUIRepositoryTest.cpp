/*
 * Checks how a repository XML file turns into font names that resolve to files, node aliases that
 * can be spawned, and icon sets handed to the icon manager. Each test passes the XML elements to
 * Load, then asks the repository or the singletons that depend on it for the result, and reads the
 * log where the outcome shows only there. The last load is what counts: a good one replaces the
 * whole content, a failed one leaves it alone.
 */
#include "gui/GUIRepository.h"
#include "RepositoryFixture.h"
#include "gui/IconManager.h"
#include "gui/NodeTemplateCache.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GuiRepository = RepositoryFixture;

// The unknown element is skipped without failing the load. Three font aliases are written but the
// log counts 2, because the second "normal" overwrites the first instead of adding an entry.
TEST_F(GuiRepository, FontAliasesNameFontFilesAndTheLaterAliasWins)
{
    ASSERT_TRUE(Load("<fontalias name=\"normal\" file=\"/fonts/a.xml\"/><unknown name=\"x\"/>"
                     "<fontalias name=\"Bold\" file=\"/fonts/b.xml\"/>"
                     "<fontalias name=\"normal\" file=\"/fonts/c.xml\"/>"));
    EXPECT_EQ(repository->GetFontFile("normal"), "/fonts/c.xml");
    EXPECT_EQ(repository->GetFontFile("Bold"), "/fonts/b.xml");
    EXPECT_EQ(repository->GetFontFile("bold"), "") << "names are compared exactly";
    EXPECT_EQ(repository->GetFilePath(), folder / "repository.xml");
    EXPECT_TRUE(log->ContainsAtLevel("* Font aliases loaded: 2", LogLevelInfo.value));
    EXPECT_TRUE(log->ContainsAtLevel("* Node aliases loaded: 0", LogLevelInfo.value));
}

TEST_F(GuiRepository, EveryLoadReadsTheFileAfreshAndReplacesEverything)
{
    ASSERT_TRUE(Load("<fontalias name=\"a\" file=\"a.xml\"/><nodealias name=\"glow\"><layer>3</layer></nodealias>"));
    ASSERT_TRUE(Load("<fontalias name=\"b\" file=\"b.xml\"/>"));
    EXPECT_EQ(repository->GetFontFile("a"), "");
    EXPECT_EQ(repository->GetFontFile("b"), "b.xml");
    EXPECT_FALSE(repository->SpawnNodeAlias("glow", 0));

    // The path must also stay that of the last good load, so this runs after a successful one.
    EXPECT_FALSE(repository->Load(folder / "missing.xml"));
    EXPECT_TRUE(
        log->ContainsAtLevel("Unable to load XML data from file " + folder / "missing.xml", LogLevelError.value));
    EXPECT_EQ(repository->GetFontFile("b"), "b.xml") << "a failed load keeps what was there";
    EXPECT_EQ(repository->GetFilePath(), folder / "repository.xml");
}

TEST_F(GuiRepository, NodeAliasesSpawnCopiesShiftedToTheirStart)
{
    ASSERT_TRUE(Load("<nodealias name=\"glow\"><layer>3</layer><lifetime>500</lifetime>"
                     "<node><layer>4</layer></node></nodealias>"));
    EXPECT_FALSE(repository->SpawnNodeAlias("missing", 0));

    // A start of 0 means the current clock time, so the lifetime of 500 ends at Now() + 500.
    IntrusivePtr<SceneNode> now = repository->SpawnNodeAlias("glow", 0);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetLayer(), 3);
    EXPECT_EQ(now->GetExpiry(), clock.Now() + 500);
    ASSERT_TRUE(now->HasChildren());

    // Any other start is taken as an absolute time: 7000 + 500 = 7500, whatever the clock says.
    IntrusivePtr<SceneNode> later = repository->SpawnNodeAlias("glow", 7000);
    EXPECT_EQ(later->GetExpiry(), 7500);
    EXPECT_NE(later, now);
    EXPECT_EQ(repository->SpawnNodeAlias("glow", 0)->GetExpiry(), clock.Now() + 500)
        << "the alias itself is not shifted";
}

TEST_F(GuiRepository, NodeDescriptionsReachTheAliases)
{
    // "halo" refers to "glow", which stands before it in the file and is therefore already known
    // when "halo" is read.
    ASSERT_TRUE(Load("<nodealias name=\"glow\"><layer>3</layer></nodealias>"
                     "<nodealias name=\"halo\"><node nodename=\"glow\"/></nodealias>"));
    folder.WriteFile("node.xml", "<node><node nodename=\"halo\"/><node nodename=\"none\"/></node>");
    IntrusivePtr<SceneNode> node = NodeTemplateCache::Instance()->LoadFromFile(folder / "node.xml", nullptr);
    ASSERT_TRUE(node && node->HasChildren());
    // Two child nodes are written, but "none" names no alias and is dropped, which leaves one.
    ASSERT_EQ(node->GetChildren()->Size(), 1u);
    auto halo = DynamicPtrCast<SceneNode>(node->GetChildren()->Nodes().front());
    ASSERT_TRUE(halo->HasChildren()) << "an alias made of an earlier alias";
    auto glow = DynamicPtrCast<SceneNode>(halo->GetChildren()->Nodes().front());
    EXPECT_EQ(glow->GetLayer(), 3);
    EXPECT_NE(glow, repository->FindNodeAlias("glow")) << "a copy of the alias";

    // The replace element puts the alias in place of the node being read, so layer 3 of "glow"
    // wins over the layer 1 written before it.
    folder.WriteFile("replaced.xml", "<node><layer>1</layer><replace nodename=\"glow\"/></node>");
    EXPECT_EQ(NodeTemplateCache::Instance()->LoadFromFile(folder / "replaced.xml", nullptr)->GetLayer(), 3);
}

TEST_F(GuiRepository, IconSetsGoToTheIconManager)
{
    folder.WriteFile("icons.xml", "<icons><icon name=\"coin\"><node><layer>2</layer></node></icon></icons>");
    // A set that can't be read costs only an error line: Load still succeeds and the icons of the
    // other set are there.
    ASSERT_TRUE(Load("<iconset>" + folder / "icons.xml" + "</iconset><iconset>" + folder / "none.xml" + "</iconset>"));
    EXPECT_TRUE(IconManager::Instance()->FindIcon("coin"));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to load icons from file: " + folder / "none.xml", LogLevelError.value));
}

}
