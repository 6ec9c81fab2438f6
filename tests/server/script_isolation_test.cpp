// The server's script helpers evaluate the formulas of every user in turn: what
// a user without the design right makes a formula do to its engine, by names
// its text does not show, never reaches the formulas of others. Over real
// sockets, with several workers each with its own helper, on both engines.
#include "core/request_command.h"
#include "core/send_data.h"
#include "server_fixture.h"
#include "support/qt_printers.h"

#include <QRegularExpression>

#include <atomic>

#include <thread>
#include <vector>

namespace {

using vesk::test::ClerkDigest;
using vesk::test::ServerTest;

class ScriptIsolationTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table orders(ID int, No varchar(20))\r\ngo\r\n"
                            "insert into orders values(1,'A-1')\r\ngo\r\ninsert into orders values(2,'A-2')"));
        addClerk();
        settings.Workers = 3;
    }

    // The Word data request whose formula fills the column "No" of every order.
    static CSendData formulaRequest(const QString &formula)
    {
        CSendData word = request(RequestCommand::WordOutputData);
        word.TableName = QStringLiteral("<W><FIELDSET><No>%1</No></FIELDSET>"
                                        "<GRID FIELD=\"ID;No\" CTRL=\"select * from orders\"/></W>")
                             .arg(formula.toHtmlEscaped());
        return word;
    }
};
VESK_SERVER_TEST_SUITE(ScriptIsolationTest);

TEST_P(ScriptIsolationTest, AClerksFormulasLeaveOtherUsersFormulasRight)
{
    startServer();
    logIn();
    const qint32 clerk = logInFrom("127.0.0.2", vesk::test::kClerk, ClerkDigest());
    ASSERT_NE(clerk, 0);

    const QStringList changes = {
        QStringLiteral("Object['ass'+'ign'](Math, {round: Math.floor}), 'x'"),
        QStringLiteral("Object['ass'+'ign'](String['proto'+'type'], {trim: function () { return 'x' }}), 'x'"),
        QStringLiteral("Object['ass'+'ign'](this, {total: 1500}), 'x'"),
        QStringLiteral("Object['define'+'Property'](this, 'rate', {get: function () { return 2 }}), 'x'"),
    };
    // Forty requests from four connections at once, so that every worker's helper gets some.
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int s = 0; s < 4; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < 10; ++i) {
                if (sendFrom(formulaRequest(changes[(s + i) % changes.size()]), clerk, "127.0.0.2", 30000))
                    answered.fetch_add(1);
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(answered.load(), 40);

    // The administrator's formulas then answer as on engines of their own.
    const QString formula = QStringLiteral("Math.round(2.7) + ' ' + ' a '.trim() + ' ' + typeof total + ' ' + typeof rate");
    const QRegularExpression values(QStringLiteral("<No>([^<]*)</No>"));
    int evaluations = 0;
    for (int i = 0; i < 30; ++i) {
        const auto reply = submit(formulaRequest(formula));
        ASSERT_TRUE(reply) << i;
        ASSERT_EQ(reply->Status, 1) << i << ": " << qPrintable(reply->Message);
        for (auto match = values.globalMatch(reply->Text2); match.hasNext(); ++evaluations)
            EXPECT_EQ(match.next().captured(1), QStringLiteral("3 a undefined undefined")) << "request " << i;
    }
    EXPECT_EQ(evaluations, 60);
}

// A name defined on the global object through a proxy of it is no enumerable
// one, and a formula whose assignment never runs adds none beside it: the
// administrator's formulas that assign the same name still answer as on
// engines of their own.
TEST_P(ScriptIsolationTest, ANameDefinedThroughAProxyOfTheGlobalObjectDoesNotReachOtherUsers)
{
    startServer();
    logIn();
    const qint32 clerk = logInFrom("127.0.0.2", vesk::test::kClerk, ClerkDigest());
    ASSERT_NE(clerk, 0);

    const QString change = QStringLiteral(
        "Object['definePro'+'perty'](new Proxy(this, {}), 'total', {get: function () { return 5 }, "
        "set: function (v) {}, configurable: true}), 0 && (dummy = 1), 1");
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int s = 0; s < 4; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                const auto reply = sendFrom(formulaRequest(change), clerk, "127.0.0.2", 30000);
                if (reply && reply->Status == 1)
                    answered.fetch_add(1);
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(answered.load(), 20);

    const QRegularExpression values(QStringLiteral("<No>([^<]*)</No>"));
    int evaluations = 0;
    for (int i = 0; i < 30; ++i) {
        const auto reply = submit(formulaRequest(QStringLiteral("total = 2; total * 10")));
        ASSERT_TRUE(reply) << i;
        ASSERT_EQ(reply->Status, 1) << i << ": " << qPrintable(reply->Message);
        for (auto match = values.globalMatch(reply->Text2); match.hasNext(); ++evaluations)
            EXPECT_EQ(match.next().captured(1), QStringLiteral("20")) << "request " << i;
    }
    EXPECT_EQ(evaluations, 60);
}

} // namespace
