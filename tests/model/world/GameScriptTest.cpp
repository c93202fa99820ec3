/*
 * Exercises map scripts in three stages: reading XML, copying the parsed script into a runtime
 * one, and running that copy against units and map items. String helpers build the XML,
 * RuntimeScript parses and copies it with a recording callback, and BindAll attaches units and a
 * map. Evaluation needs that order: copy, bind, move the manual clock forward, then Update.
 * Firings are collected in file-level variables, which the fixture resets before each of its
 * tests. The last two tests use the tutorial's own script from the map repository instead of
 * hand-written XML.
 */
#include "support/MapGenText.h"
#include "support/MapObjectText.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "model/world/GameScript.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"
#include "model/world/MapRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One call of the trigger callback. The door's state is taken at that moment, so a test can tell
// whether the trigger's action had already run.
struct Firing {
    std::string trigger;
    int64_t time { 0 };
    bool doorEnabled { true };
};

// The callback gets only the script and the trigger name, so its results go to file-level
// variables rather than into the fixture.
std::vector<Firing> g_fired;
IntrusivePtr<MapItem> g_door;

void RecordFiring(IntrusivePtr<GameScript> script, std::string trigger)
{
    // A failed ASSERT returns from this function, so a call with a null script is reported and not
    // recorded as a firing.
    ASSERT_TRUE(script);
    // Without a door the firing counts as "door enabled", so a test sees a locked door only when
    // it has set g_door and something has disabled it.
    g_fired.push_back({ trigger, Application::Instance()->GetTimer()->GetTime(), !g_door || g_door->enabled });
}

// Gives one corner only. The reader uses it for both: x 7 and y 7 become first (7, 7) and second
// (7, 7).
std::string Bind(const std::string& name, int x, int y)
{
    return "<bind><name>" + name + "</name><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y></bind>";
}

// Writes the corners in the order given, without sorting them, which lets a test build a rectangle
// whose first x is larger than its second.
std::string Area(const std::string& name, int x, int y, int x2, int y2)
{
    return "<bind><name>" + name + "</name><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><x2>"
        + std::to_string(x2) + "</x2><y2>" + std::to_string(y2) + "</y2></bind>";
}

// The tag selects the kind of condition and its text is the value, so "is_alive" with "0" asks for
// something dead or gone.
std::string Condition(const std::string& object, const std::string& tag, const std::string& value)
{
    return "<condition><object>" + object + "</object><" + tag + ">" + value + "</" + tag + "></condition>";
}

// An empty conditions string gives a trigger that holds at each evaluation while it is enabled.
// Without an action the element is still written, but empty.
std::string Trigger(const std::string& name, const std::string& conditions, const std::string& action = "")
{
    return "<trigger><name>" + name + "</name>" + conditions + "<action>" + action + "</action></trigger>";
}

IntrusivePtr<GameScript> ParseScript(const std::string& body)
{
    IntrusivePtr<XMLElement> root = ParseXmlText("<script><name>test</name>" + body + "</script>");
    return GameScript::Parse(*root);
}

// The id is what a bind later stores as unitId, and the cell is how the bind finds the unit. The
// death time is left at its default, which is_alive reads as living.
IntrusivePtr<GameUnit> MakeUnit(int64_t id, const CellPoint& cell)
{
    auto unit = MakeCounted<GameUnit>();
    unit->unit = MakeCounted<Unit>(1, id);
    unit->status.hp = 50;
    unit->cell = cell;
    return unit;
}

class GameScripts : public testing::Test {
protected:
    GameScripts()
    {
        // The members are built before this body runs, so the manual clock and the log capture are
        // in place before the application is first used here.
        Application::Instance();
        UseDataPrototypes(folder);
        InstallBattleView();
        MapView::Instance()->Setup(kSize, kSize, nullptr);
        // These variables outlive a fixture object, so firings or a door from an earlier test
        // would otherwise show up in this one.
        g_fired.clear();
        g_door = nullptr;
    }
    // Runs before the members are destroyed, so the door is let go while the map that holds it
    // still exists.
    ~GameScripts() override { g_door = nullptr; }

