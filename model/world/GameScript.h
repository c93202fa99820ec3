#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"
#include "model/world/ScriptAction.h"
#include "model/world/ScriptBind.h"
#include "model/world/ScriptTrigger.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameUnitManager;
class Map;
class MapItem;

// A map setting's trigger script. The setting keeps the parsed one; a battle runs a fresh copy of it,
// bound to its units and map. The battle recognises its tutorial by the name.
class GameScript : public Object {
public:
    using TriggerCallback = void (*)(IntrusivePtr<GameScript> script, std::string trigger);

    static constexpr int64_t kFirstCheckDelay = 1500;
    static constexpr int64_t kCheckInterval = 200;

    GameScript();
    // The runtime copy of a parsed script.
    explicit GameScript(const GameScript& parsed);
    ~GameScript() override;

    static IntrusivePtr<GameScript> Parse(const XMLElement& element);

    void Reset();
    void Bind(const IntrusivePtr<GameUnitManager>& units, const IntrusivePtr<Map>& map);
    void Update();
    // False when no action has that name.
    bool ExecuteAction(const std::string& name);
    // (-1, -1) when the bind or what it names is missing.
    CellPoint GetBoundObjectPosition(const std::string& name) const;

    IntrusivePtr<ScriptBind> FindBind(const std::string& name) const;
    IntrusivePtr<ScriptAction> FindAction(const std::string& name) const;
    IntrusivePtr<ScriptTrigger> FindTrigger(const std::string& name) const;

    std::string name;
    std::map<std::string, IntrusivePtr<ScriptBind>> binds;
    std::vector<IntrusivePtr<ScriptTrigger>> triggers;
    std::vector<IntrusivePtr<ScriptAction>> actions;
    IntrusivePtr<GameUnitManager> unitManager;
    IntrusivePtr<Map> map;
    bool active { false };
    // Application clock.
    int64_t lastCheck { 0 };
    TriggerCallback triggerCallback { nullptr };

private:
    static bool IsMapObjectKind(int32_t kind);
    void ResolveBind(ScriptBind& bind) const;
    void EvaluateTrigger(ScriptTrigger& trigger);
    bool Holds(const ScriptCondition& condition, const ScriptBind& bind) const;
    bool UnitHolds(const ScriptCondition& condition, const ScriptBind& bind) const;
    void ApplyChange(const ChangeStateObj& change);
    void SetTriggersEnabled(const std::vector<std::string>& names, bool enabled);
    IntrusivePtr<MapItem> FindBoundItem(const ScriptBind& bind) const;
};
