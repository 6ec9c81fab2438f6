/*
 * Builds the column format list and moves its rows to and from the stored XML text. The
 * constructor fixes four columns: the name is read-only, the width takes digits only, and
 * precision and date format are drop-downs. SetColumnNames lays down the rows, ApplyStored fills
 * in formats by matching names, and StoredText or StoredTextKeeping write them back. A stored text
 * that does not parse is held in unread_, which disables the list and makes both writers return
 * that text unchanged until the next ApplyStored clears it.
 */
#include "designer/grid/column_format_list.h"

#include "core/xml_doc.h"
#include "platform/message_box.h"

#include <QHeaderView>
#include <QPalette>

namespace {

// Column indexes in the order the constructor inserts them; each stored attribute is read and
// written through the same index.
enum : int { kName = 0, kWidth = 1, kPrecision = 2, kDateFormat = 3 };

} // namespace

void UseDesignerListColours(QWidget *list)
{
    QPalette colours = list->palette();
    // All three colour groups get the colours, so the list looks the same when it loses the focus
    // or is disabled, as ApplyStored does for an unreadable text.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(247, 247, 255));
        colours.setColor(group, QPalette::Text, QColor(0, 0, 255));
    }
    list->setPalette(colours);
}

CColumnFormatList::CColumnFormatList(bool choicesWithEmpty, QWidget *parent) : CEditListCtrl(parent)
{
    InsertColumn(kName, QStringLiteral("字段"), 80);
    InsertColumn(kWidth, QStringLiteral("列宽度"), choicesWithEmpty ? 50 : 80);
    InsertColumn(kPrecision, QStringLiteral("列精度"), choicesWithEmpty ? 50 : 80);
    InsertColumn(kDateFormat, QStringLiteral("日期格式"), 80);
    SetReadOnlyColumn(kName);
    SetAllowedChars(kWidth, QStringLiteral("0123456789"));
    QStringList precisions{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    QStringList dates{QStringLiteral("日期"), QStringLiteral("日期时间"), QStringLiteral("时间")};
    // The empty choice goes in front, so it becomes the first entry and "1" and "日期" move down one
    // place.
    if (choicesWithEmpty) {
        precisions.prepend(QString());
        dates.prepend(QString());
    }
    SetComboColumn(kPrecision, precisions, false);
    SetComboColumn(kDateFormat, dates, false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    UseDesignerListColours(this);
}

void CColumnFormatList::SetColumnNames(const QStringList &names)
{
    // Clearing first drops the old rows together with their formats; each name is then appended at
    // the end, so the rows follow the order of `names`.
    setRowCount(0);
    for (const QString &name : names)
        InsertItem(GetItemCount(), name);
}

QStringList CColumnFormatList::ColumnNames() const
{
    QStringList names;
    for (int row = 0; row < GetItemCount(); ++row)
        names.append(GetItemText(row, kName));
    return names;
}

void CColumnFormatList::ApplyStored(const QString &stored)
{
    // Reset before anything else, so a list that an earlier unreadable text left disabled becomes
    // editable again; an empty stored text then leaves every row as it is.
    unread_ = QString();
    setEnabled(true);
    CXmlDoc doc;
    if (stored.isEmpty())
        return;
    // If parsing fails or no root element is found, the whole text is kept and nothing from it
    // reaches the rows.
    if (!doc.SetDocText(stored) || !doc.FindElement()) {
        unread_ = stored;
        setEnabled(false);
        platform::messageBox(window(), QStringLiteral("保存的显示格式无法读取,将保持原样,不能在此修改!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        const QString name = doc.GetChildText();
        // Only the first row with that name takes the formats. A stored item naming a column the
        // list lacks is skipped, and a row with no item keeps what it had.
        for (int row = 0; row < GetItemCount(); ++row) {
            if (GetItemText(row, kName) != name)
                continue;
            SetItemText(row, kWidth, doc.GetChildAttribute(QStringLiteral("WIDTH")));
            SetItemText(row, kPrecision, doc.GetChildAttribute(QStringLiteral("PRECISION")));
            SetItemText(row, kDateFormat, doc.GetChildAttribute(QStringLiteral("DATEFORMAT")));
            break;
        }
    }
}

QString CColumnFormatList::StoredText() const
{
    // A text held since ApplyStored takes priority over the rows, which the disabled list could
    // not have changed.
    if (!unread_.isNull())
        return unread_;
    CXmlDoc doc;
    // The root is added before any row, so an empty list still gives a document holding just the
    // root.
    doc.AddSiblingElement(QStringLiteral("ITEM"));
    for (int row = 0; row < GetItemCount(); ++row) {
        doc.AddChildElement(QStringLiteral("ITEM"), GetItemText(row, kName));
        doc.SetChildAttribute(QStringLiteral("WIDTH"), GetItemText(row, kWidth));
        doc.SetChildAttribute(QStringLiteral("PRECISION"), GetItemText(row, kPrecision));
        doc.SetChildAttribute(QStringLiteral("DATEFORMAT"), GetItemText(row, kDateFormat));
    }
    return doc.GetDocText();
}

QString CColumnFormatList::StoredTextKeeping(const QString &stored) const
{
    if (!unread_.isNull())
        return unread_;
    CXmlDoc doc;
    // A stored text that does not parse or has no ITEM root is rewritten from the rows.
    if (!doc.SetDocText(stored) || !doc.FindElement(QStringLiteral("ITEM")))
        return StoredText();
    int row = 0;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        // Items must match rows in order and in every cell. For rows A and B with the stored items
        // A and B holding the same cells, the stored bytes come back; swapping the items, changing
        // one width, or an item past the last row gives StoredText().
        if (row >= GetItemCount() || doc.GetChildText() != GetItemText(row, kName)
            || doc.GetChildAttribute(QStringLiteral("WIDTH")) != GetItemText(row, kWidth)
            || doc.GetChildAttribute(QStringLiteral("PRECISION")) != GetItemText(row, kPrecision)
            || doc.GetChildAttribute(QStringLiteral("DATEFORMAT")) != GetItemText(row, kDateFormat))
            return StoredText();
        ++row;
    }
    // Fewer stored items than rows also counts as a change: with three rows and two matching
    // items, row ends at 2 and the text is rewritten.
    return row == GetItemCount() ? stored : StoredText();
}
