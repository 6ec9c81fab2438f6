/*
 * Tests FailureThrottle with explicit time points: a key's first free failures leave it unblocked,
 * each later failure blocks it for a wait doubling from one second to a one-minute cap, success
 * clears the count, keys stay separate, and an hour's quiet restarts counting.
 */
#include "server/failure_throttle.h"

#include <gtest/gtest.h>

namespace {

using Clock = FailureThrottle::Clock;

TEST(FailureThrottleTest, WaitsGrowAfterTheFreeFailuresAndSuccessClearsThem)
{
    FailureThrottle throttle(3);
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 3; ++i) {
        throttle.Failed(QStringLiteral("a"), t0);
        EXPECT_FALSE(throttle.Blocked(QStringLiteral("a"), t0)) << i;
    }
    // The fourth failure: a second; then two, four... up to a minute.
    const struct {
        int seconds;
    } waits[] = {{1}, {2}, {4}, {8}, {16}, {32}, {60}, {60}};
    Clock::time_point now = t0;
    for (const auto &w : waits) {
        throttle.Failed(QStringLiteral("a"), now);
        // Blocked one millisecond before the wait ends and free exactly at its end, so each wait
        // is checked to the millisecond.
        EXPECT_TRUE(throttle.Blocked(QStringLiteral("a"), now + std::chrono::seconds(w.seconds) - std::chrono::milliseconds(1)))
            << w.seconds;
        EXPECT_FALSE(throttle.Blocked(QStringLiteral("a"), now + std::chrono::seconds(w.seconds))) << w.seconds;
        // Each next failure lands just as the previous block lifts.
        now += std::chrono::seconds(w.seconds);
    }
    EXPECT_FALSE(throttle.Blocked(QStringLiteral("b"), now));
    throttle.Succeeded(QStringLiteral("a"));
    throttle.Failed(QStringLiteral("a"), now);
    // After Succeeded, a single failure is free again.
    EXPECT_FALSE(throttle.Blocked(QStringLiteral("a"), now));
    // Long quiet: a fresh start.
    FailureThrottle quiet(1);
    quiet.Failed(QStringLiteral("q"), t0);
    quiet.Failed(QStringLiteral("q"), t0 + std::chrono::hours(1));
    EXPECT_FALSE(quiet.Blocked(QStringLiteral("q"), t0 + std::chrono::hours(1)));
}

} // namespace
