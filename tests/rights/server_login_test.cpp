// A network client logs in through the real application server.
#include "server_login_support.h"

#include "data/system_schema.h"

namespace {

using namespace vesk::test;

using ServerLoginTest = ServerLoginEnvironment;

TEST_F(ServerLoginTest, AdministratorGetsASessionOfTheServerAndWrongPasswordsNone)
{
    EXPECT_FALSE(logIn(QStringLiteral("管理员"), QStringLiteral("wrong")));
    EXPECT_EQ(server->sessions().size(), 0u);
    EXPECT_EQ(CurrentLogin().Token, 0);

    ASSERT_TRUE(logIn(QStringLiteral("管理员"), DefaultPassword())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(server->sessions().size(), 1u);
    EXPECT_GT(CurrentLogin().Token, 0);
    EXPECT_EQ(CurrentLogin().GroupLevel, QStringLiteral("00"));
}

} // namespace
