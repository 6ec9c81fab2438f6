// Filling the "?" words of a rule the request itself carries (command 3's
// automatic-number rule, the AUTOFIELDREGULATION of commands 52 and 53), as the
// executor does before it runs the rule: FillParams on a 48 KB text, against a
// regular-expression pass that replaces every "?name" by its quoted value and
// does nothing else (QRegularExpression, the least any fill does). Three shapes
// of text: 8,000 words inside quotes, one word of 48 K characters whose ASCII and
// Chinese alternate (every character a place where a name might end), and 8,000
// distinct names in the code that no value fits. Goal: at most 8 times the
// regular-expression pass, and 20 ms a fill. The fill must grow linearly: the
// time per character of a 192 KB text against a 48 KB one, goal at most 1.5
// (the square of the length would show as 4; the larger tables of many names
// fit the processor's caches less well).
// Also printed: how long a whole command 3 with such a rule takes on SQLite and
// how far it grows the resident memory of a process (the rules of the last two
// shapes fail in the engine, a word nothing fills being left in them, after the
// fill this measures). Before the fill was made linear, the three took 1.7 s,
// 18 s with 1.1 GiB, and 20 s.
#include "interleaved.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_stream_writer.h"
#include "data/data_service.h"
#include "database_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRuleChars = 48 * 1024;

enum class Shape { QuotedWords, LongWord, DistinctNames };

// A rule of about `chars` characters of the shape.
QString ruleOf(Shape shape, int chars)
{
    QString text = QStringLiteral("select '");
    switch (shape) {
    case Shape::QuotedWords:
        text = QStringLiteral("select max(单号) from 订单 where 名称 in (");
        while (text.size() < chars)
            text += QStringLiteral("'?名称',");
        text += QStringLiteral("'')");
        break;
    case Shape::LongWord:
        text += u'?';
        while (text.size() < chars)
            text += QStringLiteral("a中");
        text += u'\'';
        break;
    case Shape::DistinctNames:
        text = QStringLiteral("select 1 where 0 in (");
        for (int i = 0; text.size() < chars; ++i)
            text += QStringLiteral("?f%1,").arg(i);
        text += u'0' + QStringLiteral(")");
        break;
    }
    return text;
}

const QHash<QString, QString> &rowValues()
{
    static const QHash<QString, QString> values{{QStringLiteral("名称"), QStringLiteral("O'Neil 有限公司")},
                                                {QStringLiteral("编号"), QStringLiteral("7")}};
    return values;
}

