#include "shell/definition_check.h"

#include "core/clear_unresolved_params.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/strip_sql_prefix.h"
#include "platform/db/statement_screen.h"
#include "platform/message_box.h"

#include <QStringList>

namespace {

const QString Caption = QStringLiteral("提示");

void report(QWidget *window, const QString &text)
{
    platform::messageBox(window, text, Caption, platform::MB_OK);
}

// Statements that begin, end or mark a transaction, and SQLite's pragmas (they
// set the connection's behaviour, some as they are prepared): none of them is a
// definition to look at, and none is ever sent by the check.
// The dialect of the connection the check looks with: its neutral dates are
// written as that engine reads a date.
int kindOf(CADOConnection &connection)
{
    return connection.GetConnection()->engine() == platform::db::Engine::Postgres ? 1 : 0;
}

bool leftOutOfCheck(const QString &statement, bool postgres)
{
    static const QStringList words = {"begin", "commit", "rollback", "end", "savepoint", "release", "abort", "start",
                                      "prepare"};
    const QString first = platform::db::statementShape(statement, postgres).firstWord;
    return words.contains(first) || (!postgres && first == QLatin1String("pragma"));
}

struct NodeContext {
    QWidget *window;
    CADOConnection &connection;
    const QString &nodeName;
    int nodeId;
};

// Opens a design's text (parameters neutralised, empty texts skipped); reports the
// first failure with the node, the control and where in the design the text lives.
bool checkText(const NodeContext &node, const QString &text, const QString &controlName, const QString &source)
{
    if (text.isEmpty())
        return true;
    QString error;
    if (LookWithoutRunning(node.connection, ClearUnresolvedParams(text, kindOf(node.connection)), &error))
        return true;
    report(node.window, QStringLiteral("%1\r\nID:%2\r\n节点名称:%3\r\n控件:%4\r\n错误来源:%5")
                            .arg(error, QString::number(node.nodeId), node.nodeName, controlName, source));
    return false;
}

// Every "ITEM" of the list whose "ENGINE" reads as 1 holds a statement.
bool checkItemList(const NodeContext &node, const QString &list, const QString &controlName, const QString &source)
{
    if (list.isEmpty())
        return true;
    CXmlDoc doc(list);
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (doc.GetChildAttribute(QStringLiteral("ENGINE")).trimmed().toInt() != 1)
            continue;
        if (!checkText(node, doc.GetChildText(), controlName, source))
            return false;
    }
    return true;
}

