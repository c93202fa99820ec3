/*
 * Checks sets of nodes cut from one texture and described by an XML file. The fixture writes an
 * image and a set file to a temporary folder, and the PackedNodeSet constructor reads the file
 * from top to bottom, so the texture and the count have to come before the entries that need them.
 * An entry fills the slot named by its index, with a rectangle of its own or with an earlier
 * slot's node. Entries that cannot be used leave their slot empty. Refused counts, wrong indices
 * and a missing image are also looked for in the log.
 */
#include "media/PackedNodeSet.h"
#include "support/BmpFile.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Entry(const std::string& children)
{
    return "<packednode>" + children + "</packednode>";
}

class PackedSets : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    // Started from the folder, so it has to stay below it: members are built in the order they are
    // declared.
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };

    // The image must be on disk before a set that names it is made, because the set loads its
    // texture while it is being built.
    void SetUp() override { WriteBmpFile(folder / "faces.bmp", 32, 16, 0x336699); }

    // Each file is read once: another body needs another name.
    IntrusivePtr<PackedNodeSet> Make(const std::string& body, const std::string& name = "set.xml")
    {
        folder.WriteFile(name, "<packed>" + body + "</packed>");
        return MakeCounted<PackedNodeSet>(folder / name);
    }
    // The slash binds tighter than the plus, so the full path is joined first and the tags are put
    // round it.
    std::string Texture() const { return "<texture>" + folder / "faces.bmp" + "</texture>"; }
    // The least an entry needs to make a node: an index inside the slots and a size. The texture
    // offset and the anchor are left to their defaults.
    static std::string Rect(int index)
    {
        return "<index>" + std::to_string(index) + "</index><width>4</width><height>6</height>";
    }
};

TEST_F(PackedSets, ReadsRectanglesOfOneTexture)
{
    // The entries come in the order 1, 0, 2, which shows that the index and not the position in
    // the file picks the slot. Slot 3 gets no entry and stays null.
    IntrusivePtr<PackedNodeSet> set = Make(Texture() + "<width>32</width><height>16</height><count>4</count>"
        + Entry("<index>1</index><width>4</width><height>6</height><textureoffsetx>8</textureoffsetx>"
                "<textureoffsety>2</textureoffsety><anchorx>1</anchorx><anchory>5</anchory><unknown>9</unknown>")
        + Entry(Rect(0)) + Entry(Rect(2) + "<fliphorizontal>1</fliphorizontal>"));
    EXPECT_EQ(set->GetSource(), folder / "set.xml");
    EXPECT_EQ(set->GetWidth(), 32);
    EXPECT_EQ(set->GetHeight(), 16);
    ASSERT_TRUE(set->GetTexture());
    EXPECT_EQ(set->GetTexture()->GetWidth(), 32);
    ASSERT_EQ(set->GetNodes().size(), 4u);

    const SceneNode& one = *set->GetNodes()[1];
    const SpriteGeometry& g = one.GetGeometry();
    EXPECT_EQ(g.width, 4);
    EXPECT_EQ(g.height, 6);
    EXPECT_EQ(g.textureX, 8);
    EXPECT_EQ(g.textureY, 2);
    EXPECT_EQ(g.anchorX, 1);
    EXPECT_EQ(g.anchorY, 5);
    EXPECT_EQ(one.GetTexture()->GetDynamicTexture(), set->GetTexture());
    EXPECT_EQ(one.GetScale(), Vector2(1, 1));

    EXPECT_EQ(set->GetNodes()[0]->GetGeometry().anchorX, 0) << "without an anchor: the top-left corner";
    // Mirroring is done by a negative x scale; the rectangle itself is not changed.
    EXPECT_EQ(set->GetNodes()[2]->GetScale(), Vector2(-1, 1));
    EXPECT_FALSE(set->GetNodes()[3]);
}

TEST_F(PackedSets, EntriesOutsideTheSlotsOrWithoutSizeOrTextureAreSkipped)
{
    // Four slots take indices 0 to 3, so 5 and -1 are skipped. The first entry precedes the
    // texture, the one for slot 2 has no height, and the last one has no index.
    IntrusivePtr<PackedNodeSet> set = Make("<count>4</count>" + Entry(Rect(0)) + Texture() + Entry(Rect(0))
        + Entry(Rect(1)) + Entry(Rect(5)) + Entry(Rect(-1)) + Entry("<index>2</index><width>4</width>")
        + Entry("<width>4</width><height>4</height>"));
    ASSERT_EQ(set->GetNodes().size(), 4u);
    EXPECT_TRUE(set->GetNodes()[0]) << "the texture came before the second entry";
    EXPECT_TRUE(set->GetNodes()[1]);
    EXPECT_FALSE(set->GetNodes()[2]);
    EXPECT_FALSE(set->GetNodes()[3]);
}

