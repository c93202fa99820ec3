/*
 * Turns XML elements into script actions. The action parser walks the child elements, gathers
 * trigger names into two lists and hands each state change to the ChangeStateObj parser. An empty
 * element is logged but still yields an object with its default values, so callers need no
 * separate path for it.
 */
#include "model/world/ScriptAction.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/NumberParsing.h"

IntrusivePtr<ChangeStateObj> ChangeStateObj::Parse(const XMLElement& element)
{
    auto change = MakeCounted<ChangeStateObj>();
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty ChangeStateObject found";
    for (const auto& [tag, child] : element.children) {
        // Tags outside these three are passed over without a log line, unlike in ScriptAction. A
        // repeated tag overwrites the value read before it.
        if (tag == "object")
            change->object = child->text;
        else if (tag == kTags[0])
            change->enable = StringToInt(child->text);
        else if (tag == kTags[1])
            change->highlight = StringToInt(child->text);
    }
    return change;
}

IntrusivePtr<ScriptAction> ScriptAction::Parse(const XMLElement& element)
{
    auto action = MakeCounted<ScriptAction>();
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty ScriptAction found";
    for (const auto& [tag, child] : element.children) {
        if (tag == "name")
            action->name = child->text;
        else if (tag == "trigger_disable")
            action->triggerDisable.push_back(child->text);
        else if (tag == "trigger_enable")
            action->triggerEnable.push_back(child->text);
        else if (tag == "changestate")
            action->changestate.push_back(ChangeStateObj::Parse(*child));
        else
            LogLine(LogLevelWarning) << "Invalid ScriptAction Tag: " << OutsideText(tag);
    }
    return action;
}