    void AdvanceTo(int64_t time)
    {
        // Callers give absolute times and the clock takes a difference: AdvanceTo(1900) at 1700
        // moves it by 200 ms. Execute then brings the timer up to the clock.
        clock.AdvanceMilliseconds(time - Now());
        Application::Instance()->GetTimer()->Execute();
    }
    static int64_t Now() { return Application::Instance()->GetTimer()->GetTime(); }

    // A runtime copy with the recording callback.
    IntrusivePtr<GameScript> RuntimeScript(const std::string& body)
    {
        auto script = MakeCounted<GameScript>(*ParseScript(body));
        // Set after copying, because a fresh copy has no callback.
        script->triggerCallback = RecordFiring;
        return script;
    }

    IntrusivePtr<MapItem> AddItem(const std::string& name, int type, const CellPoint& cell)
    {
        auto item = MakeCounted<MapItem>(cell, MakeMapObject(name, type, { { 0, 0, { { 3 }, { 0 } } } }));
        map->AddItem(item, 0);
        return item;
    }

    // The unit manager is made from units at this moment, so tests fill the list and add their map
    // items before calling this.
    void BindAll(GameScript& script) { script.Bind(MakeCounted<GameUnitManager>(units), map); }

    static constexpr int16_t kSize = 20;
    ManualClock clock;
    TempFolder folder;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    IntrusivePtr<Map> map { MakeCounted<Map>(kSize, kSize) };
    GameUnitManager::UnitList units;
};

// Feeds the reader unknown, empty, repeated and reordered tags in one script. Unknown tags are
// skipped, and empty binds, triggers, actions and changes are warned about yet still stored with
// defaults. Conditions differ: one that ends up without a kind is not stored.
TEST_F(GameScripts, TheReaderKeepsDefaultsAndWarnsAboutWhatItSkips)
{
    IntrusivePtr<GameScript> script = ParseScript(Bind("one", 3, 4) + Area("rect", 1, 2, 5, 6)
        + "<bind><name>late</name><x2>9</x2><y2>8</y2><x>2</x><y>3</y></bind>" + Bind("one", 7, 7)
        + "<bind><name>odd</name><z>1</z></bind><bind/><colour>red</colour>"
        + "<trigger><name>t</name><enabled>0</enabled><condition><object>one</object><junk/></condition>"
          "<condition><object>one</object><is_alive>1</is_alive><in_place>rect</in_place></condition>"
          "<condition/><fuse/><action>a</action></trigger><trigger/>"
        + "<action><name>a</name><trigger_disable>t</trigger_disable><trigger_enable>u</trigger_enable>"
          "<trigger_enable>v</trigger_enable><changestate><object>one</object><highlight>1</highlight><x/>"
          "</changestate><changestate/><spin/></action><action/>");
    EXPECT_EQ(script->name, "test");

    struct BindCase {
        const char* name;
        CellPoint first;
        CellPoint second;
    };
    // The second "one" at (7, 7) replaces the first at (3, 4). "late" gives x2 and y2 before x and
    // y and still keeps (9, 8), so the default second corner does not overwrite a given one. "odd"
    // has no known coordinate and stays at (-1, -1), and the empty bind is stored under an empty
    // name. Six bind elements plus one repeat thus leave five entries.
    const BindCase binds[] = {
        { "one", CellPoint(7, 7), CellPoint(7, 7) },
        { "rect", CellPoint(1, 2), CellPoint(5, 6) },
        { "late", CellPoint(2, 3), CellPoint(9, 8) },
        { "odd", CellPoint(-1, -1), CellPoint(-1, -1) },
        { "", CellPoint(-1, -1), CellPoint(-1, -1) },
    };
    ASSERT_EQ(script->binds.size(), std::size(binds));
    for (const BindCase& test : binds) {
        ASSERT_TRUE(script->binds.contains(test.name)) << test.name;
        const ScriptBind& bind = *script->binds[test.name];
        EXPECT_EQ(bind.first, test.first) << test.name;
        EXPECT_EQ(bind.second, test.second) << test.name;
        // Parsing only records cells. The kind is decided later, by Bind.
        EXPECT_EQ(bind.kind, ScriptBind::kKindNone) << test.name;
    }

    ASSERT_EQ(script->triggers.size(), 2u);
    const ScriptTrigger& trigger = *script->triggers[0];
    EXPECT_FALSE(trigger.enabled);
    EXPECT_EQ(trigger.action, "a");
    ASSERT_EQ(trigger.conditions.size(), 1u) << "a condition without a kind is dropped";
    EXPECT_EQ(trigger.conditions[0]->kind, ScriptCondition::kKindInPlace) << "the last kind tag decides";
    // The value comes from the is_alive tag and survives the in_place tag after it, so one
    // condition can carry both a value and a place.
    EXPECT_EQ(trigger.conditions[0]->value, 1);
    EXPECT_EQ(trigger.conditions[0]->place, "rect");
    // This is the empty trigger element: it was warned about, but kept, and is enabled by default.
    EXPECT_TRUE(script->triggers[1]->enabled);

    ASSERT_EQ(script->actions.size(), 2u);
    const ScriptAction& action = *script->actions[0];
    EXPECT_EQ(action.triggerDisable, std::vector<std::string> { "t" });
    EXPECT_EQ(action.triggerEnable, (std::vector<std::string> { "u", "v" }));
    ASSERT_EQ(action.changestate.size(), 2u);
    EXPECT_EQ(action.changestate[0]->object, "one");
    // A state that the XML does not mention differs from one given as 0, so that applying the
    // change can leave it alone.
    EXPECT_EQ(action.changestate[0]->enable, ChangeStateObj::kNotGiven);
    EXPECT_EQ(action.changestate[0]->highlight, 1);

    for (const char* warning : { "Invalid ScriptBind Tag: z", "Invalid or empty ScriptBind found",
             "Invalid Script Tag: colour", "Invalid ScriptTrigger Tag: fuse", "Invalid or empty ScriptCondition found",
             "Invalid or empty ScriptTrigger found", "Invalid ScriptAction Tag: spin",
             "Invalid or empty ChangeStateObject found", "Invalid or empty ScriptAction found" })
        EXPECT_TRUE(capture->ContainsAtLevel(warning, LogLevelWarning.value)) << warning;
    // An unknown tag inside a condition is skipped without being named in the log, unlike those in
    // binds, triggers and actions.
    EXPECT_FALSE(capture->Contains("junk"));

    GameScript::Parse(*ParseXmlText("<script/>"));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid or empty GameScript found", LogLevelWarning.value));
}

