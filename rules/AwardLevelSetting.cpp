/*
 * Fills one award level from its XML children, leaving a field's default where its tag is absent;
 * a repeated tag overwrites the earlier value.
 */
#include "rules/AwardLevelSetting.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "rules/AbilityTypeNames.h"

void AwardLevelSetting::Parse(const IntrusivePtr<XMLElement>& element)
{
    if (!element || element->children.empty()) {
        LogLine(LogLevelWarning) << "AwardLevelSetting::Parse() failed";
        return;
    }
    // Tags match exactly and others are skipped. An ability name that isn't in the name table sets
    // ability to -1, the same as its default, and artmaxlevel stays 40 unless given.
    for (const XMLElement::Child& child : element->children) {
        const std::string& text = child.second->text;
        if (child.first == "counter")
            counter = StringToInt(text);
        else if (child.first == "exp")
            exp = StringToInt(text);
        else if (child.first == "money")
            money = StringToInt(text);
        else if (child.first == "artrank")
            artrank = StringToInt(text);
        else if (child.first == "artmaxlevel")
            artmaxlevel = StringToShort(text);
        else if (child.first == "protoid")
            protoid = StringToShort(text);
        else if (child.first == "abilitycnt")
            abilitycnt = StringToShort(text);
        else if (child.first == "ability")
            ability = FindAbilityType(text);
    }
}