void Ours(benchmark::State &state, const QString &rule)
{
    const QHash<QString, QString> &values = rowValues();
    const ParamLookup lookup = [&values](const QString &name) -> std::optional<QString> {
        const auto found = values.constFind(name);
        return found == values.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    for (auto _ : state) {
        QString text = rule;
        benchmark::DoNotOptimize(FillParams(text, ParamTarget::Sql, lookup).complete);
        benchmark::DoNotOptimize(text.size());
    }
}

// Every "?name" (a name runs to the next delimiter) replaced by its value quoted,
// wherever it stands; a name without a value stays.
void Peer(benchmark::State &state, const QString &rule)
{
    static const QRegularExpression word(QStringLiteral("\\?([^\\x{0}-\\x{2F}\\x{3B}-\\x{40}\\x{5B}-\\x{5E}\\x{60}]+)"));
    const QHash<QString, QString> &values = rowValues();
    for (auto _ : state) {
        QString text;
        qsizetype copied = 0;
        for (auto it = word.globalMatch(rule); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const auto found = values.constFind(match.captured(1));
            if (found == values.cend())
                continue;
            text += QStringView(rule).mid(copied, match.capturedStart() - copied);
            text += SqlEscaped(*found);
            copied = match.capturedEnd();
        }
        text += QStringView(rule).mid(copied);
        benchmark::DoNotOptimize(text.size());
    }
}

long StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Command 3 on an SQLite file with the rule as its automatic-number rule, once,
// in a child process: how far its resident memory grew and how long it took.
void PrintCommandCost(const QString &connection, Shape shape, const char *label)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        CDataService service;
        if (!service.m_MainConnection.Open(connection))
            _exit(1);
        XmlStreamWriter row(QStringLiteral("Contents"));
        row.AddElement(u"ITEM", QStringLiteral("O'Neil 有限公司"), u"KEY", QStringLiteral("名称"));
        CSendData request;
        request.Command = RequestCommand::InsertRow;
        request.Number1 = 1;
        request.FileName = QStringLiteral("benchForm");
        request.TableName = QStringLiteral("p_orders");
        request.KeyField = QStringLiteral("ID");
        request.Text9 = QStringLiteral("单号");
        request.Text10 = ruleOf(shape, kRuleChars);
        request.XmlData = row.Finish();
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const long start = StatusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<CGetData> reply = service.ExecuteLocalRequest(request);
        const qint64 ms = timer.elapsed();
        const long peak = StatusKiB("VmHWM:");
        std::printf("command 3, 48 KB rule, %-22s: %5lld ms, peak resident growth %6.1f MiB, reply status %d\n",
                    label, static_cast<long long>(ms), double(peak - start) / 1024.0, reply ? reply->Status : -1);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    using namespace vesk::bench;
    KeepFreedMemory();
    const char *const program = "bench_param_fill";

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    const QString connection = FileConnectionString(file);
    if (!CreateSqliteFile(program, file)
        || !FillDatabase(program, connection,
                         QStringLiteral("create table p_orders(ID INTEGER PRIMARY KEY AUTOINCREMENT, 单号 Text(40), "
                                        "名称 Text(40))\r\ngo\r\ncreate table 订单(单号 Text(40), 名称 Text(40))"),
                         QStringLiteral("insert into 订单 values('A0001', 'O''Neil 有限公司')"), true))
        return 1;
    PrintCommandCost(connection, Shape::QuotedWords, "8,000 quoted words");
    PrintCommandCost(connection, Shape::LongWord, "one 48 K word");
    PrintCommandCost(connection, Shape::DistinctNames, "8,000 distinct names");

    const auto us = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMicrosecond); };
    const struct {
        Shape shape;
        const char *id;
        const char *text;
    } shapes[] = {
        {Shape::QuotedWords, "QuotedWords", "8,000 words inside quotes"},
        {Shape::LongWord, "LongWord", "one word of 48 K characters, ASCII and Chinese alternating"},
        {Shape::DistinctNames, "DistinctNames", "8,000 distinct names no value fits"},
    };
    for (const auto &s : shapes) {
        const QString rule = ruleOf(s.shape, kRuleChars);
        bench.Add({.label = std::string("48 KB rule, ") + s.text,
                   .ours = {std::string("BM_FillParams_") + s.id, "FillParams",
                            [rule](benchmark::State &state) { Ours(state, rule); }},
                   .peer = {std::string("BM_RegexFill_") + s.id, "regular-expression fill",
                            [rule](benchmark::State &state) { Peer(state, rule); }},
                   .goal = Goal{.limit = 8, .oursAtMostSeconds = 0.02},
                   .configure = us});
    }
    // Linear growth: time per character of a text four times as long.
    for (const auto &s : shapes) {
        const QString large = ruleOf(s.shape, 4 * kRuleChars);
        const QString small = ruleOf(s.shape, kRuleChars);
        bench.Add({.label = std::string("FillParams per character, 192 KB / 48 KB, ") + s.text,
                   .ours = {std::string("BM_FillParams192_") + s.id, "192 KB",
                            [large](benchmark::State &state) { Ours(state, large); }, double(large.size())},
                   .peer = {std::string("BM_FillParams48_") + s.id, "48 KB",
                            [small](benchmark::State &state) { Ours(state, small); }, double(small.size())},
                   .goal = Goal{.limit = 1.5},
                   .peerIsOurs = true,
                   .configure = us});
    }
    return bench.Run();
}
