/*
 * Fills an area from the children of its XML element. Single-value tags overwrite the defaults,
 * while each "setting" tag goes through ReadSetting and adds to the list. Nothing is reset first,
 * so a missing tag leaves its field as it was.
 */
#include "battle/world/LocationArea.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/LanguageResources.h"

void LocationArea::Read(const XMLElement& element)
{
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty LocationArea found";
        return;
    }
    for (const XMLElement::Child& child : element.children) {
        const XMLElement& value = *child.second;
        if (child.first == "id") {
            id = StringToShort(value.text);
        } else if (child.first == "requiredlevel_min") {
            requiredlevel_min = StringToShort(value.text);
        } else if (child.first == "title") {
            title = value.text;
        } else if (child.first == "blockpost") {
            // A fresh object for each tag: a second "blockpost" replaces the first instead of
            // merging with it.
            blockpost = MakeCounted<BlockpostSettings>();
            blockpost->Read(value);
        } else if (child.first == "setting") {
            ReadSetting(value);
        }
    }
}

void LocationArea::ReadSetting(const XMLElement& element)
{
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty LocationSetting found";
        return;
    }
    LocationSetting setting;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "gametype")
            setting.gametype = StringToInt(child.second->text);
        else if (child.first == "settingid")
            setting.settingid = StringToShort(child.second->text);
    }
    // 0 is the default and so means that no usable id was read; such a setting is dropped. A
    // missing "gametype" is fine and stays 1.
    if (setting.settingid != 0)
        settings.push_back(setting);
}

std::string LocationArea::GetTitle() const
{
    if (title.empty() || requiredlevel_min > kMaxTitledLevel)
        return "???";
    return LanguageResources::Instance()->GetText(title);
}