// A copy can be bound, switched and evaluated without touching the parsed script, because binds,
// triggers, conditions and actions are new objects. Only the changestate entries are shared, so
// editing one through a copy would change it for the parsed script as well.
TEST_F(GameScripts, TheRuntimeCopyOwnsItsBindsAndTriggersAndSharesTheChanges)
{
    IntrusivePtr<GameScript> parsed = ParseScript(Bind("one", 1, 1)
        + Trigger("t", Condition("one", "is_alive", "1"), "a")
        + "<action><name>a</name><changestate><object>one</object><enable>0</enable></changestate></action>");
    // Set on the source so that the false found in the copy proves a reset and not just a matching
    // default.
    parsed->triggers[0]->result = true;
    AdvanceTo(300);
    auto copy = MakeCounted<GameScript>(*parsed);
    EXPECT_EQ(copy->name, "test");
    EXPECT_NE(copy->binds["one"], parsed->binds["one"]);
    EXPECT_EQ(copy->binds["one"]->first, CellPoint(1, 1));
    EXPECT_NE(copy->triggers[0], parsed->triggers[0]);
    EXPECT_FALSE(copy->triggers[0]->result);
    EXPECT_NE(copy->triggers[0]->conditions[0], parsed->triggers[0]->conditions[0]);
    EXPECT_NE(copy->actions[0], parsed->actions[0]);
    EXPECT_EQ(copy->actions[0]->changestate[0], parsed->actions[0]->changestate[0]);
    EXPECT_FALSE(copy->active);
    // The last check is set 1500 ms ahead of the creation time: 300 + 1500 = 1800. With 200 ms
    // between evaluations the first one falls at 2000, which is 1700 after creation.
    EXPECT_EQ(copy->lastCheck, 1800);
    EXPECT_EQ(copy->triggerCallback, nullptr);
}

