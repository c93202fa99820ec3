/*
 * Writes a one-node packed set over a plain 8 by 4 bitmap and reads back what the repository makes
 * of it. GetSet loads by file path and colour balance, and GetItem by resource path. A repeated
 * request has to give the same object, and a missing file or an empty path a null one. The colour
 * checks go through FirstPixel, which reads the set's dynamic texture.
 */
#include "gui/PackedNodeRepository.h"
#include "support/BmpFile.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class PackedRepository : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    PackedNodeRepository repository;

    void SetUp() override
    {
        WriteBmpFile(folder / "faces.bmp", 8, 4, 0x336699);
        folder.WriteFile("set.xml", "<packed><texture>" + folder / "faces.bmp" + "</texture><count>1</count>"
                "<packednode><index>0</index><width>4</width><height>4</height></packednode></packed>");
    }

    static uint32_t FirstPixel(const PackedNodeSet& set)
    {
        const IntrusivePtr<DynamicTexture>& texture = set.GetTexture();
        // The pixel is copied out between BeginDraw and EndDraw, so nothing of the texture is used
        // after the drawing has ended.
        texture->BeginDraw(0, 0, 0, 0);
        uint32_t pixel = texture->GetPixel(0, 0);
        texture->EndDraw();
        return pixel;
    }
};

TEST_F(PackedRepository, BalancesAreTintedCopiesOfTheSource)
{
    std::string path = folder / "set.xml";
    IntrusivePtr<PackedNodeSet> source = repository.GetSet(path, 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(FirstPixel(*source), 0xFF336699u);

    // Red 0x33 combined with 0xCC gives 0xFF, while green 0x66 and blue 0x99 meet zero and stay.
    // The leading FF of the balance takes no part.
    IntrusivePtr<PackedNodeSet> red = repository.GetSet(path, 0xFFCC0000);
    ASSERT_TRUE(red);
    EXPECT_NE(red, source);
    EXPECT_EQ(FirstPixel(*red), 0xFFFF6699u) << "only the low 24 bits tint";
    EXPECT_EQ(FirstPixel(*source), 0xFF336699u) << "the source keeps its own texture";
    EXPECT_EQ(red->GetNodes().front()->GetTexture()->GetDynamicTexture(), red->GetTexture());

    EXPECT_EQ(repository.GetSet(path, 0xFFCC0000), red);
    EXPECT_NE(repository.GetSet(path, 0x00CC0000), red) << "kept under the full 32-bit balance";
    EXPECT_EQ(repository.GetSet(path, 0), source);
}

TEST_F(PackedRepository, ItemsAreKeptByResourcePath)
{
    // The resource path resolves to the relative data\faces\set.xml, so the working directory has
    // to be the folder that holds the data tree.
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    std::filesystem::create_directories("data/faces");
    std::filesystem::copy_file(folder / "set.xml", "data/faces/set.xml");
    IntrusivePtr<PackedNodeRepository::Item> item = repository.GetItem("/faces/set.xml");
    ASSERT_TRUE(item);
    // Slash direction and letter case do not make a second item.
    EXPECT_EQ(repository.GetItem("\\Faces\\Set.xml"), item);
    EXPECT_EQ(item->GetSet(0)->GetSource(), "data\\faces\\set.xml");
    EXPECT_FALSE(repository.GetItem(""));

    EXPECT_FALSE(repository.GetSet(folder / "missing.xml", 0));
    EXPECT_TRUE(log->ContainsAtLevel("Failed to load packed node from " + folder / "missing.xml", LogLevelError.value));
}

TEST_F(PackedRepository, ASourceWithoutTextureGivesUntintedBalances)
{
    folder.WriteFile("bare.xml", "<packed><count>2</count></packed>");
    // The balance is not zero, yet with no texture to tint the set is still made, and its two
    // nodes come from the count alone.
    IntrusivePtr<PackedNodeSet> set = repository.GetSet(folder / "bare.xml", 0x123456);
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->GetTexture());
    EXPECT_EQ(set->GetNodes().size(), 2u);
}

}
