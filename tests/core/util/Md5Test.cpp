/*
 * Checks Md5 against known digests and checks its conversion of 16 raw bytes to lowercase hex
 * text.
 */
#include "core/util/Md5.h"

#include <gtest/gtest.h>

namespace {

// Repeats a to z up to the given length, so 27 characters end in a second a.
std::string Alphabet(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(Md5, KnownDigests)
{
    struct Case {
        std::string text;
        std::string digest;
    };
    // MD5 works in blocks of 64 bytes and adds at least one padding byte and an 8-byte length. A
    // text of 55 bytes just fits one block (55 + 1 + 8 = 64), while 56 needs a second, so the
    // lengths around these limits are tested.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
        { Alphabet(55), "0d7ae056b2f015cd7dc67494efd658f1" },
        { Alphabet(56), "31fcfb5165169eb55898e7e4cf34d19a" },
        { Alphabet(63), "1b30c0670c15e7da3c2ba7bce77ebe99" },
        { Alphabet(64), "a2eaf6295c32adc403865fd96a2f182b" },
        { Alphabet(65), "eba2cce0ca8df47e62414a736b3105a2" },
        { Alphabet(1000), "303fb697b589019cb3edba04b794e575" },
        { "\xcf\xe0\xf0\xee\xeb\xfc", "085a3db4990ed360a7673bff8a92e940" }, // a code-page 1251 password
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Md5::Hash(test.text), test.digest) << test.text.size();
        EXPECT_EQ(Md5::HashToHex(test.text), test.digest);
    }
}

TEST(Md5, ToHexKeepsDigestOrder)
{
    // Bytes below 0x10 need their leading zero, or the text would be shorter than 32 characters.
    const uint8_t digest[16] = { 0x00, 0x01, 0x0a, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0, 0xb0, 0xc0 };
    EXPECT_EQ(Md5::ToHex(digest), "00010aff102030405060708090a0b0c0");
}

}