// Bind looks at the cell of each bind: a unit there wins over an item, and scenery is passed over
// for a typed object. A bind with two different corners becomes an area, and its position is the
// first corner.
TEST_F(GameScripts, BindingFindsAUnitThenATypedObjectOnItsCell)
{
    IntrusivePtr<GameUnit> unit = MakeUnit(42, CellPoint(2, 2));
    units = { unit };
    // Shares the unit's cell, so the "unit" bind shows which of the two is preferred.
    IntrusivePtr<MapItem> door = AddItem("door", MapObjectProto::kTypeDoor, CellPoint(2, 2));
    // Added before the chest on the same cell, so the chest can only be found if scenery is
    // skipped.
    AddItem("bush", MapObjectProto::kTypeScenery, CellPoint(5, 5));
    IntrusivePtr<MapItem> chest = AddItem("chest", MapObjectProto::kTypeContainer, CellPoint(5, 5));
    AddItem("post", 3, CellPoint(7, 7));
    AddItem("marker", 6, CellPoint(8, 8));
    IntrusivePtr<GameScript> script = RuntimeScript(Bind("unit", 2, 2) + Bind("chest", 5, 5) + Bind("post", 7, 7)
        + Bind("marker", 8, 8) + Bind("empty", 9, 9) + Area("area", 3, 4, 6, 7));
    BindAll(*script);
    EXPECT_TRUE(script->active);

    struct Case {
        const char* name;
        int32_t kind;
        CellPoint position;
    };
    // "post" takes the item's type 3 as its kind but reports no position, while an item of type 6
    // makes "marker" an area at its own cell. (-1, -1) stands for no position, both for "empty",
    // where nothing was found, and for "ghost", which was not declared.
    const Case cases[] = {
        { "unit", ScriptBind::kKindUnit, CellPoint(2, 2) },
        { "chest", MapObjectProto::kTypeContainer, CellPoint(5, 5) },
        { "post", 3, CellPoint(-1, -1) },
        { "marker", ScriptBind::kKindArea, CellPoint(8, 8) },
        { "empty", ScriptBind::kKindNone, CellPoint(-1, -1) },
        { "area", ScriptBind::kKindArea, CellPoint(3, 4) },
        { "ghost", ScriptBind::kKindNone, CellPoint(-1, -1) },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(script->GetBoundObjectPosition(test.name), test.position) << test.name;
        // "ghost" has no bind, so there is no kind to compare.
        if (script->binds.contains(test.name)) {
            EXPECT_EQ(script->binds[test.name]->kind, test.kind) << test.name;
        }
    }
    EXPECT_EQ(script->binds["unit"]->unitId, 42);
    EXPECT_TRUE(capture->ContainsAtLevel("Bind initialization failed for object: empty", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Script Bind object not found: ghost", LogLevelWarning.value));

    unit->cell = CellPoint(4, 3);
    EXPECT_EQ(script->GetBoundObjectPosition("unit"), CellPoint(4, 3)) << "a unit bind follows its unit";
    // The position is worked out when asked for, not kept from binding, so it is lost as soon as
    // the item leaves the map.
    map->RemoveItem(chest);
    EXPECT_EQ(script->GetBoundObjectPosition("chest"), CellPoint(-1, -1));
}

// Two conditions delay the first evaluation, and the later one decides. Bound at 300, the script
// waits until 1700 after creation. Bound at 5000, long after that, it evaluates in the very same
// step.
TEST_F(GameScripts, TheFirstEvaluationWaitsForCreationPlusSeventeenHundredAndTheBind)
{
    struct Case {
        int64_t bindAt;
        int64_t firstAt;
    };
    const Case cases[] = { { 300, 1700 }, { 5000, 5000 } };
    for (const Case& test : cases) {
        g_fired.clear();
        // The second case starts where the first ended, so times are compared relative to the
        // creation of each script.
        int64_t created = Now();
        IntrusivePtr<GameScript> script = RuntimeScript(Trigger("always", ""));
        for (int64_t time = created; time <= created + test.firstAt + 400; time += 100) {
            AdvanceTo(time);
            // The steps are 100 ms, so bindAt must be a multiple of 100 or the script would not be
            // bound at all.
            if (time == created + test.bindAt)
                BindAll(*script);
            script->Update();
        }
        ASSERT_FALSE(g_fired.empty()) << test.bindAt;
        EXPECT_EQ(g_fired.front().time - created, test.firstAt) << test.bindAt;
        EXPECT_EQ(g_fired.front().trigger, "always");
    }
}

// Update is called every 50 ms, but the triggers are evaluated only every 200 ms. A trigger that
// holds fires again at each evaluation, and its action runs before the callback, which is why even
// the first firing already sees the door locked.
TEST_F(GameScripts, AHoldingTriggerFiresEveryEvaluationUntilAnActionDisablesIt)
{
    units = { MakeUnit(7, CellPoint(1, 1)) };
    g_door = AddItem("door", MapObjectProto::kTypeDoor, CellPoint(4, 4));
    IntrusivePtr<GameScript> script = RuntimeScript(Bind("unit", 1, 1) + Bind("door", 4, 4)
        + Trigger("watch", Condition("unit", "is_alive", "1") + Condition("nobody", "is_alive", "1"), "lock")
        + Trigger("once", "", "switch") + "<trigger><name>later</name><enabled>0</enabled></trigger>"
        + "<action><name>lock</name><changestate><object>door</object><enable>0</enable></changestate></action>"
        + "<action><name>switch</name><trigger_disable>once</trigger_disable>"
          "<trigger_enable>later</trigger_enable></action>"
        + "<action><name>stop</name><trigger_disable>watch</trigger_disable>"
          "<changestate><object>door</object><enable>1</enable></changestate></action>");
    BindAll(*script);
    // Eleven updates give three evaluations, at 1700, 1900 and 2100. The loop ends before 2300, so
    // the action below falls between two evaluations.
    for (int64_t time = 1700; time <= 2200; time += 50) {
        AdvanceTo(time);
        script->Update();
    }
    // No trigger names this action, so it is run by hand, and it works outside an evaluation too.
    ASSERT_TRUE(script->ExecuteAction("stop"));
    EXPECT_TRUE(g_door->enabled);
    for (int64_t time = 2250; time <= 2800; time += 50) {
        AdvanceTo(time);
        script->Update();
    }
    std::vector<std::string> names;
    for (const Firing& firing : g_fired)
        names.push_back(firing.trigger + "@" + std::to_string(firing.time) + (firing.doorEnabled ? "" : " locked"));
    // "later" starts disabled and still fires at 1700, because "once" comes before it in the list
    // and enables it during the same pass. "once" disables itself and fires a single time. After
    // "stop" only "later" remains, and the door is open again.
    EXPECT_EQ(names,
        (std::vector<std::string> { "watch@1700 locked", "once@1700 locked", "later@1700 locked",
            "watch@1900 locked", "later@1900 locked", "watch@2100 locked", "later@2100 locked", "later@2300",
            "later@2500", "later@2700" }));
    EXPECT_TRUE(capture->ContainsAtLevel("Script Bind object not found: nobody", LogLevelWarning.value))
        << "the missing bind is logged and does not stop the trigger";
}

// Both corners belong to the area, so (2, 3) to (5, 6) covers x from 2 to 5 and y from 3 to 6. A
// value of 0 turns the test round and holds outside, while -1 and 1 hold inside.
TEST_F(GameScripts, InPlaceHoldsOnTheRectangleWithItsBorders)
{
    struct Case {
        const char* place;
        CellPoint cell;
        const char* value;
        bool holds;
    };
    // (6, 6), (1, 4) and (3, 7) each lie one cell beyond a border. The reversed area has x running
    // from 5 to 2, so no x fits, not even its own corner's 5. An unknown place does not hold,
    // although a missing object in an is_alive condition does not stop a trigger.
    const Case cases[] = {
        { "area", CellPoint(2, 3), "-1", true },
        { "area", CellPoint(5, 6), "-1", true },
        { "area", CellPoint(3, 4), "1", true },
        { "area", CellPoint(6, 6), "-1", false },
        { "area", CellPoint(1, 4), "-1", false },
        { "area", CellPoint(3, 7), "-1", false },
        { "area", CellPoint(9, 9), "0", true },
        { "area", CellPoint(4, 4), "0", false },
        { "reversed", CellPoint(3, 4), "-1", false },
        { "reversed", CellPoint(5, 4), "-1", false },
        { "missing", CellPoint(4, 4), "-1", false },
    };
    std::string body = Area("area", 2, 3, 5, 6) + Area("reversed", 5, 3, 2, 6);
    std::set<std::string> expected;
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& test = cases[index];
        std::string name = "u" + std::to_string(index);
        // Cells (3, 4) and (4, 4) occur twice. Whichever unit such a bind finds stands on the same
        // cell, so the outcome is the same.
        units.push_back(MakeUnit(static_cast<int64_t>(index) + 1, test.cell));
        // in_place must come after is_alive, since the last kind tag decides what the condition
        // tests.
        body += Bind(name, test.cell.x, test.cell.y)
            + Trigger(name, "<condition><object>" + name + "</object><is_alive>" + test.value
                    + "</is_alive><in_place>" + test.place + "</in_place></condition>");
        if (test.holds)
            expected.insert(name);
    }
    IntrusivePtr<GameScript> script = RuntimeScript(body);
    BindAll(*script);
    AdvanceTo(1700);
    script->Update();
    std::set<std::string> fired;
    for (const Firing& firing : g_fired)
        fired.insert(firing.trigger);
    EXPECT_EQ(fired, expected);
    EXPECT_TRUE(capture->ContainsAtLevel("Script Bind object not found: missing", LogLevelWarning.value));
}

// For a unit, is_alive looks at the death time; for an item, at whether it is still on the map.
// has_state needs the item itself, so it stops holding once the barrel is removed, while is_alive
// 0 starts to.
TEST_F(GameScripts, IsAliveZeroHoldsOnceTheUnitDiedOrTheObjectIsGone)
{
    IntrusivePtr<GameUnit> unit = MakeUnit(5, CellPoint(1, 1));
    units = { unit };
    IntrusivePtr<MapItem> barrel = AddItem("barrel", MapObjectProto::kTypeDestructible, CellPoint(3, 3));
    IntrusivePtr<GameScript> script = RuntimeScript(Bind("unit", 1, 1) + Bind("barrel", 3, 3)
        + Trigger("unit_dead", Condition("unit", "is_alive", "0"))
        + Trigger("barrel_gone", Condition("barrel", "is_alive", "0"))
        + Trigger("barrel_shut", Condition("barrel", "has_state", "0")));
    BindAll(*script);
    AdvanceTo(1700);
    script->Update();
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].trigger, "barrel_shut");

    // Only the death time changes. The hit points stay at 50, so they are not what the condition
    // reads.
    unit->deathTime = Now();
    map->RemoveItem(barrel);
    g_fired.clear();
    // 200 ms after the evaluation at 1700, the earliest time at which the next one runs.
    AdvanceTo(1900);
    script->Update();
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].trigger, "unit_dead");
    EXPECT_EQ(g_fired[1].trigger, "barrel_gone");
}