bool checkControls(const NodeContext &node, const CDlgFile &parent)
{
    for (qsizetype i = 0; i < parent.Children.GetSize(); ++i) {
        const CDlgFile *control = parent.Child(i);
        if (!control)
            continue;
        const QString &name = control->Name;
        bool ok = true;
        switch (control->ControlKind) {
        case 1:
            ok = checkText(node, control->Str3, name, QStringLiteral("静态控件数据源"));
            break;
        case 3:
            ok = (control->Int8 != 1 || checkText(node, control->Str4, name, QStringLiteral("验证规则")))
                && checkText(node, control->Str6, name, QStringLiteral("辅助数据源"));
            break;
        case 6:
            // A list separated by ";" is a fixed set of options, not a statement.
            if (!control->Caption.contains(QLatin1Char(';')))
                ok = checkText(node, control->Caption, name, QStringLiteral("下拉选项数据源"));
            break;
        case 8:
            ok = checkText(node, control->Caption, name, QStringLiteral("表格数据源"))
                && checkText(node, control->Str6, name, QStringLiteral("自定义自动编号规则"))
                && checkItemList(node, control->Str19, name, QStringLiteral("操作前验证"));
            break;
        case 12:
            ok = checkText(node, control->Str3, name, QStringLiteral("按钮执行语句"));
            break;
        case 13:
            ok = checkControls(node, *control);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// One of the rule tables: each row's text is opened, also an empty one.
bool checkRuleTable(QWidget *window, CADOConnection &connection, const QString &table, const QString &column)
{
    CADORecordset rows(connection);
    if (!rows.Open(QStringLiteral("select * from %1").arg(table), connection.GetConnection())) {
        report(window, rows.GetLastErrorText());
        return false;
    }
    for (; !rows.IsEof(); rows.MoveNext()) {
        QString text;
        int autoId = 0;
        rows.GetFieldString(column, text);
        rows.GetFieldInt(QStringLiteral("AutoID"), autoId);
        // Its "?name" and "~name" words stand for neutral literals; any other "?"
        // is the text's own.
        text = ClearUnresolvedParams(text, kindOf(connection));
        QString error;
        if (!LookWithoutRunning(connection, text, &error)) {
            report(window, QStringLiteral("%1\r\n表:%2\r\nAutoID:%3").arg(error, table, QString::number(autoId)));
            return false;
        }
    }
    return true;
}

} // namespace

bool LookWithoutRunning(CADOConnection &connection, const QString &sql, QString *errorText)
{
    // A text of blanks opens nothing, as an empty recordset query does not.
    if (QString(sql).remove(QLatin1Char(' ')).isEmpty()) {
        errorText->clear();
        return false;
    }
    const bool postgres = connection.GetConnection()->engine() == platform::db::Engine::Postgres;
    // Every statement on its own, as the engine splits the text (";" included,
    // not only "go"), described and never run: nothing a stored text holds can
    // write through the check.
    SqlStatementSplitter pieces(sql);
    while (!pieces.AtEnd()) {
        const QString piece = pieces.Next();
        for (const QString &statement : platform::db::splitStatements(piece, postgres)) {
            if (leftOutOfCheck(statement, postgres))
                continue;
            platform::db::RowSet columns;
            if (!connection.Describe(statement, &columns)) {
                *errorText = connection.GetLastErrorText();
                return false;
            }
        }
    }
    return true;
}

int CheckControlDesigns(QWidget *window, CADOConnection &connection, const QString &nodeName, int nodeId,
                        const CDlgFile &parent)
{
    return checkControls(NodeContext{window, connection, nodeName, nodeId}, parent) ? 1 : 0;
}

int CheckNodeDesign(QWidget *window, CADOConnection &connection, const QString &nodeName, int nodeId,
                    const QString &design)
{
    if (design.isEmpty())
        return 1;
    const std::unique_ptr<CDlgFile> panel = ObjectCast<CDlgFile>(Base64ToObject(design));
    if (!panel)
        return 1;
    const NodeContext node{window, connection, nodeName, nodeId};
    const QString &name = panel->Name;
    const bool ok = checkText(node, panel->Str3, name, QStringLiteral("对话框数据源"))
        && checkText(node, panel->Str8, name, QStringLiteral("自定义编号字段"))
        && checkItemList(node, panel->Str10, name, QStringLiteral("操作前验证"))
        && checkItemList(node, panel->Str11, name, QStringLiteral("字段计算"))
        && checkControls(node, *panel);
    return ok ? 1 : 0;
}

bool CheckStoredDefinitions(QWidget *window, CADOConnection &connection)
{
    if (!checkRuleTable(window, connection, QStringLiteral("Auto"), QStringLiteral("SQLText"))
        || !checkRuleTable(window, connection, QStringLiteral("SQLCal"), QStringLiteral("Command"))
        || !checkRuleTable(window, connection, QStringLiteral("TheTrigger"), QStringLiteral("SQLText")))
        return false;

    CADORecordset models(connection);
    if (!models.Open(QStringLiteral("select * from model"), connection.GetConnection())) {
        report(window, models.GetLastErrorText());
        return false;
    }
    for (; !models.IsEof(); models.MoveNext()) {
        int nodeType = -1;
        models.GetFieldInt(QStringLiteral("NodeType"), nodeType);
        if (nodeType != 2 && nodeType != 3 && nodeType != 5)
            continue;
        int id = 0;
        QString name;
        models.GetFieldInt(QStringLiteral("ID"), id);
        models.GetFieldString(QStringLiteral("NodeName"), name);
        // The design column reads as the Base64 text of its bytes.
        const QString design = models.GetFieldText(QStringLiteral("ShowObject"), 6, 1);
        if (!CheckNodeDesign(window, connection, name, id, design))
            return false;
    }
    report(window, QStringLiteral("核查完毕"));
    return true;
}
