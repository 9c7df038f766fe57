/*
 * Checks MainLoop's scheduling and its ties to other threads and to a driving loop. Under a
 * ManualClock, time moves only through advance or setNow, so due times can be traced exactly; a
 * SteadyClock is used only where run has to wait on real time. Posted and delayed tasks, repeating
 * and one-shot timers, settle with begin/endExternalWork, the wake hook with nextDue and
 * runPending, and gates that outlive the loop are each driven here and their visible results
 * asserted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "support/TimeScale.h"

namespace tq {
namespace {

TEST(MainLoop, DelayedTasksRunInDueOrderWhenTheManualClockAdvances) {
    ManualClock clock;
    MainLoop loop(clock);
    std::vector<std::string> ran;
    loop.postAfter(1.0, [&] { ran.push_back("1.0"); });
    loop.postAfter(0.8, [&] { ran.push_back("0.8"); });
    loop.postAfter(0.8, [&] { ran.push_back("0.8 second"); });
    loop.post([&] { ran.push_back("posted"); });

    // The plain post is due at once, so 0.79 runs it but neither 0.8 task; the next 0.01 reaches
    // 0.8 and runs both, in the order they were posted.
    loop.advance(0.79);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted"}));
    loop.advance(0.01);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "0.8", "0.8 second"}));
    loop.advance(5);
    EXPECT_EQ(ran.back(), "1.0");
    // advance adds to the clock: 0.79 + 0.01 + 5 = 5.8.
    EXPECT_DOUBLE_EQ(clock.now(), 5.8);
}

TEST(MainLoop, TaskScheduledByATaskRunsWithinTheSameAdvanceWhenDue) {
    ManualClock clock;
    MainLoop loop(clock);
    double secondAt = -1;
    // The inner task comes due at 1.0 + 1.3 = 2.3, inside the same 3.0 advance, and the clock
    // reads 2.3 when it runs, not the advance's end.
    loop.postAfter(1.0, [&] { loop.postAfter(1.3, [&] { secondAt = clock.now(); }); });
    loop.advance(3.0);
    EXPECT_DOUBLE_EQ(secondAt, 2.3);
}

TEST(MainLoop, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    ManualClock clock;
    MainLoop loop(clock);
    int fired = 0;
    // The callback is handed its own timer, so it can invalidate itself from inside a firing.
    auto timer = loop.scheduledTimer(5.0, true, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    loop.advance(4.9);
    EXPECT_EQ(fired, 0);
    loop.advance(0.1);
    EXPECT_EQ(fired, 1);
    // Within this advance the timer fires at 10 and 15; the third firing invalidates it, so no
    // more come.
    loop.advance(100);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST(MainLoop, OneShotTimerFiresOnceAndCanBeCancelled) {
    ManualClock clock;
    MainLoop loop(clock);
    int a = 0, b = 0;
    // The returned handle is dropped here, yet the timer still fires once.
    loop.scheduledTimer(1.0, false, [&](Timer&) { ++a; });
    auto cancelled = loop.scheduledTimer(1.0, false, [&](Timer&) { ++b; });
    cancelled->invalidate();
    loop.advance(10);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(MainLoop, SettleWaitsForWorkPostedFromAnotherThread) {
    ManualClock clock;
    MainLoop loop(clock);
    bool delivered = false;
    // Opened before the worker starts, so settle cannot find the loop idle before the worker has
    // posted.
    loop.beginExternalWork();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.post([&] { delivered = true; });
        loop.endExternalWork();
    });
    // settle waits on real time, bounded through test::scaled, and leaves the manual clock at 0.
    EXPECT_TRUE(loop.settle(test::scaled(5.0)));
    worker.join();
    EXPECT_TRUE(delivered);
    EXPECT_DOUBLE_EQ(clock.now(), 0.0);
}

TEST(MainLoop, SettleGivesUpAfterItsBound) {
    ManualClock clock;
    MainLoop loop(clock);
    loop.beginExternalWork();
    // With external work still open, settle gives up after its 0.05 bound and returns false.
    EXPECT_FALSE(loop.settle(0.05));
    loop.endExternalWork();
    EXPECT_TRUE(loop.settle(0.05));
}

TEST(MainLoop, RunReturnsAfterQuitOnTheSteadyClock) {
    SteadyClock clock;
    MainLoop loop(clock);
    int steps = 0;
    loop.postAfter(0.01, [&] {
        ++steps;
        loop.quit();
    });
    // run blocks, moving on the steady clock, until a task calls quit.
    loop.run();
    EXPECT_EQ(steps, 1);
}

// A loop driven by another loop: the hook is how the other loop learns there is work, from any
// thread; nextDue is when it must come back for the timers.
TEST(MainLoopDriven, APostFromAnotherThreadCallsTheWakeHookAndRunsOnTheDriverTurn) {
    ManualClock clock;
    MainLoop loop(clock);
    std::atomic<int> wakes{0};
    std::atomic<bool> wokenFromWorker{false};
    const auto mainThread = std::this_thread::get_id();
    loop.setWakeHook([&] {
        ++wakes;
        if (std::this_thread::get_id() != mainThread) wokenFromWorker = true;
    });
    bool ran = false;
    std::thread worker([&] { loop.post([&] { ran = true; }); });
    worker.join();
    // One cross-thread post gives exactly one hook call, made on the posting thread.
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(wokenFromWorker.load());
    EXPECT_FALSE(ran);  // nothing runs until the driver turns the loop
    // runPending returns how many tasks it ran.
    EXPECT_EQ(loop.runPending(), 1);
    EXPECT_TRUE(ran);
}

TEST(MainLoopDriven, SchedulingCallsTheWakeHookAndATimerRescheduleDoesToo) {
    ManualClock clock;
    MainLoop loop(clock);
    int wakes = 0;
    loop.setWakeHook([&] { ++wakes; });
    loop.postAfter(2.0, [] {});
    EXPECT_EQ(wakes, 1);
    auto timer = loop.scheduledTimer(1.0, true, [](Timer&) {});
    EXPECT_EQ(wakes, 2);
    // The timer's rescheduling of its next firing counts as one more wake.
    loop.advance(1.0);  // the repeating timer fires and schedules its next firing
    EXPECT_EQ(wakes, 3);
    timer->invalidate();
    // With the hook cleared, a post wakes nothing.
    loop.setWakeHook(nullptr);
    loop.post([] {});
    EXPECT_EQ(wakes, 3);
}

TEST(MainLoopDriven, NextDueFollowsTimersAsTheyAreAddedFiredAndCancelled) {
    ManualClock clock;
    MainLoop loop(clock);
    EXPECT_EQ(loop.nextDue(), std::nullopt);
    loop.post([] {});
    // nextDue covers only timed work.
    EXPECT_EQ(loop.nextDue(), std::nullopt);  // posted work is the wake hook's business

    auto later = loop.scheduledTimer(5.0, false, [](Timer&) {});
    EXPECT_EQ(loop.nextDue(), 5.0);
    auto sooner = loop.scheduledTimer(2.0, true, [](Timer&) {});
    EXPECT_EQ(loop.nextDue(), 2.0);
    loop.postAfter(3.0, [] {});
    EXPECT_EQ(loop.nextDue(), 2.0);

    // Due times left are 3, 4 and 5, so nextDue is 3; after the 3.0 task runs it is 4, then 5 once
    // the repeating timer is invalidated.
    loop.advance(2.0);  // the repeating one fires and comes due again at 4
    EXPECT_EQ(loop.nextDue(), 3.0);
    loop.advance(1.0);
    EXPECT_EQ(loop.nextDue(), 4.0);
    sooner->invalidate();
    EXPECT_EQ(loop.nextDue(), 5.0);
    later->invalidate();
    EXPECT_EQ(loop.nextDue(), std::nullopt);
    // Advancing after every timer is invalidated brings none of them back.
    loop.advance(10.0);
    EXPECT_EQ(loop.nextDue(), std::nullopt);
}

TEST(MainLoopDriven, ADriverThatSleepsUntilNextDueRunsEveryTaskInOrder) {
    ManualClock clock;
    MainLoop loop(clock);
    std::vector<double> ranAt;
    loop.postAfter(0.75, [&] { ranAt.push_back(clock.now()); });
    loop.postAfter(0.5, [&] {
        ranAt.push_back(clock.now());
        loop.postAfter(1.0, [&] { ranAt.push_back(clock.now()); });
    });
    // The other loop's turn: run what is ready, then sleep (here: move the clock) until nextDue.
    for (int turn = 0; turn < 10; ++turn) {
        loop.runPending();
        auto due = loop.nextDue();
        if (!due) break;
        clock.setNow(*due);
    }
    EXPECT_EQ(ranAt, (std::vector<double>{0.5, 0.75, 1.5}));
}

// Threads that may outlive the loop post through its gate: the loop closes it as it goes.
TEST(LoopGate, APostReachesTheLoopWhileItIsThereAndIsDroppedOnceItHasGone) {
    ManualClock clock;
    auto loop = std::make_unique<MainLoop>(clock);
    // The gate is held by shared pointer and outlives the loop.
    auto gate = loop->gate();
    bool ran = false;
    EXPECT_TRUE(gate->isOpen());
    EXPECT_TRUE(gate->post([&] { ran = true; }));
    loop->runPending();
    EXPECT_TRUE(ran);

    // Destroying the loop closes its gate.
    loop.reset();
    EXPECT_FALSE(gate->isOpen());
    auto held = std::make_shared<int>(0);
    EXPECT_FALSE(gate->post([held] { ++*held; }));
    // A refused task is released at once, so held has no other owner.
    EXPECT_EQ(held.use_count(), 1) << "the dropped task is let go at once";
}

TEST(LoopGate, PostsFromAnotherThreadWhileTheLoopGoesAreEachQueuedOrDropped) {
    ManualClock clock;
    auto loop = std::make_unique<MainLoop>(clock);
    auto gate = loop->gate();
    auto token = std::make_shared<int>(0);
    std::mutex mutex;
    std::condition_variable started;
    bool posting = false;
    int accepted = 0;
    int dropped = 0;
    std::thread poster([&] {
        // Posts until the gate refuses, as a streaming thread would while the program quits.
        for (;;) {
            bool queued = gate->post([token] { ++*token; });
            if (queued && ++accepted == 100) {
                std::lock_guard lock(mutex);
                posting = true;
                started.notify_all();
            }
            if (!queued) {
                ++dropped;
                return;
            }
            if (accepted >= 100) std::this_thread::yield();  // the queue need not grow while the loop goes
        }
    });
    {
        std::unique_lock lock(mutex);
        // Waits for 100 accepted posts so the loop is reset while posting goes on.
        started.wait(lock, [&] { return posting; });
    }
    loop.reset();  // while the other thread is still posting
    poster.join();
    EXPECT_GE(accepted, 100);
    // The first refusal ends the poster, so exactly one post is dropped.
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(*token, 0) << "nothing ran: the loop never turned";
    // Tasks still queued were destroyed with the loop and the refused one at once, leaving token
    // with one owner.
    EXPECT_EQ(token.use_count(), 1) << "every queued task went with the loop, every refused one at once";
}

// A driver that sets its hook aside may go at once: no post is still inside the old hook.
TEST(MainLoopDriven, AHookSetAsideIsNotRunningWhenSetWakeHookReturns) {
    ManualClock clock;
    MainLoop loop(clock);
    std::atomic<bool> driverGone{false};
    std::atomic<int> callsAfterGone{0};
    std::atomic<bool> stop{false};
    std::atomic<int> wakes{0};
    loop.setWakeHook([&] {
        ++wakes;
        if (driverGone) ++callsAfterGone;
    });
    std::thread poster([&] {
        while (!stop) loop.post([] {});
    });
    while (wakes < 100) loop.runPending();
    // setWakeHook returns only once no call of the old hook is running; driverGone is set after
    // it, so any later call of the old hook would be counted.
    loop.setWakeHook(nullptr);
    driverGone = true;
    stop = true;
    poster.join();
    EXPECT_EQ(callsAfterGone.load(), 0);
}

}  // namespace
}  // namespace tq
