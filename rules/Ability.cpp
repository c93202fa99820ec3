#include "rules/Ability.h"

#include "core/util/TextConversion.h"
#include "gui/NodeTemplateCache.h"
#include "lobby/AbilityTypeNames.h"

Ability::Ability(const IntrusivePtr<XMLElement>& element)
{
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
