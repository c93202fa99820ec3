/*
 * Drives TaskManager one pass at a time on a ManualClock, so that due times and shares of run time
 * come out the same on each run. CountingTask counts its runs and removals and can call back into
 * the manager in the middle of a pass. A test adds tasks, moves the clock, calls Update, and then
 * reads the counters, the statistics text or the captured log. Update returns false when a pass
 * ends with no task left.
 */
#include "core/log/LogLevel.h"
#include "core/task/TaskManager.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class CountingTask : public Task {
public:
    explicit CountingTask(const std::string& taskName, std::function<void()> work = {})
        : Task(taskName)
        , m_work(std::move(work))
    {
    }

    // Returning false makes AddTask fail, which the refusal test uses.
    bool OnAdd() override { return acceptAdd; }
    void Execute() override
    {
        // Counted before the work runs, so a callback can ask which run it is in, as the spawner
        // does below with runs == 1.
        ++runs;
        if (m_work)
            m_work();
    }
    void OnRemove() override { ++removals; }

    bool acceptAdd { true };
    int runs { 0 };
    int removals { 0 };

private:
    std::function<void()> m_work;
};

// One schedule: the clock moves by stepMs before each of nine passes, and runPasses lists the
// passes, counted from 1, on which the task has to run.
struct DueCase {
    int64_t period;
    int64_t stepMs;
    std::vector<int> runPasses;
};

class TaskManagerDue : public testing::TestWithParam<DueCase> { };

TEST_P(TaskManagerDue, RunsOnThePassesWhenThePeriodHasElapsed)
{
    const DueCase& due = GetParam();
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<CountingTask> task = MakeCounted<CountingTask>("Due");
    ASSERT_TRUE(manager->AddTask(task, due.period));

    std::vector<int> runPasses;
    for (int pass = 1; pass <= 9; ++pass) {
        clock.AdvanceMilliseconds(due.stepMs);
        int before = task->runs;
        EXPECT_TRUE(manager->Update());
        if (task->runs != before)
            runPasses.push_back(pass);
    }
    EXPECT_EQ(runPasses, due.runPasses);
}

// The period is measured from the pass on which the task last ran, not from a fixed grid. With
// period 50 and step 20 it runs at 60, 120 and 180 ms, which are passes 3, 6 and 9; a grid of 50
// would give 3, 5 and 8. Reaching the period exactly is enough, as period 20 with step 20 shows.
INSTANTIATE_TEST_SUITE_P(Periods, TaskManagerDue,
    testing::Values(DueCase { 50, 20, { 3, 6, 9 } }, DueCase { 0, 0, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        DueCase { 20, 20, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, DueCase { 100, 30, { 4, 8 } }),
    [](const testing::TestParamInfo<DueCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique. The first case becomes Period50Step20.
        return "Period" + std::to_string(info.param.period) + "Step" + std::to_string(info.param.stepMs);
    });

TEST(TaskManager, PausedTimerComesDueWithoutRunningButMovesItsLastRun)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<Timer> timer = MakeCounted<Timer>();
    timer->name = "*GameTimer";
    manager->AddTask(timer, 10);
    clock.AdvanceMilliseconds(15);
    manager->Update();
    EXPECT_EQ(timer->GetTime(), 15);

    timer->SetRunning(false);
    clock.AdvanceMilliseconds(15);
    manager->Update();
    EXPECT_EQ(timer->GetTime(), 15);
    // The pass at 30 ms counts as a run for the schedule, being 15 ms after the last one with a
    // period of 10, although the timer's own time stays at 15.
    EXPECT_EQ(timer->GetLastRun(), 30);
}

TEST(TaskManager, RemovedTaskStaysListedUntilTheNextPass)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<CountingTask> task = MakeCounted<CountingTask>("Screen");
    IntrusivePtr<CountingTask> other = MakeCounted<CountingTask>("Other");

    // With no task in the manager a failed removal logs nothing. The same call at the end of this
    // test, with Other still listed, logs a warning.
    EXPECT_FALSE(manager->RemoveTask(task));
    EXPECT_TRUE(capture->GetEntries().empty());

    manager->AddTask(task, 0);
    manager->AddTask(other, 0);
    EXPECT_TRUE(manager->RemoveTask(task));
    // The first request leaves the task in the list until the next pass, so a second one still
    // finds it and succeeds. OnRemove is nevertheless called once.
    EXPECT_TRUE(manager->RemoveTask(task));
    EXPECT_TRUE(manager->Update());
    EXPECT_EQ(task->runs, 0);
    EXPECT_EQ(task->removals, 1);
    EXPECT_EQ(other->runs, 1);

    EXPECT_FALSE(manager->RemoveTask(task));
    EXPECT_TRUE(capture->ContainsAtLevel("Cannot remove task: task not found", LogLevelWarning.value));
    EXPECT_EQ(manager->GetStatistics(), "Other [0], 0.0%\n");
}

TEST(TaskManager, KillAllDropsEveryTaskOnTheNextPass)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    std::vector<IntrusivePtr<CountingTask>> tasks;
    for (const char* name : { "A", "B", "C" }) {
        tasks.push_back(MakeCounted<CountingTask>(name));
        manager->AddTask(tasks.back(), 0);
    }
    manager->KillAll();
    // The killed tasks are dropped without a run, which leaves the manager empty and makes the
    // pass return false.
    EXPECT_FALSE(manager->Update());
    for (const IntrusivePtr<CountingTask>& task : tasks) {
        EXPECT_EQ(task->runs, 0);
        EXPECT_EQ(task->removals, 1);
        // The one reference left is the vector's own, so the manager has let go of the task.
        EXPECT_EQ(task->GetRefCount(), 1);
    }
    EXPECT_EQ(manager->GetStatistics(), "");
}

