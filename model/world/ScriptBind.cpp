/*
 * Reads a script bind from XML and tests cells against its rectangle. Coordinates start at -1,
 * which stands for not yet read; kind and unit id keep their defaults here.
 */
#include "model/world/ScriptBind.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/NumberParsing.h"

IntrusivePtr<ScriptBind> ScriptBind::Parse(const XMLElement& element)
{
    auto bind = MakeCounted<ScriptBind>();
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty ScriptBind found";
    for (const auto& [tag, child] : element.children) {
        if (tag == "name") {
            bind->name = child->text;
        } else if (tag == "x") {
            bind->first.x = StringToShort(child->text);
            // A missing x2 falls back to x, whichever tag comes first: x 5 alone gives 5 to 5,
            // while an x2 of 9 read before x 5 stays 9.
            if (bind->second.x < 0)
                bind->second.x = bind->first.x;
        } else if (tag == "y") {
            bind->first.y = StringToShort(child->text);
            if (bind->second.y < 0)
                bind->second.y = bind->first.y;
        } else if (tag == "x2") {
            bind->second.x = StringToShort(child->text);
        } else if (tag == "y2") {
            bind->second.y = StringToShort(child->text);
        } else {
            LogLine(LogLevelWarning) << "Invalid ScriptBind Tag: " << OutsideText(tag);
        }
    }
    return bind;
}

bool ScriptBind::ContainsCell(const CellPoint& cell) const
{
    return first.x <= cell.x && cell.x <= second.x && first.y <= cell.y && cell.y <= second.y;
}
