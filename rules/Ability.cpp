/*
 * Builds an ability from the children of an XML element and derives its title and icon from the
 * fields. Unknown tags are skipped, absent ones leave the member defaults, and a repeated tag
 * overwrites the earlier value. Titles come from the language texts by type name. Each icon is a
 * new node tree, so a label can be attached without changing the stored visual.
 */
#include "rules/Ability.h"

#include "core/util/TextConversion.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "rules/AbilityTypeNames.h"

namespace {

constexpr const char* kTitlePrefix = "Ability.";
constexpr int32_t kValueFont = 1;
constexpr uint32_t kValueColor = 0xFF000000;
constexpr int32_t kNoShadow = -1;
constexpr float kValueX = -50.0f;
constexpr float kValueY = 20.0f;
constexpr float kValueDepth = -1.0f;

}

Ability::Ability(const IntrusivePtr<XMLElement>& element)
{
    // Without an element the defaults stay, including type -1, which gives an empty title.
    if (!element)
        return;
    for (const XMLElement::Child& child : element->children) {
        const std::string& text = child.second->text;
        if (child.first == "id")
            id = StringToShort(text);
        else if (child.first == "forclan")
            forclan = ToBool(text);
        else if (child.first == "value")
            value = StringToShort(text);
        else if (child.first == "maxvalue")
            maxvalue = StringToInt(text);
        else if (child.first == "requiredlevel")
            requiredlevel = StringToShort(text);
        else if (child.first == "requiredclan")
            requiredclan = StringToShort(text);
        else if (child.first == "type")
            type = FindAbilityType(text);
        else if (child.first == "visual")
            visual = NodeTemplateCache::Instance()->CreateFromXml(*child.second, nullptr, "");
    }
}

std::string Ability::GetTitle() const
{
    // The type indexes AbilityTypeNames below, so both ends of the range are checked.
    if (type < 0 || type >= kAbilityTypeCount)
        return std::string();
    return LanguageResources::Instance()->GetText(std::string(kTitlePrefix) + AbilityTypeNames[type]);
}

IntrusivePtr<SceneNode> Ability::CreateIconNode(bool withValue) const
{
    IntrusivePtr<SceneNode> icon = visual ? DynamicPtrCast<SceneNode>(visual->CloneTree(true)) : nullptr;
    // Covers a missing visual as well as a clone whose root is not a SceneNode, so the label has a
    // node to hang on.
    if (!icon)
        icon = MakeCounted<SceneNode>();
    if (!withValue || value == 0)
        return icon;
    // to_string writes only the minus sign, so the plus is added by hand: 5 gives "+5" and -3
    // gives "-3".
    const std::string amount = (value > 0 ? "+" : "") + std::to_string(value);
    auto label = MakeCounted<SceneNode>();
    BuildTextBlock(amount, label, kValueFont, kValueColor, kNoShadow, 0);
    label->SetPosition(kValueX, kValueY, kValueDepth);
    icon->Attach(label);
    return icon;
}
