/*
 * Checks how an ability is read from XML, titled and drawn as an icon, and how a storage adds
 * gains to fixed base values. Abilities are built from small XML texts, and fields without an
 * element keep their defaults. Titles come from a language file that the test writes itself. The
 * storage part runs as one sequence on a single object, so each expectation depends on the
 * additions before it.
 */
#include "gui/LanguageResources.h"
#include "rules/Ability.h"
#include "rules/AbilityStorage.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

TEST(Ability, ReadsItsChildren)
{
    struct Case {
        const char* children;
        int16_t id;
        int32_t type;
        bool forclan;
    };
    // A type name must match exactly: "friend" gives 3, while "Friend", an empty text or no type
    // at all gives -1. The clan flag takes "Yes" as true and "0" as false.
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
    // The value is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464, while maxvalue holds
    // the full number.
    EXPECT_EQ(ability->value, 4464);
    EXPECT_EQ(ability->maxvalue, 70000);
    EXPECT_EQ(ability->requiredlevel, 10);
    EXPECT_EQ(ability->requiredclan, 2);
    // A null element is accepted and leaves the defaults.
    EXPECT_EQ(MakeCounted<Ability>(nullptr)->type, -1);
    EXPECT_TRUE(MakeCounted<AbilityStorage>()->values.empty());
}

TEST(Ability, VisualIsBuiltFromItsNodeDescription)
{
    auto ability = MakeCounted<Ability>(ParseXmlText("<ability><visual><layer>3</layer></visual></ability>"));
    ASSERT_TRUE(ability->visual);
    EXPECT_EQ(ability->visual->GetLayer(), 3);
}

TEST(Ability, TitleFromTheTypesName)
{
    // The language file must be in place before the first title is looked up. Types without an
    // entry under Ability get an empty title.
    std::filesystem::create_directories(kLanguageFolder);
    std::ofstream(std::string(kLanguageFolder) + "/english.xml")
        << "<hierarchy><Ability><friend>Friends</friend><clanpower5>Power</clanpower5></Ability></hierarchy>";
    struct Case {
        const char* type;
        const char* title;
    };
    const Case cases[] = { { "friend", "Friends" }, { "clanpower5", "Power" }, { "ignore", "" }, { "nothing", "" } };
    for (const Case& c : cases) {
        auto ability = MakeCounted<Ability>(ParseXmlText(std::string("<ability><type>") + c.type + "</type></ability>"));
        EXPECT_EQ(ability->GetTitle(), c.title) << c.type;
    }
}

TEST(Ability, IconNodeCopiesTheVisualAndShowsTheValueBesideIt)
{
    struct Case {
        const char* children;
        bool withValue;
        size_t expected;
    };
    // The expected number counts the icon's children: those copied from the visual, plus one label
    // if a value is wanted and isn't 0. With one child in the visual and a value of 5 that makes
    // 2, or 1 without the label.
    const Case cases[] = {
        { "<value>5</value>", true, 1 },
        { "<value>-3</value>", true, 1 },
        { "<value>0</value>", true, 0 },
        { "<value>5</value>", false, 0 },
        { "<value>5</value><visual><layer>3</layer><node><layer>2</layer></node></visual>", true, 2 },
        { "<value>5</value><visual><layer>3</layer><node><layer>2</layer></node></visual>", false, 1 },
    };
    for (const Case& c : cases) {
        auto ability = MakeCounted<Ability>(ParseXmlText(std::string("<ability>") + c.children + "</ability>"));
        IntrusivePtr<SceneNode> icon = ability->CreateIconNode(c.withValue);
        ASSERT_TRUE(icon) << c.children;
        // The icon has to be a node of its own, so that adding the label doesn't change the
        // ability's visual.
        EXPECT_NE(icon, ability->visual) << c.children;
        const size_t count = icon->GetChildren() ? icon->GetChildren()->Size() : 0;
        EXPECT_EQ(count, c.expected) << c.children << " " << c.withValue;
        if (c.withValue && count > 0) {
            // The label is added after the copied children, so it is the last one.
            auto* label = dynamic_cast<SceneNode*>(icon->GetChildren()->Nodes().back().Get());
            ASSERT_TRUE(label);
            EXPECT_EQ(label->GetPosition(), Vector3(-50, 20, -1)) << c.children;
        }
    }
}

TEST(AbilityStorage, BasesAndAdditions)
{
    AbilityStorage storage;
    struct Base {
        int32_t type;
        int32_t value;
    };
    // Types without a base value give 0, and so does -1, the number for an unknown type.
    const Base bases[] = { { 2, 50 }, { 3, 5 }, { 4, 20 }, { 10, 80 }, { 11, 0 }, { 0, 0 }, { -1, 0 } };
    for (const Base& base : bases)
        EXPECT_EQ(storage.GetValue(base.type), base.value) << base.type;

    storage.Add(3, -2);
    storage.Add(4, 0);
    EXPECT_TRUE(storage.values.empty()) << "a loss or nothing adds no type";
    storage.Add(3, 2);
    // The result is the base plus what was stored: 5 + 2 = 7.
    EXPECT_EQ(storage.GetValue(3), 7);
    storage.Add(3, -5);
    // 2 - 5 would be -3, but the stored part stops at 0. The entry itself remains, and GetValue
    // falls back to the base of 5.
    EXPECT_EQ(storage.values.at(3), 0) << "never below 0";
    EXPECT_EQ(storage.GetValue(3), 5);
    storage.values[5] = 32000;
    storage.Add(5, 1000);
    // 32000 + 1000 = 33000 doesn't fit in 16 bits, so the sum stops at 32767 instead of wrapping
    // to a negative number.
    EXPECT_EQ(storage.values.at(5), std::numeric_limits<int16_t>::max());
}

}
