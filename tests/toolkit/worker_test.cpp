/*
 * Exercises the worker pool. Start runs a routine on its own thread and returns a handle that can
 * be copied, asked whether the routine still runs, told to stop and joined. A routine learns of a
 * stop request only by polling ThisWorkerStopToken, so the spinning routines here check it every
 * millisecond. StopAll stops and joins the workers and makes later Start calls return an empty
 * handle without running the routine, and the pool's end stops and joins workers still running.
 * FinishStop and StopWithinGrace abort transfers, then serve the window in kWorkerPoll steps while
 * they wait.
 */
#include "toolkit/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace roomdesk {
namespace {

using namespace std::chrono_literals;

TEST(WorkerTest, EmptyHandleIsAnEmptySlot) {
    // A default handle tests false, reports not running, and stopping or joining it does nothing.
    const WorkerHandle slot;
    EXPECT_FALSE(slot);
    EXPECT_FALSE(slot.Running());
    slot.RequestStop();
    slot.Join();  // returns at once
}

TEST(WorkerTest, RunningUntilTheRoutineReturns) {
    WorkerPool pool;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The routine blocks on the shared future, so the worker keeps running until release is set;
    // the copy made below shares the original's state.
    const WorkerHandle worker = pool.Start([released] { released.wait(); });
    ASSERT_TRUE(worker);
    EXPECT_TRUE(worker.Running());
    EXPECT_TRUE(pool.AnyRunning());
    WorkerHandle copy;
    copy = worker;
    release.set_value();
    copy.Join();
    EXPECT_FALSE(worker.Running()) << "every copy sees the end";
    EXPECT_FALSE(pool.AnyRunning());
}

// Joining from inside the worker returns at once rather than waiting for its own end, and Running
// still reports true there.
TEST(WorkerTest, JoinFromTheWorkerItselfReturns) {
    WorkerPool pool;
    std::promise<WorkerHandle> self;
    std::shared_future<WorkerHandle> selfFuture = self.get_future().share();
    std::atomic<bool> runningInside = false;
    const WorkerHandle worker = pool.Start([selfFuture, &runningInside] {
        const WorkerHandle& me = selfFuture.get();
        me.Join();
        runningInside = me.Running();
    });
    self.set_value(worker);
    worker.Join();
    EXPECT_TRUE(runningInside);
}

TEST(WorkerTest, StopRequestReachesOnlyThatWorker) {
    WorkerPool pool;
    // On a thread the pool did not start, the token has no stop source, so such a thread can never
    // be asked to stop through it.
    EXPECT_FALSE(ThisWorkerStopToken().stop_possible()) << "the test thread is no worker";
    std::atomic<int> laps = 0;
    auto spin = [&laps] {
        while (!ThisWorkerStopToken().stop_requested()) {
            ++laps;
            std::this_thread::sleep_for(1ms);
        }
    };
    const WorkerHandle first = pool.Start(spin);
    const WorkerHandle second = pool.Start(spin);
    first.RequestStop();
    first.Join();
    // Stopping the first worker leaves the second spinning, so each worker has its own stop
    // source.
    EXPECT_TRUE(second.Running());
    second.RequestStop();
    second.Join();
    EXPECT_FALSE(pool.AnyRunning());
}

TEST(WorkerTest, StopAllEndsEveryWorkerAndRefusesNewOnes) {
    std::atomic<int> ended = 0;
    WorkerHandle worker;
    {
        WorkerPool pool;
        for (int i = 0; i < 3; ++i) {
            worker = pool.Start([&ended] {
                while (!ThisWorkerStopToken().stop_requested()) std::this_thread::sleep_for(1ms);
                ++ended;
            });
        }
        pool.StopAll();
        // StopAll returns only after every routine has ended, so all three increments are already
        // counted.
        EXPECT_EQ(ended, 3);
        bool ran = false;
        const WorkerHandle refused = pool.Start([&ran] { ran = true; });
        EXPECT_FALSE(refused);
        EXPECT_FALSE(ran);
        worker = pool.Start([&ended] { ++ended; });
        EXPECT_FALSE(worker);
        worker = pool.Start([] {});
    }
    // Still 3 after the pool's end, because the refused routines never ran.
    EXPECT_EQ(ended, 3);

    WorkerHandle outliving;
    {
        WorkerPool pool;
        outliving = pool.Start([] {
            while (!ThisWorkerStopToken().stop_requested()) std::this_thread::sleep_for(1ms);
        });
    }  // the pool's end stops and joins the worker
    EXPECT_FALSE(outliving.Running());
}

TEST(WorkerTest, FinishedWorkersDoNotBlockLaterStarts) {
    WorkerPool pool;
    std::atomic<int> runs = 0;
    for (int i = 0; i < 200; ++i) {
        // Each start is joined at once, and finished workers no longer count for AnyRunning.
        pool.Start([&runs] { ++runs; }).Join();
    }
    EXPECT_EQ(runs, 200);
    EXPECT_FALSE(pool.AnyRunning());
}

// The stop of a window's workers, both through the pool (the window's close) and through handles
// (the controller's): a worker that heeds the stop ends at once; one that waits for the window's
// thread ends once that thread is served; one that ignores the stop is waited for no longer than
// the grace. Every transfer in flight is aborted either way.
TEST(WorkerTest, StopServesTheWindowForAtMostTheGrace) {
    enum class Routine { HeedsTheStop, WaitsForTheWindow, IgnoresTheStop };
    struct Case {
        const char* name;
        Routine routine;
        bool throughPool;
        bool endsInTime;
    };
    const Case cases[] = {
        {"heeds, handles", Routine::HeedsTheStop, false, true},
        {"heeds, pool", Routine::HeedsTheStop, true, true},
        {"waits for the window, handles", Routine::WaitsForTheWindow, false, true},
        {"waits for the window, pool", Routine::WaitsForTheWindow, true, true},
        {"ignores, handles", Routine::IgnoresTheStop, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool aborted = false;
        std::atomic<bool> served = false;
        std::atomic<bool> release = false;
        int serves = 0;
        // The serve step checks that transfers were aborted before any waiting and that it is
        // asked to serve for kWorkerPoll, then sleeps for one poll.
        const StopSteps steps{.abortTransfers = [&aborted] { aborted = true; },
                              .serve =
                                  [&](std::chrono::milliseconds poll) {
                                      EXPECT_TRUE(aborted)
                                          << "transfers are aborted before the wait";
                                      EXPECT_EQ(poll, kWorkerPoll);
                                      ++serves;
                                      served = true;
                                      std::this_thread::sleep_for(poll);
                                  }};
        std::function<void()> routine;
        switch (c.routine) {
            case Routine::HeedsTheStop:
                routine = [] {
                    while (!ThisWorkerStopToken().stop_requested())
                        std::this_thread::sleep_for(1ms);
                };
                break;
            case Routine::WaitsForTheWindow:
                // This routine ends only after serve has run, so it ends in time only if the stop
                // serves the window while it waits.
                routine = [&served] {
                    while (!served) std::this_thread::sleep_for(1ms);
                };
                break;
            case Routine::IgnoresTheStop:
                routine = [&release] {
                    while (!release) std::this_thread::sleep_for(1ms);
                };
                break;
        }
        WorkerPool pool;
        const WorkerHandle worker = pool.Start(routine);
        const auto start = std::chrono::steady_clock::now();
        bool ended = false;
        // The pool path returns nothing, so the handle is asked afterwards; StopWithinGrace
        // returns whether every handle ended within the grace.
        if (c.throughPool) {
            pool.FinishStop(steps);
            ended = !worker.Running();
        } else {
            ended = StopWithinGrace({worker}, steps);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(ended, c.endsInTime);
        EXPECT_TRUE(aborted);
        if (c.endsInTime) {
            EXPECT_LT(took, kWorkerGrace);
        } else {
            // A routine that ignores the stop is waited for the whole grace and not much longer,
            // and serve keeps being called all that time.
            EXPECT_GE(took, kWorkerGrace);
            EXPECT_LT(took, kWorkerGrace + 2s);
            EXPECT_GT(serves, 1) << "the window is served all through the grace";
            EXPECT_TRUE(worker.Running());
        }
        // Releasing the routine lets StopAll join it, so no thread outlives the locals it reads.
        release = true;
        pool.StopAll();
        EXPECT_FALSE(worker.Running());
    }
}

}  // namespace
}  // namespace roomdesk
