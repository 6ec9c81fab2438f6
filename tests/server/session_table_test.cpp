/*
 * Tests a table of login sessions: the tokens it issues, expiry after idle time, eviction when the
 * table is full, a per-user login limit, and remembering which tokens it ended. Each timed test
 * passes the table a clock lambda that captures `now` by reference, so advancing `now` moves the
 * table's time without sleeping.
 */
#include "server/session_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;

TEST(SessionTableTest, TokensArePositiveAndDistinct)
{
    SessionTable sessions(1min);
    std::set<qint32> tokens;
    for (int i = 0; i < 1000; ++i) {
        const qint32 token = sessions.Open(LoginState{0, QStringLiteral("u%1").arg(i), {}, {}, {}});
        ASSERT_GT(token, 0);
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 1000u);
    // Not a counter: consecutive tokens are far apart.
    EXPECT_GT(*tokens.rbegin() - *tokens.begin(), 1 << 24);
    const auto found = sessions.Find(*tokens.begin());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Token, *tokens.begin());
}

TEST(SessionTableTest, IdleSessionsExpireAndUsedOnesStay)
{
    SessionTable sessions(10min);
    auto now = SessionTable::Clock::now();
    sessions.setClock([&] { return now; });
    const qint32 used = sessions.Open(LoginState{0, QStringLiteral("a"), QStringLiteral("01"), {}, {}});
    const qint32 idle = sessions.Open(LoginState{0, QStringLiteral("b"), {}, {}, {}});
    now += 9min;
    ASSERT_TRUE(sessions.Find(used));
    // At 18 minutes `used` has been idle for 9 minutes, because the Find at 9 minutes restarted
    // its idle time, while `idle` has been idle for 18, which is past the 10-minute limit.
    now += 9min;
    const auto kept = sessions.Find(used);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GroupLevel, QStringLiteral("01"));
    EXPECT_FALSE(sessions.Find(idle));
    // Token 0 is never issued, since every token Open returns is positive.
    EXPECT_FALSE(sessions.Find(0));
    EXPECT_TRUE(sessions.Close(used));
    // Closing an already closed token returns false.
    EXPECT_FALSE(sessions.Close(used));
    EXPECT_FALSE(sessions.Find(used));
}

TEST(SessionTableTest, AFullTableDropsTheLongestUnused)
{
    SessionTable sessions(1h, 3);
    auto now = SessionTable::Clock::now();
    sessions.setClock([&] { return now; });
    qint32 tokens[3];
    for (qint32 &token : tokens) {
        token = sessions.Open(LoginState{});
        now += 1s;
    }
    // This Find leaves tokens[1] as the longest unused, so opening a fourth session in a table of
    // 3 drops that one.
    sessions.Find(tokens[0]); // now the most recently used
    const qint32 fourth = sessions.Open(LoginState{});
    EXPECT_EQ(sessions.size(), 3u);
    EXPECT_TRUE(sessions.Find(tokens[0]));
    EXPECT_FALSE(sessions.Find(tokens[1]));
    EXPECT_TRUE(sessions.Find(tokens[2]));
    EXPECT_TRUE(sessions.Find(fourth));
}

TEST(SessionTableTest, AUsersNewLoginEndsThatUsersOldestOnly)
{
    SessionTable sessions(1h, 100, 2);
    auto now = SessionTable::Clock::now();
    sessions.setClock([&] { return now; });
    const qint32 other = sessions.Open(LoginState{0, QStringLiteral("admin"), {}, {}, {}});
    qint32 tokens[3];
    for (qint32 &token : tokens) {
        token = sessions.Open(LoginState{0, QStringLiteral("clerk"), {}, {}, {}});
        now += 1s;
        // With a limit of 2 per user, the third clerk login ends the clerk's earliest login even
        // though it was used most recently; the admin session is untouched.
        sessions.Find(tokens[0]); // the oldest login, though used last, still goes first
    }
    EXPECT_FALSE(sessions.Find(tokens[0]));
    EXPECT_TRUE(sessions.Find(tokens[1]));
    EXPECT_TRUE(sessions.Find(tokens[2]));
    EXPECT_TRUE(sessions.Find(other));
    EXPECT_EQ(sessions.size(), 3u);
}

TEST(SessionTableTest, TokensItEndedAreKnownAsEnded)
{
    SessionTable sessions(10min, 100, 1);
    auto now = SessionTable::Clock::now();
    sessions.setClock([&] { return now; });
    const qint32 loggedOut = sessions.Open(LoginState{0, QStringLiteral("a"), {}, {}, {}});
    const qint32 idle = sessions.Open(LoginState{0, QStringLiteral("b"), {}, {}, {}});
    const qint32 replaced = sessions.Open(LoginState{0, QStringLiteral("c"), {}, {}, {}}, QStringLiteral("row:3"));
    // Another name of the same user row ends that row's older login.
    const qint32 current = sessions.Open(LoginState{0, QStringLiteral("C"), {}, {}, {}}, QStringLiteral("row:3"));
    EXPECT_TRUE(sessions.Close(loggedOut));
    now += 6min;
    ASSERT_TRUE(sessions.Find(current));
    now += 6min;
    EXPECT_FALSE(sessions.Find(idle));
    for (const qint32 token : {loggedOut, idle, replaced})
        EXPECT_TRUE(sessions.Ended(token)) << token;
    EXPECT_FALSE(sessions.Ended(current));
    // A token that was never issued is not reported as ended, so Ended tells an ended session
    // apart from an unknown token.
    EXPECT_FALSE(sessions.Ended(12345));
}

} // namespace
