/*
 * Checks the program's clipboard functions against SDL's own clipboard, first without the video
 * subsystem and then with it. Text goes in and out in Windows-1251 but lies on the clipboard as
 * UTF-8. The marked-up form is kept beside it and handed back only while the clipboard still holds
 * the text it came with.
 */
#include "platform/Clipboard.h"
#include "platform/CodePage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Clipboard, WithoutTheVideoSubsystemCopyFailsAndPasteIsEmpty)
{
    // The test means nothing if video is already up, so it stops here in that case.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(platform::ClipboardSetText("text", "#{!0xFF00FF00}text"));
    EXPECT_FALSE(platform::SetClipboardText("text"));
    EXPECT_EQ(platform::ClipboardGetText(true), "");
    EXPECT_EQ(platform::GetClipboardText(), "");
}

class ClipboardWithVideo : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetProgramCodePage(1251);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ClipboardWithVideo, TextsTravelAsUtf8AndTheMarkedUpCopyOnlyWhileTheClipboardHoldsIt)
{
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2"; // "Привет" in Windows-1251
    ASSERT_TRUE(platform::ClipboardSetText(cyrillic, "#{!0xFFFF0000}" + cyrillic));
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    SDL_free(raw);
    EXPECT_EQ(platform::ClipboardGetText(false), cyrillic);
    EXPECT_EQ(platform::ClipboardGetText(true), "#{!0xFFFF0000}" + cyrillic);

    ASSERT_TRUE(platform::ClipboardSetText("plain", ""));
    EXPECT_EQ(platform::ClipboardGetText(true), "plain") << "an empty marked-up form keeps the text";

    // Set through SDL directly, as a foreign copy would be, so the marked-up form kept earlier is
    // stale.
    ASSERT_EQ(SDL_SetClipboardText("another program"), 0);
    EXPECT_EQ(platform::ClipboardGetText(true), "another program");
}

}
