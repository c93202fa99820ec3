/*
 * Writes a BMP, reads it back as raw bytes and checks that it decodes to packed ARGB pixels, while
 * plain text is refused with an error that names its source.
 */
#include "platform/ImageDecoder.h"
#include "support/BmpFile.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using namespace platform;

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(ImageDecoder, DecodingGivesArgbRowsOrAReason)
{
    TempFolder folder;
    WriteBmpFile(folder / "green.bmp", 2, 3, 0x00FF00);
    std::vector<uint8_t> green = FileBytes(folder / "green.bmp");
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(green.data(), green.size(), false, "green.bmp", image, error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    // The file's colour has no alpha, so 0x00FF00 must come back opaque as 0xFF00FF00, once for
    // each of the 2 x 3 pixels.
    EXPECT_EQ(image.pixels, std::vector<uint32_t>(6, 0xFF00FF00u));

    const std::string text = "plain text";
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, "text.png", image,
        error));
    EXPECT_NE(error.find("text.png"), std::string::npos);
    EXPECT_TRUE(IsTgaName("a/b.TGA"));
    // Without a dot the name has no extension.
    EXPECT_FALSE(IsTgaName("tga"));
}

}
