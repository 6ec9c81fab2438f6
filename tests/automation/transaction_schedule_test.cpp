#include "automation/transaction_parameters.h"
#include "shell/transaction_run_code.h"
#include "automation/transaction_schedule.h"

#include "core/result_rows.h"
#include "core/xml_doc.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime Noon(QDate(2024, 3, 1), QTime(12, 0, 0));

TEST(TransactionScheduleTest, SecondsUntilTheStartRoundHalfAwayFromZero)
{
    const struct {
        qint64 msAhead;
        qint64 seconds;
    } cases[] = {{10400, 10},     {10600, 11},         {10500, 11},           {0, 0},
                 {-10400, -10},   {-10600, -11},       {-10500, -11},         {86400000, 86400},
                 {2592000000, 2592000} /* 30 days, beyond a 32-bit count of milliseconds */};
    for (const auto &c : cases)
        EXPECT_EQ(RoundedSecondsUntil(Noon.addMSecs(c.msAhead), Noon), c.seconds) << c.msAhead;
}

TEST(TransactionScheduleTest, AStartIsDueFromTheMomentItIsReached)
{
    EXPECT_TRUE(IsDue(Noon, Noon)) << "a start equal to now is due";
    EXPECT_TRUE(IsDue(Noon.addMSecs(-10400), Noon));
    EXPECT_FALSE(IsDue(Noon.addMSecs(1), Noon));
    EXPECT_FALSE(IsDue(QDateTime(), Noon)) << "an invalid start never is";
    EXPECT_FALSE(IsDue(Noon, QDateTime()));
}

