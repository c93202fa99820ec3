/*
 * Runs a battle's trigger script. Parse builds the script from XML, the copy constructor clones it
 * for a battle, and Bind ties its named binds to units, map objects or areas. After that Update
 * periodically evaluates the enabled triggers; one whose conditions hold runs its action and then
 * reports to the callback. Actions switch triggers on and off and change map objects or
 * highlights, so one trigger can lead to the next. Triggers, actions and conditions refer to one
 * another and to binds by name, and an unknown name is logged and skipped.
 */
#include "model/world/GameScript.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/task/Timer.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"
#include "model/world/MapCanvas.h"

namespace {

const CellPoint kNoCell { -1, -1 };

// The first entry of that name, or null with the warning.
template<class Entry>
IntrusivePtr<Entry> FindNamed(const std::vector<IntrusivePtr<Entry>>& entries, const std::string& name,
    const char* warning)
{
    // With duplicate names the entry listed first wins, and later ones can't be reached by name.
    for (const IntrusivePtr<Entry>& entry : entries) {
        if (entry->name == name)
            return entry;
    }
    LogLine(LogLevelWarning) << warning << OutsideText(name);
    return nullptr;
}

}

GameScript::GameScript()
{
    Reset();
}

// The entries are cloned instead of sharing their pointers, because a battle writes to them: binds
// get a kind and unit id, triggers their enabled flag and result. Battle state such as the units
// and the map isn't taken over.
GameScript::GameScript(const GameScript& parsed)
    : Object(parsed)
    , name(parsed.name)
{
    for (const auto& [bindName, bind] : parsed.binds)
        binds[bindName] = MakeCounted<ScriptBind>(*bind);
    for (const IntrusivePtr<ScriptTrigger>& trigger : parsed.triggers)
        triggers.push_back(MakeCounted<ScriptTrigger>(*trigger));
    for (const IntrusivePtr<ScriptAction>& action : parsed.actions)
        actions.push_back(MakeCounted<ScriptAction>(*action));
    Reset();
}

GameScript::~GameScript() = default;

IntrusivePtr<GameScript> GameScript::Parse(const XMLElement& element)
{
    auto script = MakeCounted<GameScript>();
    // An empty script is only logged; the caller still gets a usable object without triggers.
    if (element.children.empty())
        LogLine(LogLevelWarning) << "Invalid or empty GameScript found";
    for (const auto& [tag, child] : element.children) {
        if (tag == "name") {
            script->name = child->text;
        } else if (tag == "bind") {
            IntrusivePtr<ScriptBind> bind = ScriptBind::Parse(*child);
            // A repeated bind name replaces the earlier bind, unlike triggers and actions, where
            // duplicates are kept.
            script->binds[bind->name] = bind;
        } else if (tag == "trigger") {
            script->triggers.push_back(ScriptTrigger::Parse(*child));
        } else if (tag == "action") {
            script->actions.push_back(ScriptAction::Parse(*child));
        } else {
            LogLine(LogLevelWarning) << "Invalid Script Tag: " << OutsideText(tag);
        }
    }
    script->Reset();
    return script;
}

void GameScript::Reset()
{
    unitManager = nullptr;
    map = nullptr;
    active = false;
    // Update adds the check interval on top of this, so the first check comes 1700 ms after Reset.
    // The time runs from Reset, not from Bind.
    lastCheck = CoreNow() + kFirstCheckDelay;
    triggerCallback = nullptr;
}

// Units must already stand on their starting cells, since one-cell binds are resolved by what is
// there now. The units and map are stored first because ResolveBind reads them.
void GameScript::Bind(const IntrusivePtr<GameUnitManager>& units, const IntrusivePtr<Map>& battleMap)
{
    unitManager = units;
    map = battleMap;
    active = true;
    for (const auto& [bindName, bind] : binds)
        ResolveBind(*bind);
}

