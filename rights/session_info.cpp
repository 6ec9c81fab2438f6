/*
 * Keeps the process's login session in one shared holder. It fills a session from the login
 * reply's keyed items and a node list from rights rows, and when a session is made current it
 * passes the session on to the request layer, the main window caption and the database dialect.
 * ReadLoginDocument and ReadRightsRows fill objects the caller owns. SetCurrentSession stores the
 * session, and CurrentSession returns the stored value by value.
 */
#include "rights/session_info.h"

#include "core/date_text.h"
#include "core/decimal_text.h"
#include "core/login_state.h"
#include "core/result_rows.h"
#include "core/shared_value.h"
#include "data/database_kind.h"
#include "shell/app_settings.h"

namespace {

SharedValue<SessionInfo> &session()
{
    // Never destroyed: a connection test may still read the login state while the
    // program ends.
    static auto *instance = new SharedValue<SessionInfo>;
    return *instance;
}

// Only the ASCII letters: the keys are ASCII, and other characters stay as sent.
QString AsciiUpper(const QString &text)
{
    // For example, "groupLevel" becomes "GROUPLEVEL", while an accented or full-width letter is
    // left as it is and so matches no key.
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return out;
}

} // namespace

void ReadLoginDocument(const QString &xml, SessionInfo *info)
{
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(xml, QStringLiteral("KEY"), &items))
        return;
    // Items are applied in document order, so a key given twice ends with its last usable value.
    // Keys not tested below are ignored.
    for (const auto &[rawKey, value] : items) {
        const QString key = AsciiUpper(rawKey);
        if (key == u"MAYDESIGN") {
            info->MayDesign = DecimalTextValue(value);
        } else if (key == u"GROUPLEVEL") {
            info->GroupLevel = value;
        } else if (key == u"PARENTLEVEL") {
            info->ParentLevel = value;
        } else if (key == u"AUTOSET") {
            info->AutoSet = value;
        } else if (key == u"NAVIGATENAME") {
            info->NavigateName = value;
        } else if (key == u"LASTTIME") {
            QDateTime stamp;
            // An empty or unparsable stamp keeps the earlier LastTime, which stays null in a fresh
            // session.
            if (!value.isEmpty() && ParseDateText(value, &stamp))
                info->LastTime = stamp;
        } else if (key == u"MAINWNDCAPTION") {
            info->MainWndCaption = value;
        } else if (key == u"ISLEVEL") {
            info->IsLevel = DecimalTextValue(value);
        } else if (key == u"SQLVERSION") {
            info->DatabaseKind = DecimalTextValue(value);
        } else if (key == u"USERID") {
            // Surrounding spaces are trimmed, so " 42 " gives 42. "42x" leaves UserId as it was
            // (-1 in a fresh session), and OnDeleteUser then falls back to comparing names.
            bool number = false;
            const qint64 id = value.trimmed().toLongLong(&number);
            if (number)
                info->UserId = id;
        }
    }
}

void ReadRightsRows(const QString &xml, QList<MenuNodeItem> *nodes)
{
    QList<ResultRow> rows;
    if (!ReadResultRows(xml, &rows))
        return;
    for (const ResultRow &row : rows) {
        MenuNodeItem node;
        node.ID = DecimalTextValue(row.value(QStringLiteral("ID")));
        node.ParentID = DecimalTextValue(row.value(QStringLiteral("PARENTID")));
        node.NodeName = row.value(QStringLiteral("NODENAME"));
        node.NodeType = DecimalTextValue(row.value(QStringLiteral("NODETYPE")));
        node.NodeShow = DecimalTextValue(row.value(QStringLiteral("NODESHOW")));
        node.ReadOnly = DecimalTextValue(row.value(QStringLiteral("READONLY")));
        node.NoAdd = DecimalTextValue(row.value(QStringLiteral("NOADD")));
        node.NoDelete = DecimalTextValue(row.value(QStringLiteral("NODELETE")));
        node.CtrlSet = row.value(QStringLiteral("CTRLSET"));
        node.ShowType = DecimalTextValue(row.value(QStringLiteral("SHOWTYPE")));
        // Rows with NODESHOW 0 are read in full but not appended.
        if (node.NodeShow != 0)
            nodes->append(node);
    }
}

SessionInfo CurrentSession()
{
    return session().get();
}

void SetCurrentSession(const SessionInfo &info)
{
    // The shared value is set before the login state and caption, so anything reading
    // CurrentSession during those calls already sees the new session.
    session().set(info);
    LoginState state;
    state.Token = info.Token;
    state.UserName = info.UserName;
    state.GroupLevel = info.GroupLevel;
    state.ParentGroupLevel = info.ParentLevel;
    state.PasswordDigest = info.PasswordDigest;
    state.UserId = info.UserId;
    SetLoginState(state);
    SetApplicationCaption(info.MainWndCaption);
    // With -1 the dialect set earlier stays in force.
    if (info.DatabaseKind >= 0)
        SetDatabaseKind(info.DatabaseKind);
}
