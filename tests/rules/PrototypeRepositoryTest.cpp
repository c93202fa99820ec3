#include "core/app/Application.h"
#include "rules/PrototypeRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(PrototypeRepository, ItemPrototypesLoadOnTheFirstLookupWithTheirFilesKind)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    PrototypeRepository* repository = PrototypeRepository::Instance();

    EXPECT_EQ(repository->FindStuff(0), nullptr);
    EXPECT_TRUE(capture->GetEntries().empty());

    struct Case {
        uint16_t id;
        int32_t kind;
        uint16_t stackSize;
        uint16_t attrition;
    };
    const Case cases[] = {
        { kRifleProto, StuffProto::kKindWeapon, 1, 300 },
        { kVestProto, StuffProto::kKindArmor, 1, 500 },
        { kAmmoProto, StuffProto::kKindSupply, 30, 0 },
        { kMedkitProto, StuffProto::kKindMedkit, 3, 0 },
        { kLetterProto, StuffProto::kKindSpecial, 1, 0 },
    };
    for (const Case& test : cases) {
        IntrusivePtr<StuffProto> proto = repository->FindStuff(test.id);
        ASSERT_NE(proto, nullptr) << test.id;
        EXPECT_EQ(proto->id, test.id);
        EXPECT_EQ(proto->GetKind(), test.kind) << test.id;
        EXPECT_EQ(proto->count, test.stackSize) << test.id;
        EXPECT_EQ(proto->attrition, test.attrition) << test.id;
    }
    EXPECT_TRUE(capture->Contains("* Stuff prototypes loaded: 6"));
    EXPECT_TRUE(capture->Contains("Cannot read file: data/prototype/-stuff/60201-60221-trap.xml"));

    EXPECT_EQ(repository->FindStuff(12345), nullptr);
    EXPECT_TRUE(capture->ContainsAtLevel("Stuff not found. id: 12345", LogLevelWarning.value));
}

}