// Decides what a bind stands for: more than one cell is an area, otherwise a living unit on the
// cell takes precedence over a map object.
void GameScript::ResolveBind(ScriptBind& bind) const
{
    if (!bind.IsOneCell()) {
        bind.kind = ScriptBind::kKindArea;
        return;
    }
    IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindLivingUnitAt(bind.first) : nullptr;
    if (unit && unit->unit) {
        bind.kind = ScriptBind::kKindUnit;
        // Keeping the id lets later checks follow the unit after it leaves this cell.
        bind.unitId = unit->unit->unitId;
        return;
    }
    if (map) {
        MapItemList items;
        map->FindItemsAt(bind.first, items);
        for (const IntrusivePtr<MapItem>& item : items) {
            // Scenery can share the cell with the object that is meant, so it is passed over and
            // the first other item sets the kind.
            if (item->GetPrototype()->type == MapObjectProto::kTypeScenery)
                continue;
            bind.kind = item->GetPrototype()->type;
            return;
        }
    }
    LogLine(LogLevelWarning) << "Bind initialization failed for object: " << OutsideText(bind.name);
}

void GameScript::Update()
{
    int64_t now = CoreNow();
    // Until Bind sets the active flag nothing is evaluated, however much time has passed.
    if (now < lastCheck + kCheckInterval || !active)
        return;
    lastCheck = now;
    // The callback may drop the battle's hold on the script.
    IntrusivePtr<GameScript> self(this);
    // The size is read again on each round and the trigger is held by its own pointer, so a
    // callback that changes the list can't leave a dangling reference. A trigger enabled by an
    // earlier one is evaluated in the same pass if it stands later in the list, otherwise in the
    // next.
    for (size_t index = 0; index < triggers.size(); ++index) {
        IntrusivePtr<ScriptTrigger> trigger = triggers[index];
        if (trigger->enabled)
            EvaluateTrigger(*trigger);
    }
}

// Conditions are joined by "and", and a trigger without conditions holds. Firing doesn't disable
// the trigger: it fires again at each check while its conditions hold, unless an action or the
// callback's receiver turns it off.
void GameScript::EvaluateTrigger(ScriptTrigger& trigger)
{
    trigger.result = true;
    for (const IntrusivePtr<ScriptCondition>& condition : trigger.conditions) {
        IntrusivePtr<ScriptBind> bind = FindBind(condition->object);
        // A condition whose bind is missing is ignored and doesn't fail the trigger. After a
        // failed condition the rest are no longer tested, which keeps the result false.
        if (!bind || !trigger.result)
            continue;
        trigger.result = Holds(*condition, *bind);
    }
    if (!trigger.result)
        return;
    if (!trigger.action.empty())
        ExecuteAction(trigger.action);
    if (triggerCallback)
        triggerCallback(IntrusivePtr<GameScript>(this), trigger.name);
}

// These kinds are found again by cell and kind whenever they are needed; binds of other kinds have
// no map item to act on.
bool GameScript::IsMapObjectKind(int32_t kind)
{
    return kind == MapObjectProto::kTypeDoor || kind == MapObjectProto::kTypeContainer
        || kind == MapObjectProto::kTypeDestructible;
}

bool GameScript::Holds(const ScriptCondition& condition, const ScriptBind& bind) const
{
    if (bind.kind == ScriptBind::kKindUnit)
        return UnitHolds(condition, bind);
    if (!IsMapObjectKind(bind.kind))
        return false;
    IntrusivePtr<MapItem> item = FindBoundItem(bind);
    // Alive means that the item is still found on its cell, so a value of 0 holds once it is gone.
    if (condition.kind == ScriptCondition::kKindIsAlive)
        return (item != nullptr) == (condition.value != 0);
    // A missing item has no state, so this fails even for a value of 0.
    if (condition.kind == ScriptCondition::kKindHasState)
        return item && item->GetState() == condition.value;
    return false;
}

bool GameScript::UnitHolds(const ScriptCondition& condition, const ScriptBind& bind) const
{
    // The unit is looked up at each test, so a unit that has died since Bind comes back as null.
    IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindLivingUnit(bind.unitId) : nullptr;
    if (condition.kind == ScriptCondition::kKindIsAlive)
        return (unit != nullptr) == (condition.value != 0);
    if (condition.kind != ScriptCondition::kKindInPlace)
        return false;
    IntrusivePtr<ScriptBind> place = FindBind(condition.place);
    if (!place)
        return false;
    bool inside = unit && place->ContainsCell(unit->GetPosition());
    // A non-zero value asks for the unit inside the place, 0 for it not being there. A dead unit
    // counts as not inside, so with 0 the condition holds for it.
    return inside != (condition.value == 0);
}

