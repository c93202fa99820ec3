/*
 * Checks a cache that hands out decoded pixels for the exact bytes of an image file. One test
 * keeps single files directly, the other writes several into one cache file and loads it back
 * under a key. Both make small images in a temporary folder, read the bytes back and look them up
 * by content, never by path. The cache is reached through static functions, so its contents are
 * shared between callers.
 */
#include "support/BmpFile.h"
#include "support/DecodedImageCache.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Reads the pixels as one run of width * height values, so a view with padding between its rows
// would fail.
void ExpectSolid(const DecodedImageCache::View& view, int width, int height, uint32_t argb)
{
    EXPECT_EQ(view.width, width);
    EXPECT_EQ(view.height, height);
    for (int i = 0; i < width * height; ++i)
        EXPECT_EQ(view.pixels[i], argb) << i;
}

TEST(DecodedImageCache, KeptImagesAreFoundByTheirExactBytesOnly)
{
    TempFolder folder;
    WriteBmpFile(folder / "red.bmp", 3, 2, 0xFF0000);
    WriteBmpFile(folder / "blue.bmp", 3, 2, 0x0000FF);
    folder.WriteFile("broken.bmp", "BM not really");
    // The cache may hold images already, so only the growth is checked.
    const size_t before = DecodedImageCache::Count();
    EXPECT_TRUE(DecodedImageCache::KeepFile(folder / "red.bmp"));
    // Keeping the same file again succeeds but adds no second entry, hence before + 1 below.
    EXPECT_TRUE(DecodedImageCache::KeepFile(folder / "red.bmp"));
    EXPECT_FALSE(DecodedImageCache::KeepFile(folder / "broken.bmp"));
    EXPECT_FALSE(DecodedImageCache::KeepFile(folder / "missing.bmp"));
    EXPECT_EQ(DecodedImageCache::Count(), before + 1);

    std::vector<uint8_t> red = FileBytes(folder / "red.bmp");
    DecodedImageCache::View view;
    ASSERT_TRUE(DecodedImageCache::Find(red.data(), red.size(), false, view));
    // The file was written with the colour 0xFF0000; the decoded pixel also carries full alpha.
    ExpectSolid(view, 3, 2, 0xFFFF0000u);

    std::vector<uint8_t> blue = FileBytes(folder / "blue.bmp");
    EXPECT_FALSE(DecodedImageCache::Find(blue.data(), blue.size(), false, view));
    // The flag is part of the lookup: bytes kept under false are not found under true.
    EXPECT_FALSE(DecodedImageCache::Find(red.data(), red.size(), true, view));
    EXPECT_FALSE(DecodedImageCache::Find(red.data(), red.size() - 1, false, view));
}

TEST(DecodedImageCache, AFileOfImagesIsReadUnderItsKeyAndRefusedWhenNotWhole)
{
    TempFolder folder;
    WriteBmpFile(folder / "red.bmp", 3, 2, 0xFF0000);
    WriteBmpFile(folder / "blue.bmp", 2, 2, 0x0000FF);
    folder.WriteFile("broken.bmp", "BM not really");
    const std::string cache = folder / "images.cache";
    // Files that cannot be decoded or opened are left out without failing the write, so only red
    // and blue end up in the cache file.
    ASSERT_TRUE(DecodedImageCache::WriteFile({ folder / "red.bmp", folder / "broken.bmp", folder / "missing.bmp",
                                                 folder / "blue.bmp" },
        cache, 7));
    // The key must equal the one given when writing; 8 is refused although the file itself is
    // whole.
    EXPECT_FALSE(DecodedImageCache::LoadFile(cache, 8));
    ASSERT_TRUE(DecodedImageCache::LoadFile(cache, 7));

    std::vector<uint8_t> red = FileBytes(folder / "red.bmp");
    std::vector<uint8_t> blue = FileBytes(folder / "blue.bmp");
    DecodedImageCache::View view;
    ASSERT_TRUE(DecodedImageCache::Find(red.data(), red.size(), false, view));
    ExpectSolid(view, 3, 2, 0xFFFF0000u);
    ASSERT_TRUE(DecodedImageCache::Find(blue.data(), blue.size(), false, view));
    ExpectSolid(view, 2, 2, 0xFF0000FFu);
    std::vector<uint8_t> broken = FileBytes(folder / "broken.bmp");
    EXPECT_FALSE(DecodedImageCache::Find(broken.data(), broken.size(), false, view));
    EXPECT_FALSE(DecodedImageCache::Find(red.data(), red.size(), true, view));
    // One flipped bit leaves the size unchanged, so this misses only if the content is compared as
    // well.
    red.back() ^= 1;
    EXPECT_FALSE(DecodedImageCache::Find(red.data(), red.size(), false, view));

    // A file cut short or grown is refused, and what was read before is gone.
    const std::string whole = folder.ReadFile("images.cache");
    // One byte short, one byte too long, and just the first 16 bytes. Each variant is made from
    // the copy in memory, not from the file changed in the round before.
    for (const std::string& changed : { whole.substr(0, whole.size() - 1), whole + "x", whole.substr(0, 16) }) {
        folder.WriteFile("images.cache", changed);
        EXPECT_FALSE(DecodedImageCache::LoadFile(cache, 7)) << changed.size();
        EXPECT_FALSE(DecodedImageCache::Find(blue.data(), blue.size(), false, view));
    }
    EXPECT_FALSE(DecodedImageCache::LoadFile(folder / "missing.cache", 7));
}

}
