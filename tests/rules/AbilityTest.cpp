#include "rules/Ability.h"
#include "rules/AbilityStorage.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(Ability, ReadsItsChildren)
{
    struct Case {
        const char* children;
        int16_t id;
        int32_t type;
        bool forclan;
    };
    const Case cases[] = {
        { "<id>4</id><type>friend</type>", 4, 3, false },
        { "<id>5</id><type></type>", 5, -1, false },
        { "<type>Friend</type><forclan>Yes</forclan>", 0, -1, true },
        { "<type>clanpower5</type><forclan>0</forclan>", 0, 18, false },
        { "<unknown>1</unknown>", 0, -1, false },
    };
    for (const Case& c : cases) {
        auto ability = MakeCounted<Ability>(ParseXmlText(std::string("<ability>") + c.children + "</ability>"));
        EXPECT_EQ(ability->id, c.id) << c.children;
        EXPECT_EQ(ability->type, c.type) << c.children;
        EXPECT_EQ(ability->forclan, c.forclan) << c.children;
        EXPECT_FALSE(ability->visual) << c.children;
    }
    auto ability = MakeCounted<Ability>(ParseXmlText("<ability><value>70000</value><maxvalue>70000</maxvalue>"
                                                     "<requiredlevel>10</requiredlevel><requiredclan>2</requiredclan>"
                                                     "</ability>"));
    EXPECT_EQ(ability->value, 4464);
    EXPECT_EQ(ability->maxvalue, 70000);
    EXPECT_EQ(ability->requiredlevel, 10);
    EXPECT_EQ(ability->requiredclan, 2);
    EXPECT_EQ(MakeCounted<Ability>(nullptr)->type, -1);
    EXPECT_TRUE(MakeCounted<AbilityStorage>()->values.empty());
}

TEST(Ability, VisualIsBuiltFromItsNodeDescription)
{
    auto ability = MakeCounted<Ability>(ParseXmlText("<ability><visual><layer>3</layer></visual></ability>"));
    ASSERT_TRUE(ability->visual);
    EXPECT_EQ(ability->visual->GetLayer(), 3);
}

}
