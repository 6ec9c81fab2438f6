// A request that runs up against its time limit, over real sockets: its
// reply says what happened to its writes. A write stored before the limit is
// answered with its result (told "stopped", the client would keep the record
// new and store it a second time); only one given up before its commit is
// answered "stopped", and then nothing of it is stored.
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "server_fixture.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using vesk::test::ServerTest;

class StoredWriteReplyTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table notes(ID int, Body varchar(200))"));
        addClerk();
    }

    static CSendData insertRow(int id)
    {
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("Contents"));
        doc.AddChildElement(QStringLiteral("ITEM"), QString::number(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
        doc.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("第%1条").arg(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
        CSendData r = request(RequestCommand::InsertRow);
        r.TableName = QStringLiteral("notes");
        r.KeyField = QStringLiteral("ID");
        r.XmlData = doc.GetDocText();
        return r;
    }
};
VESK_SERVER_TEST_SUITE(StoredWriteReplyTest);

// Each insert and each statement outside a transaction, the administrator's
// and a restricted user's, with a limit so short that many of them meet it on
// the way: the row is there exactly when the reply says it was stored.
TEST_P(StoredWriteReplyTest, AWriteIsAnsweredStoppedOnlyWhenNothingOfItIsStored)
{
    // The shortest limit a login gets through now and then: the writes after
    // it meet that limit at every step, their commits too.
    qint32 administrator = 0;
    qint32 clerk = 0;
    int limitMs = 1;
    // Logins stopped by the limit are not the password's fault.
    limits.FreeFailures = 1000;
    for (;; limitMs *= 2) {
        ASSERT_LE(limitMs, 256) << "no login got through";
        settings.RequestTimeoutMs = limitMs;
        server.reset();
        startServer();
        administrator = clerk = 0;
        for (int attempt = 0; attempt < 20 && administrator == 0; ++attempt)
            administrator = logInFrom("127.0.0.1", QStringLiteral("管理员"), DefaultPasswordDigest());
        for (int attempt = 0; attempt < 20 && clerk == 0; ++attempt)
            clerk = logInFrom("127.0.0.2", vesk::test::kClerk, vesk::test::ClerkDigest());
        if (administrator != 0 && clerk != 0)
            break;
    }
    const QString timeUp = QStringLiteral("请求执行超过%1毫秒,已停止").arg(limitMs);
    constexpr int kRows = 300;
    std::vector<bool> answeredStored(size_t(3 * kRows) + 1, false);
    int stopped = 0;
    for (int id = 1; id <= 3 * kRows; ++id) {
        // The first third through the executor's own transaction, the others
        // as one statement that commits by itself, the last third the
        // restricted user's.
        const CSendData sent = id <= kRows
                                   ? insertRow(id)
                                   : request(RequestCommand::Query,
                                             QStringLiteral("insert into notes values(%1,'第%1条')").arg(id));
        const bool restricted = id > 2 * kRows;
        const auto reply = sendFrom(sent, restricted ? clerk : administrator, restricted ? "127.0.0.2" : "127.0.0.1",
                                    30000);
        ASSERT_TRUE(reply) << id;
        answeredStored[size_t(id)] = reply->Status == 1;
        if (reply->Status != 1) {
            EXPECT_TRUE(reply->Message.contains(timeUp))
                << id << ": " << qPrintable(reply->Message);
            ++stopped;
        }
    }
    const QString list = scalar(GetParam() == platform::db::Engine::Postgres
                                    ? QStringLiteral("select string_agg(cast(ID as varchar), ',') from notes")
                                    : QStringLiteral("select group_concat(ID) from notes"));
    std::vector<bool> there(answeredStored.size(), false);
    int stored = 0;
    for (const QString &id : list.split(u',', Qt::SkipEmptyParts)) {
        const int n = id.toInt();
        ASSERT_TRUE(n >= 1 && n <= 3 * kRows && !there[size_t(n)]) << qPrintable(list);
        there[size_t(n)] = true;
        ++stored;
    }
    for (int id = 1; id <= 3 * kRows; ++id) {
        EXPECT_EQ(there[size_t(id)], answeredStored[size_t(id)])
            << "row " << id << (there[size_t(id)] ? " stored, answered stopped" : " answered stored, not there");
    }
    std::printf("limit %d ms: %d of %d writes stored, %d answered stopped\n", limitMs, stored, 3 * kRows, stopped);
}

} // namespace