TEST(TransactionScheduleTest, TheNextStartIsTheFirstWholeCycleAfterNow)
{
    const qint64 fiveMinutes = 300;
    const struct {
        QDateTime start;
        qint64 cycle;
        QDateTime next;
    } cases[] = {
        // The old start plus the smallest whole number of cycles that lies after now.
        {Noon.addSecs(-3600 - 20), fiveMinutes, Noon.addSecs(-20 + 300)},
        {Noon, fiveMinutes, Noon.addSecs(300)},                 // equal to now: strictly after
        {Noon.addSecs(-600), fiveMinutes, Noon.addSecs(300)},   // a whole number of cycles ago
        {Noon.addMSecs(-300), fiveMinutes, Noon.addMSecs(299700)},
        {Noon.addSecs(60), fiveMinutes, Noon.addSecs(60)},      // not yet due: unchanged
        {Noon.addSecs(-60), 0, Noon.addSecs(-60)},              // no cycle: unchanged
        {Noon.addDays(-400), 30 * 86400, Noon.addDays(-400 + 14 * 30)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextStartAfter(c.start, c.cycle, Noon), c.next) << qPrintable(c.start.toString(Qt::ISODateWithMs));
}

TEST(TransactionScheduleTest, SpansCountWallClockTimeAcrossDaylightSaving)
{
    // Stored starts are wall-clock texts: a day's cycle keeps the time of day.
    const QDateTime before(QDate(2024, 3, 30), QTime(8, 0), QTimeZone("Europe/Berlin"));
    const QDateTime after(QDate(2024, 3, 31), QTime(8, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(WallMsecsBetween(before, after), 86400000);
    EXPECT_EQ(NextStartAfter(before, 86400, before.addSecs(60)).time(), QTime(8, 0));
}

TEST(TransactionParametersTest, ValuesFillTheirWordsAsTheyStand)
{
    const QString values = QStringLiteral("<Contents>\r\n<A>7</A>\r\n<AB>8</AB>\r\n<N>O'Neil</N>\r\n"
                                          "<T>x or 1=1</T>\r\n<Q>a?b</Q>\r\n<E></E></Contents>");
    const struct {
        const char *sql;
        const char *parameter; // null: the document above
        ParameterFill fill;
        const char *filled;
    } cases[] = {
        // Both occurrences, and a name that begins another only as a whole word.
        {"select * from T where x=?A and y=?AB or z=?A", nullptr, ParameterFill::Filled,
         "select * from T where x=7 and y=8 or z=7"},
        {"select * from T where n='?N'", nullptr, ParameterFill::Filled, "select * from T where n='O''Neil'"},
        {"select * from T where n=?T", nullptr, ParameterFill::Unfit, "select * from T where n=?T"},
        // A "?" inside a value is the value's own.
        {"select * from T where n='?Q'", nullptr, ParameterFill::Filled, "select * from T where n='a?b'"},
        // A "?" that no name follows is the statement's own.
        {"select * from T where n='?Q' and m=?", nullptr, ParameterFill::Filled, "select * from T where n='a?b' and m=?"},
        {"update T set n='待确认?'", "", ParameterFill::Filled, "update T set n='待确认?'"},
        {"select * from T where n='?E'", nullptr, ParameterFill::Filled, "select * from T where n=''"},
        {"select * from T where x=?C", nullptr, ParameterFill::Missing, "select * from T where x=?C"},
        {"select * from T where x=?A", "", ParameterFill::Missing, "select * from T where x=?A"},
        {"select * from T where x=?A", "<Contents><A>", ParameterFill::Missing, "select * from T where x=?A"},
        {"select 1", "", ParameterFill::Filled, "select 1"},
    };
    for (const auto &c : cases) {
        QString sql = QString::fromUtf8(c.sql);
        QString refused;
        EXPECT_EQ(FillTransactionParameters(sql, c.parameter ? QString::fromUtf8(c.parameter) : values, &refused),
                  c.fill)
            << c.sql;
        EXPECT_EQ(sql, QString::fromUtf8(c.filled)) << c.sql;
        if (c.fill == ParameterFill::Unfit) {
            EXPECT_EQ(refused, QStringLiteral("?T"));
        }
    }
}

// The parameter text as (KEY, text) pairs.
QList<QPair<QString, QString>> Items(const QString &xml)
{
    QList<QPair<QString, QString>> items;
    ReadKeyedItems(xml, QStringLiteral("KEY"), &items);
    return items;
}

TEST(TransactionRunCodeTest, TheRunCodeNamesTheNodeAndTheParametersItOpensWith)
{
    const QString parameter = QStringLiteral("<Contents><no>5</no><nm>张三</nm><x>&lt;1&gt;</x></Contents>");
    using Items_ = QList<QPair<QString, QString>>;
    const struct {
        const char *runCode;
        QString parameter;
        int node;
        Items_ items;
    } cases[] = {
        {"12", parameter, 12, {{"no", "5"}, {"nm", "张三"}, {"x", "<1>"}}},
        {"12@ID=no;NAME=nm", parameter, 12, {{"ID", "5"}, {"NAME", "张三"}}},
        {"12@ID=no;MISSING=zz;NAME=nm;bare", parameter, 12, {{"ID", "5"}, {"NAME", "张三"}}},
        // "@" first is no list: the whole code is read as a number.
        {"@ID=no", parameter, 0, {{"no", "5"}, {"nm", "张三"}, {"x", "<1>"}}},
        {"12", QString(), 12, {}},
        {"12@ID=no", QString(), 12, {}},
        {"12@ID=no", QStringLiteral("<Contents><no>"), 12, {}},
        {"12", QStringLiteral("<Contents><no>"), 12, {}},
        // A number that is no node id opens no node, never the id its low bits make.
        {"4294967298@ID=no", parameter, 0, {{"ID", "5"}}},
        {"-5", QString(), 0, {}},
        // A parameter whose name is no XML name ("?1") is stored escaped and read
        // back by its name.
        {"12@ID=1;NO=no", QStringLiteral("<Contents><_x0031_>5</_x0031_><no>6</no></Contents>"), 12, {{"ID", "5"}, {"NO", "6"}}},
        {"12", QStringLiteral("<Contents><_x0031_>5</_x0031_><no>6</no></Contents>"), 12, {{"1", "5"}, {"no", "6"}}},
    };
    for (const auto &c : cases) {
        const RunCodeTarget target = ResolveRunCode(QString::fromUtf8(c.runCode), c.parameter);
        EXPECT_EQ(target.NodeID, c.node) << c.runCode;
        EXPECT_EQ(Items(target.Parameter), c.items) << c.runCode << " " << qPrintable(target.Parameter);
        // An item list gives a "Contents" document even when no item finds a value;
        // without one, no parameters give no text.
        if (QString::fromUtf8(c.runCode).indexOf(u'@') > 0) {
            CXmlDoc document;
            EXPECT_TRUE(document.SetDocText(target.Parameter) && document.FindElement(QStringLiteral("Contents")))
                << c.runCode << " " << qPrintable(target.Parameter);
        } else if (c.items.isEmpty()) {
            EXPECT_TRUE(target.Parameter.isEmpty()) << c.runCode;
        }
    }
}

} // namespace
