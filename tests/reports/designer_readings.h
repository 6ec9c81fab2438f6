#pragma once

// What the report designer's dialogs and pages hold, as a test reads them: the
// entries of lists and drop-downs, the kinds of a page's bands in order.
#include "reports/model/report_page.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Rectangles in failure messages as their four numbers.
inline void PrintTo(const ReportRect &r, std::ostream *out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace vesk::test {

inline QStringList Texts(const QListWidget *list, bool tickedOnly = false)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

inline QStringList Texts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Picks the entry of a drop-down as the user does: selected, then activated.
inline void Choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline QList<qint32> BandKinds(const CReportPage &page)
{
    QList<qint32> kinds;
    for (qsizetype i = 0; i < page.BandCount(); ++i)
        kinds << page.Band(i)->BandKind;
    return kinds;
}

} // namespace vesk::test
