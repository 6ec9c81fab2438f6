/*
 * Tests platform::RegisterWindowMessage. Each name gets one stable id at or above 0xC000, case is
 * ignored, and an empty name gives 0. In the second test eight threads register the same fifty
 * names in staggered orders. Every thread must get the same id for each name, and the fifty ids
 * must be distinct.
 */
#include "platform/registered_message.h"

#include <QEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RegisteredMessageTest, OneIdPerNameAboveQtsBuiltInEvents)
{
    const UINT first = platform::RegisterWindowMessage(QStringLiteral("WM_TEST_FIRST"));
    const UINT second = platform::RegisterWindowMessage(QStringLiteral("WM_TEST_SECOND"));
    EXPECT_GE(first, 0xC000u);
    EXPECT_GT(first, UINT(QEvent::User));
    EXPECT_NE(first, second);
    EXPECT_EQ(platform::RegisterWindowMessage(QStringLiteral("WM_TEST_FIRST")), first);
    // Names are compared as Windows compares them: without regard to case.
    EXPECT_EQ(platform::RegisterWindowMessage(QStringLiteral("wm_test_first")), first);
    EXPECT_EQ(platform::RegisterWindowMessage(QString()), 0u);
}

TEST(RegisteredMessageTest, ThreadsRegisteringTogetherAgree)
{
    constexpr int threads = 8;
    constexpr int names = 50;
    std::vector<std::vector<UINT>> ids(threads, std::vector<UINT>(names));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &ids] {
            // Each thread walks the names in another order.
            for (int i = 0; i < names; ++i) {
                // For t = 1 the walk starts at name 7, since (0 + 1 * 7) % 50 is 7, then goes to 8
                // and wraps to 0 after 49.
                const int n = (i + t * 7) % names;
                ids[t][n] = platform::RegisterWindowMessage(QStringLiteral("WM_RACE_%1").arg(n));
            }
        });
    }
    for (auto &w : workers)
        w.join();
    QSet<UINT> distinct;
    for (int n = 0; n < names; ++n) {
        for (int t = 1; t < threads; ++t)
            EXPECT_EQ(ids[t][n], ids[0][n]) << "name " << n;
        distinct.insert(ids[0][n]);
    }
    EXPECT_EQ(distinct.size(), names);
}

} // namespace
