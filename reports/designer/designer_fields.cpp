/*
 * Helpers shared by the designer dialogs for reading integer edits, checking cell edges against
 * the stored-design range and keeping check lists. ReadIntegerEdit is strict, since the whole text
 * must be one integer, and RefuseNonInteger is the message for a failed strict read.
 * LeadingInteger is lenient and takes digits as far as they go. The check-list helpers keep the
 * user's choice in each item's check state: AddCheckItem and AddSortedCheckItem fill a list,
 * CheckNamedItems sets its ticks and CheckedTexts reads them back.
 */
#include "reports/designer/designer_fields.h"

#include "core/split_head.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "reports/model/report_design.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

QStringList SplitSourceNames(const QString &text)
{
    QStringList names;
    QString rest = text;
    // The loop runs only while text remains, so an empty text gives an empty list rather than one
    // empty name.
    while (!rest.isEmpty())
        names << SplitHead(rest, QStringLiteral(";"));
    return names;
}

bool ReadIntegerEdit(const QLineEdit *edit, int *value)
{
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    const QRegularExpressionMatch match = integer.match(edit->text());
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // The pattern accepts any number of digits, so toInt can still fail, as on "99999999999"; such
    // a text is refused, not clamped.
    const int number = match.captured(1).toInt(&ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

int LeadingInteger(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?)([0-9]*)"));
    const QRegularExpressionMatch match = leading.match(text);
    qint64 number = 0;
    // The match always succeeds because both groups may be empty, so "abc" gives 0. Digits build
    // up in 64 bits and stop once the value passes INT_MAX + 1, so a 30-digit run cannot overflow,
    // and "-2147483648" still negates to exactly INT_MIN.
    for (const QChar digit : match.captured(2)) {
        number = number * 10 + digit.digitValue();
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    if (match.captured(1) == QStringLiteral("-"))
        number = -number;
    // Positive results beyond the range clamp: "99999999999" stops at 2147483649 or more and comes
    // back as 2147483647; "  +12ab" gives 12.
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RefuseNonInteger(QWidget *owner, QLineEdit *edit)
{
    platform::messageBox(owner, QStringLiteral("Please enter an integer."), ApplicationTitle(), platform::MB_OK);
    edit->setFocus();
    edit->selectAll();
}

bool AcceptCellEdge(QWidget *owner, const QString &field, qint64 edge)
{
    // Edges within the range pass silently; only a failing edge shows the message.
    if (IsReportUnits(edge))
        return true;
    platform::messageBox(owner,
                         QStringLiteral("单元格位置\"%1\"不能超出±%2(0.01毫米)!").arg(field).arg(kMaxReportUnits),
                         ApplicationTitle(), platform::MB_OK);
    return false;
}

QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list->addItem(item);
    return item;
}

QListWidgetItem *AddSortedCheckItem(QListWidget *list, const QString &text)
{
    QListWidgetItem *item = AddCheckItem(list, text);
    // The item is taken out and reinserted before the first entry that sorts after it ignoring
    // case, so equal texts go after existing ones: with "a" and "C" listed, "b" lands at row 1.
    list->takeItem(list->row(item));
    int row = 0;
    while (row < list->count() && QString::compare(list->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    list->insertItem(row, item);
    return item;
}

QStringList CheckedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            texts << list->item(row)->text();
    return texts;
}

void CheckNamedItems(QListWidget *list, const QStringList &names)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        // Names match exactly and case-sensitively, unlike the sorting above.
        item->setCheckState(names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}
