/*
 * Builds script triggers and their conditions from XML. The trigger parser passes each condition
 * element on and keeps the outcome only if a known test tag was found. Copying a trigger
 * duplicates its conditions, whereas the action is held by name alone.
 */
#include "model/world/ScriptTrigger.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/NumberParsing.h"

IntrusivePtr<ScriptCondition> ScriptCondition::Parse(const XMLElement& element)
{
    auto condition = MakeCounted<ScriptCondition>();
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty ScriptCondition found";
    for (const auto& [tag, child] : element.children) {
        if (tag == "object") {
            condition->object = child->text;
            continue;
        }
        // The index in kTags becomes the kind, so that table and EKind must keep the same order.
        // For example, has_state with the text 2 gives kind 1 and value 2.
        for (int32_t kind = 0; kind < static_cast<int32_t>(kTags.size()); ++kind) {
            if (tag != kTags[kind])
                continue;
            condition->kind = kind;
            if (kind == kKindInPlace)
                condition->place = child->text;
            else
                condition->value = StringToInt(child->text);
        }
    }
    return condition;
}

ScriptTrigger::ScriptTrigger(const ScriptTrigger& other)
    : Object(other)
    , name(other.name)
    , enabled(other.enabled)
    , action(other.action)
{
    // Conditions are counted objects, so copying just the pointers would let a change made through
    // one trigger show in the other.
    for (const IntrusivePtr<ScriptCondition>& condition : other.conditions)
        conditions.push_back(MakeCounted<ScriptCondition>(*condition));
}

IntrusivePtr<ScriptTrigger> ScriptTrigger::Parse(const XMLElement& element)
{
    auto trigger = MakeCounted<ScriptTrigger>();
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty ScriptTrigger found";
    for (const auto& [tag, child] : element.children) {
        if (tag == "name") {
            trigger->name = child->text;
        } else if (tag == "enabled") {
            trigger->enabled = ToBool(child->text);
        } else if (tag == "condition") {
            IntrusivePtr<ScriptCondition> condition = ScriptCondition::Parse(*child);
            // An element with no known test tag, such as one with just an object, has nothing to
            // check.
            if (condition->kind != ScriptCondition::kKindNone)
                trigger->conditions.push_back(condition);
        } else if (tag == "action") {
            trigger->action = child->text;
        } else {
            LogLine(LogLevelWarning) << "Invalid ScriptTrigger Tag: " << OutsideText(tag);
        }
    }
    return trigger;
}
