/*
 * Checks that parsing awards logs a warning when the element is null or has no children, and none
 * once a single award is present. Each case attaches its own log capture, so cases are judged
 * separately.
 */
#include "lobby/AwardManager.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(AwardManager, ParseWarnsAboutAMissingOrEmptyElement)
{
    struct Case {
        IntrusivePtr<XMLElement> element;
        bool warned;
    };
    const Case cases[] = {
        { nullptr, true },
        { ParseXmlText("<awards></awards>"), true },
        { ParseXmlText("<awards><award0><factor>1</factor></award0></awards>"), false },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        AwardManager::Instance()->Parse(c.element);
        EXPECT_EQ(capture->ContainsAtLevel("AwardManager::Parse() failed", LogLevelWarning.value), c.warned);
    }
}

}