TEST(TaskManager, KillAllFromInsideAPassRemovesEveryTaskOnce)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<CountingTask> first = MakeCounted<CountingTask>("First");
    // The callback keeps a raw pointer. A counted one would make manager and task hold each other
    // for as long as the task is listed.
    TaskManager* raw = manager.Get();
    IntrusivePtr<CountingTask> quitting = MakeCounted<CountingTask>("Quit", [raw] { raw->KillAll(); });
    IntrusivePtr<CountingTask> last = MakeCounted<CountingTask>("Last");
    manager->AddTask(first, 0);
    manager->AddTask(quitting, 0);
    manager->AddTask(last, 0);

    // First has had its turn when Quit calls KillAll, and Last has not, so only Last misses its
    // run. All three are gone by the end of this same pass, including the task that made the call.
    EXPECT_FALSE(manager->Update());
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(quitting->runs, 1);
    EXPECT_EQ(last->runs, 0);
    for (const auto& task : { first, quitting, last })
        EXPECT_EQ(task->removals, 1) << task->name;
}

TEST(TaskManager, TasksAddedAndKilledDuringAPass)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<CountingTask> added = MakeCounted<CountingTask>("Added");
    IntrusivePtr<CountingTask> later = MakeCounted<CountingTask>("Later");
    IntrusivePtr<CountingTask> self;
    TaskManager* raw = manager.Get();
    // Capturing spawner by reference before it is assigned works because the body first runs
    // inside Update, when the pointer is set.
    IntrusivePtr<CountingTask> spawner = MakeCounted<CountingTask>("Spawner", [&] {
        if (spawner->runs == 1) {
            raw->AddTask(added, 0);
            raw->RemoveTask(later);
            raw->RemoveTask(spawner);
        }
    });
    manager->AddTask(spawner, 0);
    manager->AddTask(later, 0);

    // The pass also reaches tasks appended while it runs, so Added runs at once. Later is killed
    // before its turn and is dropped without a run. Spawner kills itself during its own turn, so
    // it stays listed until the next pass, which removes it without running it again.
    EXPECT_TRUE(manager->Update());
    EXPECT_EQ(added->runs, 1);
    EXPECT_EQ(later->runs, 0);
    EXPECT_EQ(later->removals, 1);
    EXPECT_EQ(spawner->removals, 0);
    EXPECT_EQ(manager->GetStatistics(), "Spawner [0], 0.0%\nAdded [0], 0.0%\n");

    EXPECT_TRUE(manager->Update());
    EXPECT_EQ(spawner->runs, 1);
    EXPECT_EQ(spawner->removals, 1);
    EXPECT_EQ(manager->GetStatistics(), "Added [0], 0.0%\n");
}

TEST(TaskManager, AddingWarnsOnAnEmptyNameAndHonoursARefusal)
{
    ManualClock clock;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    IntrusivePtr<CountingTask> unnamed = MakeCounted<CountingTask>("");
    EXPECT_TRUE(manager->AddTask(unnamed, 0));
    EXPECT_TRUE(capture->ContainsAtLevel("Unnamed task added", LogLevelWarning.value));

    IntrusivePtr<CountingTask> refusing = MakeCounted<CountingTask>("Refusing");
    refusing->acceptAdd = false;
    EXPECT_FALSE(manager->AddTask(refusing, 25));
    EXPECT_TRUE(refusing->IsPaused());
    // The period of 25 from the refused call is not kept.
    EXPECT_EQ(refusing->GetPeriod(), 0);
    // Only the unnamed task is listed, so the line begins with its empty name.
    EXPECT_EQ(manager->GetStatistics(), " [0], 0.0%\n");
}

TEST(TaskManager, EmptyManagerEndsTheLoopAndEveryPassSleepsOneMillisecond)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    EXPECT_FALSE(manager->Update());
    manager->AddTask(MakeCounted<CountingTask>("A"), 0);
    EXPECT_TRUE(manager->Update());
    EXPECT_EQ(clock.GetSleepCount(), 2);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 2);
}

TEST(TaskManager, StatisticsShowTheShareOfTheLastProfilingPeriod)
{
    ManualClock clock;
    IntrusivePtr<TaskManager> manager = MakeCounted<TaskManager>();
    manager->AddTask(MakeCounted<CountingTask>("Screen", [&] { clock.AdvanceNanoseconds(1000); }), 0);
    manager->AddTask(MakeCounted<CountingTask>("Socket", [&] { clock.AdvanceNanoseconds(3000); }), 0);

    // The first pass profiles nothing; the shares come from the next 100 passes.
    for (int pass = 0; pass < TaskManager::kProfilingPeriod + 1; ++pass)
        manager->Update();
    EXPECT_EQ(manager->GetStatistics(), "Screen [0], 0.0%\nSocket [0], 0.0%\n");
    // This further pass brings the finished period into the text. Screen uses 1000 of the 4000 ns
    // that the two tasks take per pass, which is 25%, and Socket the other 3000, which is 75%.
    manager->Update();
    EXPECT_EQ(manager->GetStatistics(), "Screen [0], 25.0%\nSocket [0], 75.0%\n");
}

}
