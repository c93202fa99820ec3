/*
 * Checks that bird names turn into kind numbers and that a soundsurround XML element turns into a
 * list of playable items. The second test feeds in one element with good, incomplete and unknown
 * parts, then reads back both the items and the warnings captured from the main log.
 */
#include "battle/world/BirdKind.h"
#include "battle/world/SoundSurround.h"
#include "core/log/LogLevel.h"
#include "support/LogCapture.h"
#include "support/ProjectData.h"
#include "support/SceneGraphFolder.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(BirdKind, NamesMatchExactly)
{
    // Raven and the empty name both give -1, the answer for a name without a match.
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = { { "parrot", 0 }, { "owl", 5 }, { "firefly", 4 }, { "Raven", -1 }, { "", -1 } };
    for (const auto& test : cases)
        EXPECT_EQ(BirdKindFromName(test.name), test.kind) << test.name;
}

TEST(SoundSurround, ItemsNeedASoundAndUnknownTagsAreReported)
{
    TempFolder folder;
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
    ASSERT_EQ(LinkProjectData(), "");
    // Attached before the parsing, otherwise the warnings checked below would already have passed.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<XMLElement> element = ParseXmlText(
        "<soundsurround><item><sound>/sound/tone.ogg</sound><period>20000</period></item>"
        "<item><sound>/sound/menumusic.xml</sound><volume>3</volume></item><item><period>7</period></item><item/>"
        "<noise/></soundsurround>");
    SoundSurround surround(element.Get());
    // Four item elements leave two entries: the third has a period but no sound and the fourth is
    // empty.
    ASSERT_EQ(surround.items.size(), 2u);
    EXPECT_TRUE(surround.items[0].sound);
    EXPECT_EQ(surround.items[0].period, 20000);
    EXPECT_TRUE(surround.items[1].playlist);
    EXPECT_EQ(surround.items[1].period, SoundSurround::kDefaultPeriod);
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid Script Tag: volume", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid SoundSurround Tag: noise", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid or empty SoundSurround found", LogLevelWarning.value));

    SoundSurround empty(nullptr);
    EXPECT_TRUE(empty.items.empty());
}

}