TEST_F(PackedSets, IdentityEntriesReuseEarlierSlots)
{
    // An identity must be lower than the entry's own index and is looked up at the moment the
    // entry is read. Slot 3 mirrors slot 1 and so needs a copy, while slots 4 and 5 share nodes.
    // Slot 6 points at slot 2, which is empty. Slot 7 names itself, which counts as no identity,
    // so its own size of 2 by 2 is used.
    IntrusivePtr<PackedNodeSet> set = Make(Texture() + "<count>8</count>" + Entry(Rect(1))
        + Entry("<index>3</index><identityindex>1</identityindex><fliphorizontal>1</fliphorizontal>")
        + Entry("<index>4</index><identityindex>1</identityindex>")
        + Entry("<index>5</index><identityindex>3</identityindex>")
        + Entry("<index>6</index><identityindex>2</identityindex>")
        + Entry("<index>2</index><identityindex>2</identityindex>")
        + Entry("<index>7</index><identityindex>7</identityindex><width>2</width><height>2</height>"));
    const auto& nodes = set->GetNodes();
    ASSERT_TRUE(nodes[3]);
    EXPECT_NE(nodes[3], nodes[1]);
    EXPECT_EQ(nodes[3]->GetScale(), Vector2(-1, 1));
    EXPECT_EQ(nodes[3]->GetGeometry().width, 4);
    EXPECT_EQ(nodes[4], nodes[1]) << "unflipped: the very node";
    EXPECT_EQ(nodes[5], nodes[3]) << "a mirrored node is shared as it is";
    EXPECT_FALSE(nodes[6]) << "an empty identity gives nothing";
    EXPECT_FALSE(nodes[2]) << "an identity not below the index is none, and no size was given";
    ASSERT_TRUE(nodes[7]);
    EXPECT_EQ(nodes[7]->GetGeometry().width, 2);
}

TEST_F(PackedSets, ACountAfterTheEntriesResizesTheSlots)
{
    // The second count applies to slots already filled: going from 4 to 2 drops the node in slot 3
    // and keeps the one in slot 0. Growing, as in the next set, adds empty slots at the end.
    IntrusivePtr<PackedNodeSet> set
        = Make(Texture() + "<count>4</count>" + Entry(Rect(0)) + Entry(Rect(3)) + "<count>2</count>");
    ASSERT_EQ(set->GetNodes().size(), 2u);
    EXPECT_TRUE(set->GetNodes()[0]);
    set = Make(Texture() + "<count>1</count>" + Entry(Rect(0)) + "<count>3</count>", "grown.xml");
    ASSERT_EQ(set->GetNodes().size(), 3u);
    EXPECT_TRUE(set->GetNodes()[0]);
    EXPECT_FALSE(set->GetNodes()[2]);
}

TEST_F(PackedSets, CountsBeyondTheLimitAreRefusedAndNumbersBounded)
{
    // A refused count leaves no slots at all, so the entry for index 0 that follows has nowhere to
    // go. The count is not cut down to the limit.
    const char* const counts[] = { "2000000000", "-1", "65537" };
    for (const char* count : counts) {
        IntrusivePtr<PackedNodeSet> set = Make(Texture() + "<count>" + count + "</count>" + Entry(Rect(0)),
            std::string("count") + count + ".xml");
        EXPECT_TRUE(set->GetNodes().empty()) << count;
        EXPECT_TRUE(log->ContainsAtLevel(std::string("node count ") + count + " refused", LogLevelWarning.value));
    }
    // Numbers too large for a rectangle are brought to the limit with their sign kept, and the
    // node is still made.
    IntrusivePtr<PackedNodeSet> set = Make(Texture() + "<count>1</count>"
        + Entry("<index>0</index><width>1e10</width><height>6</height><textureoffsetx>-1e12</textureoffsetx>"),
        "huge.xml");
    ASSERT_EQ(set->GetNodes().size(), 1u);
    ASSERT_TRUE(set->GetNodes()[0]);
    EXPECT_FLOAT_EQ(set->GetNodes()[0]->GetGeometry().width, SpriteGeometry::kMaxExtent);
    EXPECT_FLOAT_EQ(set->GetNodes()[0]->GetGeometry().textureX, -SpriteGeometry::kMaxExtent);
}

TEST_F(PackedSets, CreateNodeCopiesTheSlot)
{
    IntrusivePtr<PackedNodeSet> set = Make(Texture() + "<count>3</count>" + Entry(Rect(0)));
    IntrusivePtr<SceneNode> copy = set->CreateNode(0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, set->GetNodes()[0]);
    EXPECT_EQ(copy->GetGeometry().width, 4);
    // An empty slot is a normal answer: null without a warning. This is checked before the wrong
    // indices below, since those put the very message into the log.
    EXPECT_FALSE(set->CreateNode(1));
    EXPECT_FALSE(log->Contains("invalid node index"));
    // The two values just outside the valid range of 0 to 2. They return null as well, but with a
    // warning that names the file and the index.
    for (int index : { -1, 3 }) {
        EXPECT_FALSE(set->CreateNode(index));
        EXPECT_TRUE(log->ContainsAtLevel(
            "PackedNodeSet \"" + folder / "set.xml" + "\": invalid node index: " + std::to_string(index),
            LogLevelWarning.value));
    }
}

TEST_F(PackedSets, FailuresLeaveTheSetEmptyOrWithoutImage)
{
    auto missing = MakeCounted<PackedNodeSet>(folder / "missing.xml");
    EXPECT_FALSE(missing->GetTexture());
    EXPECT_TRUE(missing->GetNodes().empty());

    // A missing image differs from a missing file: the texture object exists with handle 0, and
    // the entries are still read. Callers cannot take a texture that is not null as a sign that
    // the image was loaded.
    IntrusivePtr<PackedNodeSet> set
        = Make("<texture>" + folder / "none.png" + "</texture><count>1</count>" + Entry(Rect(0)), "bad.xml");
    EXPECT_TRUE(log->ContainsAtLevel(
        "Failed to open texture \"" + folder / "none.png" + "\" in DynamicTexture constructor", LogLevelError.value));
    ASSERT_TRUE(set->GetTexture());
    EXPECT_EQ(set->GetTexture()->GetHandle(), 0u);
    EXPECT_TRUE(set->GetNodes()[0]) << "nodes are made on the empty texture all the same";
}

}