// An action with unknown names logs them and carries on. In "go" the unknown trigger and the
// unknown object come before the valid ones, so a stop at the first failure would leave the later
// entries undone. Only an unknown action name returns false.
TEST_F(GameScripts, ActionsReportWhatIsMissingAndRunTheRest)
{
    g_door = AddItem("door", MapObjectProto::kTypeDoor, CellPoint(4, 4));
    IntrusivePtr<GameScript> script = RuntimeScript(Bind("door", 4, 4) + Area("yard", 2, 2, 6, 6)
        + "<trigger><name>t</name><enabled>0</enabled></trigger>" + Trigger("u", "")
        + "<action><name>go</name><trigger_enable>ghost</trigger_enable><trigger_enable>t</trigger_enable>"
          "<trigger_disable>u</trigger_disable>"
          "<changestate><object>nothing</object><enable>0</enable></changestate>"
          "<changestate><object>door</object><enable>0</enable><highlight>1</highlight></changestate></action>"
        + "<action><name>light</name><changestate><object>door</object><highlight>0</highlight></changestate>"
          "<changestate><object>yard</object><highlight>1</highlight></changestate></action>"
        + "<action><name>dark</name><changestate><object>yard</object><highlight>0</highlight></changestate>"
          "</action>");
    EXPECT_FALSE(script->ExecuteAction("nope"));
    EXPECT_TRUE(capture->ContainsAtLevel("Script Action object not found: nope", LogLevelWarning.value));
    EXPECT_TRUE(script->ExecuteAction("go")) << "before binding only the triggers switch";
    EXPECT_TRUE(script->triggers[0]->enabled);
    EXPECT_TRUE(g_door->enabled);

    BindAll(*script);
    // Puts both triggers back to their starting state, so that the second run has something to
    // change.
    script->triggers[0]->enabled = false;
    script->triggers[1]->enabled = true;
    // The log is emptied so that the warnings checked next must come from the run after binding.
    capture->Clear();
    EXPECT_TRUE(script->ExecuteAction("go"));
    EXPECT_TRUE(capture->ContainsAtLevel("Script Trigger object not found: ghost", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Script Bind object not found: nothing", LogLevelWarning.value));
    EXPECT_TRUE(capture->ContainsAtLevel("Invalid ScriptBinded name: nothing", LogLevelWarning.value));
    EXPECT_TRUE(script->triggers[0]->enabled);
    EXPECT_FALSE(script->triggers[1]->enabled);
    EXPECT_FALSE(g_door->enabled);
    EXPECT_TRUE(MapView::Instance()->GetHighlight());

    // Takes the highlight from the door first and then gives it to the yard. In the opposite
    // order, the removal could take away the new one.
    EXPECT_TRUE(script->ExecuteAction("light"));
    EXPECT_FALSE(g_door->enabled) << "only the highlight was given";
    IntrusivePtr<SceneNode> highlight = MapView::Instance()->GetHighlight();
    ASSERT_TRUE(highlight);
    // (2, 2) is the first corner of the yard, so that cell carries the highlight of an area.
    const Vector3 cell = MapView::Instance()->CellToScreen(CellPoint(2, 2), false);
    EXPECT_EQ(highlight->GetGeometry().vertexOffsets[0], Vector2(cell.x - MapView::kCellHalfWidth, cell.y))
        << "the cell's left corner";
    // The node itself stays at the origin apart from its depth. The cell's place on screen is in
    // the vertex offsets.
    EXPECT_EQ(highlight->GetPosition(), Vector3(0, 0, MapView::kHighlightDepth));
    EXPECT_TRUE(script->ExecuteAction("dark"));
    EXPECT_FALSE(MapView::Instance()->GetHighlight());
}

class TutorialScript : public MapGenFiles {
protected:
    TutorialScript()
    {
        // The data has to be linked before the repository loads its maps.
        LinkAllData();
        MapRepository::Instance()->Preload();
    }
};

// The map is generated from a seed, so the binds are checked with two different ones: the cells
// named in the script must hold the expected objects each time. Units are placed on the start
// positions in order, which ties unit1 to id 1, unit2 to id 2 and unit3 to id 3.
TEST_F(TutorialScript, TheTutorialsBindsFindTheDoorTheTargetsTheZonesAndTheThreeUnits)
{
    IntrusivePtr<MapSetting> tutorial = MapRepository::Instance()->GetMapSetting(2);
    ASSERT_TRUE(tutorial && tutorial->script);
    const GameScript& parsed = *tutorial->script;
    EXPECT_EQ(parsed.name, "tutorial1");
    // Reader warnings such as "Invalid ScriptBind Tag" contain this word, so its absence shows
    // that none of them was logged.
    EXPECT_FALSE(capture->Contains("Script"));
    ASSERT_EQ(tutorial->startPositions.size(), 3u);

    for (const uint32_t seed : { 1u, 777u }) {
        SCOPED_TRACE(seed);
        Random random;
        random.SetSeed(seed);
        MapDynamicObjectList dynamicObjects;
        IntrusivePtr<Map> map = tutorial->Generate(random, dynamicObjects, 0);
        ASSERT_TRUE(map);
        GameUnitManager::UnitList units;
        for (size_t i = 0; i < tutorial->startPositions.size(); ++i)
            units.push_back(MakeUnit(static_cast<int64_t>(i + 1), tutorial->startPositions[i]));
        // Binding writes kinds and unit ids into the binds, so each seed gets a new copy of the
        // parsed script.
        auto script = MakeCounted<GameScript>(parsed);
        script->Bind(MakeCounted<GameUnitManager>(units), map);
        const std::vector<std::pair<std::string, int32_t>> kinds = { { "door1", MapObjectProto::kTypeDoor },
            { "manikin1", MapObjectProto::kTypeDestructible }, { "manikin2", MapObjectProto::kTypeDestructible },
            { "unit1", ScriptBind::kKindUnit }, { "unit2", ScriptBind::kKindUnit }, { "unit3", ScriptBind::kKindUnit },
            { "zone1", ScriptBind::kKindArea }, { "zone2", ScriptBind::kKindArea }, { "zone3", ScriptBind::kKindArea },
            { "manikin1zone", ScriptBind::kKindArea } };
        for (const auto& [name, kind] : kinds) {
            const IntrusivePtr<ScriptBind> bind = script->FindBind(name);
            ASSERT_TRUE(bind) << name;
            EXPECT_EQ(bind->kind, kind) << name;
        }
        // Equal sizes mean that the script has no bind beyond the ten listed.
        EXPECT_EQ(script->binds.size(), kinds.size());
        for (size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(script->FindBind("unit" + std::to_string(i + 1))->unitId, static_cast<int64_t>(i + 1));
        // The crate the tutorial's container hint scrolls to.
        const IntrusivePtr<MapItem> crate = map->FindItemAt(CellPoint(17, 18), MapObjectProto::kTypeContainer, false);
        EXPECT_TRUE(crate);
    }
}

// Walks through the tutorial by running the actions directly, without binding or evaluating.
// Triggers switch on an unbound script too, so the chain can be followed without a map.
TEST_F(TutorialScript, EachTutorialActionEndsItsTriggerAndOpensTheNext)
{
    IntrusivePtr<MapSetting> tutorial = MapRepository::Instance()->GetMapSetting(2);
    ASSERT_TRUE(tutorial && tutorial->script);
    auto script = MakeCounted<GameScript>(*tutorial->script);
    const std::vector<std::string> zone2 = { "trigger_unit1_in_zone2", "trigger_unit2_in_zone2",
        "trigger_unit3_in_zone2" };
    const std::vector<std::string> zone3 = { "trigger_unit1_in_zone3", "trigger_unit2_in_zone3",
        "trigger_unit3_in_zone3" };
    // An empty fired list marks the step that is started by selecting a unit rather than by a
    // trigger.
    struct Step {
        std::vector<std::string> fired;
        std::vector<std::string> next;
    };
    // The unit selection action of the action point hint opens the first zone's trigger.
    const std::vector<Step> steps = {
        { { "trigger_onstart" }, {} },
        { {}, { "trigger_all_units_in_zone1" } },
        { { "trigger_all_units_in_zone1" }, { "trigger_door1_opened" } },
        { { "trigger_door1_opened" }, zone2 },
        { zone2, { "trigger_manikin1_eliminated" } },
        { { "trigger_manikin1_eliminated" }, zone3 },
        { zone3, { "trigger_manikin2_eliminated" } },
        { { "trigger_manikin2_eliminated" }, {} },
    };
    // Reads the script anew at each call, so the result reflects the action just run.
    const auto enabled = [&] {
        std::set<std::string> names;
        for (const IntrusivePtr<ScriptTrigger>& trigger : script->triggers) {
            if (trigger->enabled)
                names.insert(trigger->name);
        }
        return names;
    };
    EXPECT_EQ(enabled(), (std::set<std::string> { "trigger_onstart" }));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fired.empty() ? std::string("action_unit_selected") : step.fired.front());
        const std::string action
            = step.fired.empty() ? "action_unit_selected" : script->FindTrigger(step.fired.front())->action;
        ASSERT_TRUE(script->ExecuteAction(action));
        for (const std::string& fired : step.fired)
            EXPECT_EQ(enabled().count(fired), 0u) << fired;
        for (const std::string& next : step.next)
            EXPECT_EQ(enabled().count(next), 1u) << next;
        // The three unit triggers of a zone share one action that disables the whole group, so the
        // first unit to arrive ends the step for the other two as well.
        for (const std::string& fired : step.fired) {
            const IntrusivePtr<ScriptTrigger> trigger = script->FindTrigger(fired);
            ASSERT_TRUE(trigger);
            EXPECT_EQ(trigger->action, action) << "one action for the trigger's group";
        }
    }
    EXPECT_TRUE(enabled().empty());
    EXPECT_FALSE(capture->Contains("Script")) << capture->AllText();
}

}
