// The JSON texts a chart makes of its grid's rows, in the two forms its page reads.
#include "controls/chart_view.h"

#include "runtime/panel_grid.h"

#include "core/split_head.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A column by its header (row 0), from column 1 on; -1 when none has it.
int ColumnOf(const PanelGrid &grid, const QString &header)
{
    // Column 0 is never matched, even when its header fits.
    for (int col = 1; col < grid.ChartColumnCount(); ++col)
        if (grid.ChartCellText(0, col) == header)
            return col;
    return -1;
}

// The name of a field entry: the text before its first "-"; none without one.
QString EntryName(const QString &entry)
{
    // Example: "Sales-sum" gives "Sales", while "Sales" with no dash and "-x" both give an empty
    // name.
    const qsizetype dash = entry.indexOf(u'-');
    return dash < 0 ? QString() : entry.left(dash);
}

// One name for each ";"-separated entry, in order: "Sales-sum;Cost-avg" gives "Sales" and "Cost".
QStringList EntryNames(QString list)
{
    QStringList names;
    while (!list.isEmpty())
        names << EntryName(SplitHead(list, QStringLiteral(";")));
    return names;
}

// The current row when it is a data row; 0 otherwise.
int CurrentDataRow(const PanelGrid &grid)
{
    const int row = grid.ChartCurrentRow();
    // Row 0 is the header row, so 0 stands for no data row: a current row of 0, a negative one or
    // one past the last row all give 0.
    return row > 0 && row < grid.ChartRowCount() ? row : 0;
}

} // namespace

QString JsonQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString JsonCellValue(const QString &text)
{
    // Only the JSON number grammar passes bare: "-1.5e3" and "0" stand as they are, while "007",
    // "+5", "1." and " 3" fail the match and become strings.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    if (text.isEmpty())
        return QStringLiteral("null");
    return number.match(text).hasMatch() ? text : JsonQuoted(text);
}

QString CChartView::JsonHead() const
{
    return QStringLiteral("{\"ChartType\":\"%1\",\"ChartCaption\":%2,\"XCaption\":%3,\"YCaption\":%4,\"XAngle\":\"%5\"")
        .arg(QString::number(ChartType), JsonQuoted(ChartCaption), JsonQuoted(XCaption), JsonQuoted(YCaption),
             QString::number(XAngle));
}

QString CChartView::StandardJson(const PanelGrid &grid) const
{
    QStringList axis;
    QStringList series;
    // Mode 0 draws every data row: the sign field's column gives the x-axis labels, and each field
    // entry gives one series made of its column's cells, row by row.
    if (ChartGetData == 0) {
        if (SignField.isEmpty())
            return QString();
        const int labels = ColumnOf(grid, SignField);
        for (int row = 1; row < grid.ChartRowCount(); ++row)
            axis << JsonQuoted(grid.ChartCellText(row, labels));
        for (const QString &name : EntryNames(DataGetField)) {
            const int col = ColumnOf(grid, name);
            QStringList data;
            for (int row = 1; row < grid.ChartRowCount(); ++row)
                data << JsonCellValue(grid.ChartCellText(row, col));
            series << QStringLiteral("{\"name\":%1,\"data\":[%2]}").arg(JsonQuoted(name), data.join(u','));
        }
    } else if (ChartGetData == 1) {
        // Mode 1 draws only the current row: the field names become the x-axis and their cells
        // become that row's single series, named after the sign field; with no data row current,
        // nothing is made.
        const int row = CurrentDataRow(grid);
        if (row <= 0)
            return QString();
        QStringList data;
        for (const QString &name : EntryNames(DataGetField)) {
            axis << JsonQuoted(name);
            data << JsonCellValue(grid.ChartCellText(row, ColumnOf(grid, name)));
        }
        series << QStringLiteral("{\"name\":%1,\"data\":[%2]}").arg(JsonQuoted(SignField), data.join(u','));
    } else {
        return QString();
    }
    return JsonHead()
           + QStringLiteral(",\"xAxis\":[%1],\"Series\":[%2]}").arg(axis.join(u','), series.join(u','));
}

QString CChartView::SignFieldJson(const PanelGrid &grid) const
{
    QStringList axis;
    QStringList values;
    QString sign;
    if (ChartGetData == 0) {
        if (SignField.isEmpty())
            return QString();
        // Only the first entry's name counts here, because the whole list is read as one entry:
        // "Sales-sum;Cost-avg" gives "Sales".
        sign = EntryName(DataGetField);
        const int valueCol = ColumnOf(grid, sign);
        const int labelCol = ColumnOf(grid, SignField);
        // When either column is missing, the axis and values stay empty, yet the JSON is still
        // made with empty lists.
        if (valueCol > 0 && labelCol > 0) {
            for (int row = 1; row < grid.ChartRowCount(); ++row) {
                axis << JsonQuoted(grid.ChartCellText(row, labelCol));
                values << JsonCellValue(grid.ChartCellText(row, valueCol));
            }
        }
    } else if (ChartGetData == 1) {
        const int row = CurrentDataRow(grid);
        if (row <= 0)
            return QString();
        sign = SignField;
        // Every column from 1 on is a point: its header labels it and the current row's cell gives
        // its value, under the sign field's name.
        for (int col = 1; col < grid.ChartColumnCount(); ++col) {
            axis << JsonQuoted(grid.ChartCellText(0, col));
            values << JsonCellValue(grid.ChartCellText(row, col));
        }
    } else {
        return QString();
    }
    return JsonHead()
           + QStringLiteral(",\"SignField\":%1,\"xAxis\":[%2],\"Series\":[%3]}")
                 .arg(JsonQuoted(sign), axis.join(u','), values.join(u','));
}