bool GameScript::ExecuteAction(const std::string& actionName)
{
    IntrusivePtr<ScriptAction> action = FindAction(actionName);
    if (!action)
        return false;
    // Disabling goes first, so a trigger named in both lists ends up enabled.
    SetTriggersEnabled(action->triggerDisable, false);
    SetTriggersEnabled(action->triggerEnable, true);
    for (const IntrusivePtr<ChangeStateObj>& change : action->changestate)
        ApplyChange(*change);
    return true;
}

void GameScript::SetTriggersEnabled(const std::vector<std::string>& names, bool enabled)
{
    for (const std::string& triggerName : names) {
        IntrusivePtr<ScriptTrigger> trigger = FindTrigger(triggerName);
        if (trigger)
            trigger->enabled = enabled;
    }
}

// Applies one change of an action. Map objects can be enabled and highlighted, areas only
// highlighted, and a bind to a unit is left alone.
void GameScript::ApplyChange(const ChangeStateObj& change)
{
    IntrusivePtr<ScriptBind> bind = FindBind(change.object);
    if (!bind) {
        LogLine(LogLevelWarning) << "Invalid ScriptBinded name: " << OutsideText(change.object);
        return;
    }
    MapCanvas* canvas = MapCanvas::Get();
    // "Not given" differs from 0: it leaves the highlight as it is, while 0 clears it.
    bool highlightGiven = canvas && change.highlight != ChangeStateObj::kNotGiven;
    if (IsMapObjectKind(bind->kind)) {
        IntrusivePtr<MapItem> item = FindBoundItem(*bind);
        if (change.enable != ChangeStateObj::kNotGiven && item)
            item->enabled = change.enable != 0;
        // The highlight needs just the bind's cell, so it is set even when the item is gone.
        if (highlightGiven && change.highlight != 0)
            canvas->ShowCellHighlight(bind->first, bind->first);
        else if (highlightGiven)
            canvas->ShowCellHighlight(kNoCell, kNoCell);
        return;
    }
    if (bind->kind != ScriptBind::kKindArea || !highlightGiven)
        return;
    if (change.highlight != 0)
        canvas->ShowCellHighlight(bind->first, bind->second);
    else
        canvas->ShowCellHighlight(kNoCell, bind->second);
}

IntrusivePtr<MapItem> GameScript::FindBoundItem(const ScriptBind& bind) const
{
    return map ? map->FindItemAt(bind.first, bind.kind, false) : nullptr;
}

// A unit gives its present position, not the cell it was bound on; an area gives its first cell.
CellPoint GameScript::GetBoundObjectPosition(const std::string& bindName) const
{
    IntrusivePtr<ScriptBind> bind = FindBind(bindName);
    if (!bind)
        return kNoCell;
    if (bind->kind == ScriptBind::kKindArea)
        return bind->first;
    if (bind->kind == ScriptBind::kKindUnit) {
        IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindLivingUnit(bind->unitId) : nullptr;
        return unit ? unit->GetPosition() : kNoCell;
    }
    if (!IsMapObjectKind(bind->kind))
        return kNoCell;
    IntrusivePtr<MapItem> item = FindBoundItem(*bind);
    return item ? item->cell : kNoCell;
}

IntrusivePtr<ScriptBind> GameScript::FindBind(const std::string& bindName) const
{
    auto found = binds.find(bindName);
    if (found != binds.end())
        return found->second;
    // Triggers look their binds up at each check, so one wrong name in an enabled trigger repeats
    // this warning.
    LogLine(LogLevelWarning) << "Script Bind object not found: " << OutsideText(bindName);
    return nullptr;
}

IntrusivePtr<ScriptAction> GameScript::FindAction(const std::string& actionName) const
{
    return FindNamed(actions, actionName, "Script Action object not found: ");
}

IntrusivePtr<ScriptTrigger> GameScript::FindTrigger(const std::string& triggerName) const
{
    return FindNamed(triggers, triggerName, "Script Trigger object not found: ");
}
