// The replies to the board's queries: a new set of icons, one per row, or a
// refresh of the icons in place by their key values.
#include "controls/icon_view.h"

#include "controls/img_button.h"

#include "core/get_data.h"
#include "core/icon_file.h"
#include "core/number_text.h"
#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "shell/app_settings.h"

#include <QBitmap>
#include <QHash>
#include <QScrollBar>

namespace {

// Decimal columns (ADO 4, 5, 6 and 131) show the system's decimals.
bool IsDecimalType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

} // namespace

void CIconView::TakeColumns(const QString &resultXml)
{
    if (!Columns.isEmpty())
        return;
    CXmlDoc doc;
    if (!doc.SetDocText(resultXml) || !doc.FindElement() || !doc.FindChildElement(QStringLiteral("FIELD")))
        return;
    doc.EnterElement();
    while (doc.FindChildElement(QStringLiteral("COL")))
        Columns.append({doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("TYPE")).trimmed().toInt()});
}

CIconView::RowValues CIconView::ValuesOf(const QHash<QString, QString> &row) const
{
    RowValues values;
    values.image = ImageTemplate;
    values.tip = TipTemplate;
    QHash<QString, QString> columnValues;
    QStringList names;
    for (const auto &[name, type] : Columns) {
        const auto found = row.constFind(name);
        if (found == row.constEnd())
            continue; // a column the row lacks adds nothing
        // The icon shows a number with the system's decimals; its field list,
        // which its messages and statements take their values from, its key and
        // its position keep the value as read.
        const QString &read = *found;
        const QString value = IsDecimalType(type) ? FormatNumber(DefaultPrecision(), LeadingReal(read)) : read;
        values.fields.append(name + u'=' + read);
        if (name == CaptionColumn)
            values.caption = value;
        if (name == PositionColumn)
            values.position = read;
        if (name == KeyColumn)
            values.key = read;
        names << name;
        columnValues.insert(name, value);
    }
    const ParamLookup columnValue = [&columnValues](const QString &name) -> std::optional<QString> {
        const auto found = columnValues.constFind(name);
        return found == columnValues.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    // The image name's parameters in one pass, also where a name is glued to the
    // Chinese text around it ("图标?STATE.ico", "?STATE图标.ico").
    FillParams(values.image, ParamTarget::Text, columnValue);
    // The tip's in one pass too, each "?" by the first column in order whose name
    // follows it (also at the start of a longer word): a value's own "?TEMP"
    // stays as it is.
    FillParams(values.tip, ParamTarget::Text, columnValue, {.plain = true, .names = names});
    return values;
}

QPixmap CIconView::IconFor(const QString &name, int side)
{
    if (name.isEmpty())
        return QPixmap();
    for (const auto &[cached, pixmap] : iconCache_)
        if (cached == name)
            return pixmap;
    const QString path = ResFilePath(name);
    if (path.isEmpty())
        SendDebugMessage(QStringLiteral("图形表格的图标名不是Res下的文件名,未加载:") + name);
    // A file that cannot be loaded is remembered as none until the next rebuild.
    const QPixmap pixmap = path.isEmpty() ? QPixmap() : LoadIconFileAt(path, side);
    iconCache_.append({name, pixmap});
    return pixmap;
}

void CIconView::BuildIcons(const CGetData &reply)
{
    iconCache_.clear();
    NextTop = 0;
    QList<ResultRow> rows;
    if (!ReadResultRows(reply.ResultXml, &rows))
        return;
    iconSide_ = IconSide(IconSize);
    verticalScrollBar()->setValue(0);
    TakeColumns(reply.ResultXml);

    const int boardWidth = width();
    int x = SpaceX;
    int y = SpaceY;
    for (const ResultRow &row : rows) {
        const RowValues values = ValuesOf(row);
        auto *button = new CImgButton(this, widget());
        icons_.append(button);
        button->FieldList = values.fields;
        button->Caption = values.caption;
        button->PositionText = values.position;
        button->KeyValue = values.key;

        // Across a row the icons stand SpaceY apart; a wrapped row starts SpaceX
        // below and SpaceX from the left. The test is on the current x.
        QRect cell;
        if (x + CellWidth < boardWidth) {
            cell = QRect(x, y, CellWidth, CellHeight);
            x += CellWidth + SpaceY;
        } else {
            y += CellHeight + SpaceX;
            cell = QRect(SpaceX, y, CellWidth, CellHeight);
            x = 2 * SpaceX + CellWidth;
        }
        if (!button->CreateRuntimeWindow(cell, widget()))
            continue;
        if (!values.tip.isEmpty())
            button->SetTooltipText(values.tip, true);
        const QPixmap icon = IconFor(values.image, iconSide_);
        if (!icon.isNull())
            button->SetBitmaps(icon, QBitmap());
    }
    NextTop = y + SpaceY;
    SetCanvasSize(NextTop + CellHeight);
}

void CIconView::RefreshIcons(const CGetData &reply)
{
    iconCache_.clear();
    QList<ResultRow> rows;
    if (!ReadResultRows(reply.ResultXml, &rows))
        return;
    // A key that singles out one icon finds it. Where several icons bear the key
    // (an empty key column, a key rows share), the row goes by its position: to the
    // icon built from the row at its place, when that icon bears its key. A row
    // whose key no icon bears is left out.
    for (qsizetype place = 0; place < rows.size(); ++place) {
        const RowValues values = ValuesOf(rows[place]);
        CImgButton *button = nullptr;
        int bearers = 0;
        for (CImgButton *candidate : std::as_const(icons_)) {
            if (candidate->KeyValue == values.key && bearers++ == 0)
                button = candidate;
        }
        if (bearers > 1)
            button = place < icons_.size() && icons_[place]->KeyValue == values.key ? icons_[place] : nullptr;
        if (!button)
            continue;
        const QPixmap icon = IconFor(values.image, iconSide_);
        if (!icon.isNull())
            button->SetBitmaps(icon, QBitmap());
        if (!values.tip.isEmpty())
            button->SetTooltipText(values.tip, true);
        button->FieldList = values.fields;
        button->update();
    }
}
