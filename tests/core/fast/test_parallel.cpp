/*
 * Tests Parallel::run, which runs two callables on two threads or one after the other on the
 * calling thread. It also tests the policy that a ScopedPolicy replaces while it lives, with
 * nested scopes restoring the outer policy in turn.
 */
#include "core/fast/Parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Parallel, RunsBothOnTwoThreadsOrInTurnOnOne)
{
    const std::thread::id here = std::this_thread::get_id();
    for (const bool twoThreads : { false, true }) {
        SCOPED_TRACE(twoThreads);
        // Atomic, because on two threads both callables increment it at once.
        std::atomic<int> order = 0;
        int firstAt = -1, secondAt = -1;
        std::thread::id firstOn, secondOn;
        Parallel::run(
            twoThreads,
            [&] {
                firstAt = order++;
                firstOn = std::this_thread::get_id();
            },
            [&] {
                secondAt = order++;
                secondOn = std::this_thread::get_id();
            });
        // Both have ended when run returns; on one thread the first comes first.
        EXPECT_EQ(order, 2);
        // The second callable always runs on the calling thread, and the first runs on another
        // thread only when two threads are asked for.
        EXPECT_EQ(secondOn, here);
        if (twoThreads) {
            EXPECT_NE(firstOn, here);
        } else {
            EXPECT_EQ(firstOn, here);
            EXPECT_EQ(firstAt, 0);
            EXPECT_EQ(secondAt, 1);
        }
    }
}

TEST(Parallel, APolicyHoldsWhileItsScopeLasts)
{
    const Parallel::Policy defaults = Parallel::policy();
    // The defaults for the thresholds, and two processors only when the hardware reports more than
    // one.
    EXPECT_EQ(defaults.halvesFrom, 50'000);
    EXPECT_EQ(defaults.sortFrom, 100'000);
    EXPECT_EQ(defaults.twoProcessors, std::thread::hardware_concurrency() > 1);
    {
        // Each ScopedPolicy puts back the policy before it when destroyed, so the inner scope's
        // values last only until its closing brace.
        const Parallel::ScopedPolicy small({ .halvesFrom = 2, .sortFrom = 3, .twoProcessors = true });
        EXPECT_EQ(Parallel::policy().halvesFrom, 2);
        {
            const Parallel::ScopedPolicy none({ .halvesFrom = 7, .sortFrom = 8, .twoProcessors = false });
            EXPECT_EQ(Parallel::policy().sortFrom, 8);
            EXPECT_FALSE(Parallel::policy().twoProcessors);
        }
        EXPECT_EQ(Parallel::policy().sortFrom, 3);
        EXPECT_TRUE(Parallel::policy().twoProcessors);
    }
    // Once both scopes have ended, every field is back at its default.
    EXPECT_EQ(Parallel::policy().halvesFrom, defaults.halvesFrom);
    EXPECT_EQ(Parallel::policy().sortFrom, defaults.sortFrom);
    EXPECT_EQ(Parallel::policy().twoProcessors, defaults.twoProcessors);
}

} // namespace
