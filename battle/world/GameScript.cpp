/*
 * Builds a script from an element's "name" children; the last one wins, other tags are skipped.
 */
#include "battle/world/GameScript.h"

IntrusivePtr<GameScript> GameScript::Parse(const XMLElement& element)
{
    auto script = MakeCounted<GameScript>();
    for (const auto& [name, child] : element.children) {
        if (name == "name")
            script->name = child->text;
    }
    return script;
}
