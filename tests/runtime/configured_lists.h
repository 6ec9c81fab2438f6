/*
 * Builds the XML of configured lists for tests: Tip and Message each write one ITEM with its
 * settings as attributes and its statement or condition as the element's text, and List wraps the
 * items in Contents.
 */
#pragma once

// Configured lists as the designer writes them: verification tips and messages,
// one "ITEM" per entry under "Contents".
#include <QString>
#include <QStringList>

namespace vesk::test {

inline QString Tip(int time, int condition, int type, const QString &statement, int engine = 0,
                   const QString &text = QStringLiteral("提示内容"))
{
    // The tip's text goes into the TIPCONTENTS attribute and the statement into the body; both are
    // HTML-escaped, so "<", "&" or a double quote in a script survives parsing.
    return QStringLiteral("<ITEM NAME=\"检查\" TIME=\"%1\" TIPCONDITION=\"%2\" TIPTYPE=\"%3\" TIPCONTENTS=\"%4\" "
                          "ENGINE=\"%5\">%6</ITEM>")
        .arg(time)
        .arg(condition)
        .arg(type)
        .arg(text.toHtmlEscaped())
        .arg(engine)
        .arg(statement.toHtmlEscaped());
}

inline QString Message(const QString &accept, int sendCondition, int type, const QString &parameter,
                       const QString &condition = QString())
{
    // The last two values are filled in one pass, so a "%1"-like text inside the parameter is
    // never taken as the condition's placeholder.
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\" MESSAGEPAR=\"%4\">%5</ITEM>")
        .arg(accept.toHtmlEscaped())
        .arg(sendCondition)
        .arg(type)
        .arg(parameter.toHtmlEscaped(), condition.toHtmlEscaped());
}

inline QString List(const QString &items)
{
    return QStringLiteral("<Contents>") + items + QStringLiteral("</Contents>");
}

inline QString List(const QStringList &items)
{
    return List(items.join(QString()));
}

} // namespace vesk::test
