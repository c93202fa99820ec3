/*
 * Checks a set of three modification ids: its level, words, comparison by slot, byte form and
 * display name. An id of 0 marks an empty slot, and ids above 56 are kept but have no word and no
 * level.
 */
#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"
#include "rules/ModificationSet.h"
#include "support/Bytes.h"
#include "support/DataItems.h"

#include <gtest/gtest.h>

namespace {

ModificationSet Set(uint8_t a, uint8_t b, uint8_t c)
{
    ModificationSet set;
    set.ids = { a, b, c };
    return set;
}

TEST(ModificationSet, LevelsWordsAndEqualityBySlot)
{
    struct Case {
        ModificationSet set;
        int16_t level;
    };
    // Levels come from a table, not from the ids: 4, 17 and 12 give 15. The ids 57 and 255 lie
    // past its end and add nothing.
    const Case cases[] = {
        { Set(0, 0, 0), 0 },
        { Set(4, 17, 12), 15 },
        { Set(1, 56, 30), 9 },
        { Set(57, 255, 0), 0 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.set.GetLevel(), test.level);
    EXPECT_STREQ(ModificationSet::GetWord(1), "durable");
    EXPECT_STREQ(ModificationSet::GetWord(56), "regenerating");
    EXPECT_STREQ(ModificationSet::GetWord(0), "");
    EXPECT_STREQ(ModificationSet::GetWord(57), "");
    EXPECT_EQ(ModificationSet::GetLevelOf(255), 0);

    EXPECT_FALSE(Set(5, 6, 0).Equals(Set(6, 5, 0)));
    EXPECT_TRUE(Set(5, 6, 0).Equals(Set(5, 6, 0)));
    EXPECT_TRUE(Set(5, 6, 0).HasModification(6));
    // The third slot does hold 0, but an empty slot must not count as a modification.
    EXPECT_FALSE(Set(5, 6, 0).HasModification(0));
    ModificationSet copy;
    copy.CopyFrom(Set(1, 2, 3));
    EXPECT_TRUE(copy.Equals(Set(1, 2, 3)));
    copy.Clear();
    EXPECT_EQ(copy.GetLevel(), 0);
}

TEST(ModificationSet, StreamFormIsThreeBytes)
{
    auto stream = MakeCounted<MemoryFile>();
    Set(3, 0, 200).Write(*stream);
    EXPECT_EQ(Content(stream), (Bytes { 3, 0, 200 }));
    // Writing leaves the position behind the last byte, so reading has to start over.
    stream->Seek(0, BaseFile::kSeekBegin);
    ModificationSet read;
    read.Read(*stream);
    EXPECT_TRUE(read.Equals(Set(3, 0, 200)));
}

TEST(ModificationSet, NameTextTranslatesTheWordsOfTheSet)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    EXPECT_EQ(Set(0, 0, 0).GetNameText(), "");
    // Each word brings its own trailing space, so the name can stand directly before an item's
    // name.
    EXPECT_EQ(Set(3, 0, 0).GetNameText(), "Accurate ");
    EXPECT_EQ(Set(0, 99, 1).GetNameText(), "Durable ") << "ids past the table have no word";
}

}
